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
#include "saving/script_session.h"
#include "saving/sql_quoting.h"
#include "saving/table_keys.h"
#include "tablefiles/folder/object_file_name.h"

namespace {

// A name in the byte form statements are built in, as a string literal's contents.
QString NameLiteralText(const QString &bytes)
{
    return QLatin1Char('\'') + EscapeSqlString(bytes) + QLatin1Char('\'');
}

// One script line that adds a key only when the table does not have it yet: a prepared
// statement chosen by the server's own list of the table's keys.
QString GuardedKeyLine(const QString &tableName, const KeyStatement &statement)
{
    const QString table = QString::fromLatin1(ObjectNameFromFileName(tableName).toUtf8());
    return QStringLiteral("SET @dravolin_key = IF(EXISTS(SELECT 1 FROM information_schema.STATISTICS "
                          "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ") +
           NameLiteralText(table) + QStringLiteral(" AND INDEX_NAME = ") + NameLiteralText(statement.keyName) +
           QStringLiteral("), 'DO 0', ") + NameLiteralText(statement.sql) +
           QStringLiteral("); PREPARE dravolin_key FROM @dravolin_key; EXECUTE dravolin_key; "
                          "DEALLOCATE PREPARE dravolin_key;");
}

} // namespace

QString KeyTableFromNodeName(const QString &keyNodeName)
{
    const int at = keyNodeName.lastIndexOf(QLatin1Char('_'));
    return at >= 0 ? keyNodeName.left(at) : keyNodeName;
}

std::vector<KeyStatement> BuildKeyStatements(const QString &tableName, const CTableDefinition &definition,
                                             QStringList *skipped)
{
    const CRecreatedTable table = DescribeRecreatedTable(definition);
    if (skipped)
        *skipped << table.skippedKeys;
    const CTableKeys keys = SplitTableKeys(table);
    if (keys.added.empty())
        return {};
    const QString alter = QStringLiteral("ALTER TABLE ") + QuoteObjectName(tableName) + QLatin1Char(' ');
    std::vector<KeyStatement> statements;
    // Each ALTER copies the rows and computes generated columns again: the session's
    // strict mode would refuse values the table was given without it, and a row holding 0
    // in an AUTO_INCREMENT column would get a new number. The key statements run without
    // either, and the session's own mode comes back after them.
    const auto session = [](const char *sql) {
        KeyStatement s;
        s.sql = QLatin1String(sql);
        return s;
    };
    statements.push_back(session(kKeepSqlModeStatement));
    statements.push_back(session(kAutoValueOnZeroStatement));
    QStringList clauses;
    std::vector<KeyStatement> single;
    for (const RecreatedKey &key : keys.added) {
        const QString clause = QStringLiteral("ADD ") + KeyDefinitionSql(key);
        clauses << clause;
        single.push_back({alter + clause + table.alterKeepsOptions + QLatin1Char(';'),
                          QStringLiteral("key ") + QuoteSqlIdentifier(key.name), KeyStatement::Kind::OneKey, key.name});
    }
    const bool several = single.size() > 1;
    statements.push_back({alter + clauses.join(QStringLiteral(", ")) + table.alterKeepsOptions + QLatin1Char(';'),
                          several ? QStringLiteral("the keys") : single.front().what, KeyStatement::Kind::AllKeys,
                          several ? QString() : single.front().keyName});
    if (several)
        statements.insert(statements.end(), single.begin(), single.end());
    statements.push_back(session(kRestoreSqlModeStatement));
    return statements;
}

QString KeyScriptText(const QString &tableName, const std::vector<KeyStatement> &statements)
{
    QString text = ScriptSessionOpening(false);
    if (statements.empty())
        text += QStringLiteral("-- The table's primary key and AUTO_INCREMENT are made with the table.\r\n");
    bool guardsExplained = false;
    for (const KeyStatement &s : statements) {
        if (s.kind != KeyStatement::Kind::OneKey) {
            text += s.sql + QStringLiteral("\r\n");
            continue;
        }
        if (!guardsExplained)
            text += QStringLiteral("-- When the statement above was refused, each key on its own; "
                                   "a key the table has is passed over.\r\n");
        guardsExplained = true;
        text += GuardedKeyLine(tableName, s) + QStringLiteral("\r\n");
    }
    return text + ScriptSessionClosing(false);
}

BOOL SaveTableKeys(const QString &databasePath, const QString &keyNodeName, CTableDefinition *definition,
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
    const bool script = SaveModeNow() == SaveMode::Script;
    QStringList skipped;
    const std::vector<KeyStatement> statements = BuildKeyStatements(table, *definition, &skipped);
    for (const QString &line : skipped) {
        if (errorLog)
            errorLog->AppendFailure(table + QStringLiteral(" : ") + line);
    }
    // A table whose keys cannot be read gives nothing to add: no script is written,
    // nothing is sent, and the key is reported not saved with the reason.
    const bool anyKey = !statements.empty() || !SplitTableKeys(DescribeRecreatedTable(*definition)).withTable.empty();
    const bool written =
        WriteObjectScriptFile(ScriptFilePath(g_strSaveFolder, table, QStringLiteral("_PK.ksql")), script && anyKey,
                              KeyScriptText(table, statements), errorLog);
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
    bool allKeysRefused = false;
    for (const KeyStatement &s : statements) {
        switch (s.kind) {
        case KeyStatement::Kind::Session:
            recordset.Open(s.sql, 1);
            continue;
        case KeyStatement::Kind::AllKeys:
            allKeysRefused = !recordset.Open(s.sql, 1);
            // Several keys: the one-key statements that follow find the refused one.
            if (!allKeysRefused || s.keyName.isEmpty())
                continue;
            break; // one key alone: its refusal is logged here
        case KeyStatement::Kind::OneKey:
            // The others are still added: one refused key leaves them and the rows as they are.
            if (!allKeysRefused || recordset.Open(s.sql, 1))
                continue;
            break;
        }
        all = false;
        if (errorLog)
            errorLog->AppendFailure(table + QStringLiteral(" : ") + s.what + QStringLiteral(" was not added: ") +
                                    recordset.m_strLastError);
    }
    return all ? TRUE : FALSE;
}
