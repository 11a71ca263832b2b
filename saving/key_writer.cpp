#include "saving/key_writer.h"

#include "platform/file_names.h"
#include "saving/ado_connection.h"
#include "saving/ado_recordset.h"
#include "saving/error_log.h"
#include "saving/object_file.h"
#include "saving/object_output.h"
#include "saving/recreated_key.h"
#include "saving/recreated_table.h"
#include "saving/save_settings.h"
#include "saving/sql_quoting.h"
#include "tablefiles/datafile/myi_auto_increment.h"

#include <iterator>

namespace {

// The largest value an integer column of this type holds (0 for any other type).
uint64_t LargestValue(const COLUMNINFO &column)
{
    int bits = 0;
    switch (column.nType) {
    case MYSQL_TYPE_TINY: bits = 8; break;
    case MYSQL_TYPE_SHORT: bits = 16; break;
    case MYSQL_TYPE_INT24: bits = 24; break;
    case MYSQL_TYPE_LONG: bits = 32; break;
    case MYSQL_TYPE_LONGLONG: bits = 64; break;
    default: return 0;
    }
    if (!column.bUnsigned)
        --bits;
    return bits >= 64 ? UINT64_MAX : (uint64_t(1) << bits) - 1;
}

} // namespace

QString KeyTableFromNodeName(const QString &keyNodeName)
{
    const int at = keyNodeName.lastIndexOf(QLatin1Char('_'));
    return at >= 0 ? keyNodeName.left(at) : keyNodeName;
}

std::vector<KeyStatement> BuildKeyStatements(const QString &tableName, const CTableDefinition &definition,
                                             int64_t storedCounter, QStringList *skipped)
{
    const QString alter = QStringLiteral("ALTER TABLE ") + QuoteObjectName(tableName) + QLatin1Char(' ');
    std::vector<KeyStatement> statements;
    // Each ALTER copies the rows and computes generated columns again: the session's
    // strict mode would refuse values the table was given without it, and adding
    // AUTO_INCREMENT would give rows holding 0 new numbers. The key statements run without
    // either, and the session's own mode comes back after them.
    statements.push_back({QStringLiteral("SET @saved_sql_mode = @@SESSION.sql_mode;"), QString()});
    statements.push_back({QStringLiteral("SET SESSION sql_mode = 'NO_AUTO_VALUE_ON_ZERO';"), QString()});
    const CRecreatedTable table = DescribeRecreatedTable(definition);
    if (skipped)
        *skipped << table.skippedKeys;
    for (const RecreatedKey &key : table.keys) {
        const QString what = key.kind == RecreatedKey::Kind::Primary
                                 ? QStringLiteral("the primary key")
                                 : QStringLiteral("key ") + QuoteSqlIdentifier(key.name);
        statements.push_back({alter + QStringLiteral("ADD ") + KeyDefinitionSql(key) + table.alterKeepsOptions +
                                  QLatin1Char(';'),
                              what,
                              key.kind == RecreatedKey::Kind::Primary});
    }
    if (statements.size() == 2)
        return {}; // no key, and no AUTO_INCREMENT without one
    const int index = table.autoIncrementColumn;
    const KeyStatement restore{QStringLiteral("SET SESSION sql_mode = @saved_sql_mode;"), QString()};
    if (index < 0) {
        statements.push_back(restore);
        return statements;
    }
    const COLUMNINFO &column = *std::next(definition.m_columns.begin(), index);
    QString counter;
    // The counter holds the last value handed out; the next one is past it. A counter the
    // column cannot reach is damage and left to the server's own.
    if (storedCounter > 0 && uint64_t(storedCounter) < LargestValue(column))
        counter = QStringLiteral(", AUTO_INCREMENT=") + QString::number(storedCounter + 1);
    const CRecreatedColumn &recreated = table.columns[size_t(index)];
    statements.push_back({alter + QStringLiteral("MODIFY ") + recreated.quotedName + QLatin1Char(' ') +
                              recreated.DefinitionText() + QStringLiteral(" AUTO_INCREMENT") + counter +
                              table.alterKeepsOptions + QLatin1Char(';'),
                          QStringLiteral("the AUTO_INCREMENT of column ") + recreated.quotedName});
    statements.push_back(restore);
    return statements;
}

QString KeyScriptText(const std::vector<KeyStatement> &statements)
{
    QStringList lines;
    for (const KeyStatement &s : statements)
        lines << s.sql;
    return lines.join(QStringLiteral("\r\n"));
}

BOOL SavePrimaryKey(const QString &databasePath, const QString &keyNodeName, CTableDefinition *definition,
                    CADOConnection *connection, CErrorLog *errorLog)
{
    const QString table = KeyTableFromNodeName(keyNodeName);
    if (!definition)
        return FALSE;
    const bool insideFolder = !table.contains(QLatin1Char('/')) && !table.contains(QLatin1Char('\\'));
    if (insideFolder) {
        definition->LoadTableDefinition(PathJoin(databasePath, table + QStringLiteral(".MYI")));
    } else {
        // A name that would reach outside the folder loads nothing, and the holder must not
        // lend the key the columns of the table loaded before.
        definition->m_columns.clear();
        definition->m_arrColumnNames.clear();
        definition->m_keys.clear();
        definition->m_primaryKeyOrder.clear();
    }
    const int64_t counter =
        insideFolder ? ReadMyiAutoIncrement(FindFileNoCase(PathJoin(databasePath, table + QStringLiteral(".MYI"))))
                     : -1;
    const bool script = SaveModeNow() == SaveMode::Script;
    QStringList skipped;
    const std::vector<KeyStatement> statements = BuildKeyStatements(table, *definition, counter, &skipped);
    for (const QString &line : skipped) {
        if (errorLog)
            errorLog->AppendFailure(table + QStringLiteral(" : ") + line);
    }
    // A table whose keys cannot be read gives nothing to add: no script is written,
    // nothing is sent, and the key is reported not saved with the reason.
    const bool anyKey = !statements.empty();
    const bool written = WriteObjectScriptFile(ScriptFilePath(g_strSaveFolder, table, QStringLiteral("_PK.ksql")),
                                               script && anyKey, KeyScriptText(statements), errorLog);
    if (!anyKey) {
        if (errorLog && skipped.isEmpty())
            errorLog->AppendFailure(table + QStringLiteral(" : no key could be read from the table's "
                                                           "definition; the keys were not saved"));
        return FALSE;
    }
    if (script)
        return written && skipped.isEmpty() ? TRUE : FALSE;
    CADORecordset recordset(connection);
    bool all = skipped.isEmpty();
    for (const KeyStatement &s : statements) {
        if (recordset.Open(s.sql, 1) || s.what.isEmpty())
            continue;
        // The other keys are still added: one refused key leaves them and the rows as they are.
        all = false;
        if (errorLog)
            errorLog->AppendFailure(table + QStringLiteral(" : ") + s.what + QStringLiteral(" was not added: ") +
                                    recordset.m_strLastError);
    }
    return all ? TRUE : FALSE;
}
