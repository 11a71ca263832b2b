#include "saving/create_table_script.h"

#include "platform/file_names.h"
#include "platform/text_file.h"
#include "saving/ado_connection.h"
#include "saving/ado_recordset.h"
#include "saving/error_log.h"
#include "saving/object_output.h"
#include "saving/save_settings.h"
#include "saving/script_session.h"
#include "saving/sql_quoting.h"
#include "saving/table_keys.h"

#include <algorithm>

QString BuildColumnLines(const CRecreatedTable &table, bool forScript, bool withTableKeys)
{
    // The other keys are added once the rows are in (the key writer), all in one statement.
    const CTableKeys keys = withTableKeys ? SplitTableKeys(table) : CTableKeys();
    QStringList lines;
    for (const CRecreatedColumn &c : table.columns) {
        if (!c.recreated)
            continue;
        const QString separator = c.enumOrSet ? (forScript ? QStringLiteral("\t\t") : QStringLiteral("\t"))
                                              : QStringLiteral(" ");
        lines << c.quotedName + separator + c.DefinitionText() +
                     (c.index == keys.autoIncrementColumn ? QStringLiteral(" AUTO_INCREMENT") : QString());
    }
    for (const RecreatedKey &key : keys.withTable)
        lines << KeyDefinitionSql(key);
    lines << table.checks;
    QString out;
    for (int i = 0; i < lines.size(); ++i)
        out += lines[i] + (i + 1 < lines.size() ? QStringLiteral(",\r\n") : QStringLiteral("\r\n"));
    return out;
}

namespace {

// The table options, with the value AUTO_INCREMENT starts at.
QString CreateOptionsText(const CRecreatedTable &table, int64_t nextAutoIncrement)
{
    QString text = table.OptionsText();
    if (nextAutoIncrement > 0)
        text += QStringLiteral(" AUTO_INCREMENT=") + QString::number(nextAutoIncrement);
    return text;
}

// A TIMESTAMP default is written in UTC, which the loading session must read it in.
bool HoldsTimestamp(const CRecreatedTable &table)
{
    return std::any_of(table.columns.begin(), table.columns.end(),
                       [](const CRecreatedColumn &c) { return c.typeText.startsWith(QLatin1String("timestamp")); });
}

} // namespace

QString BuildCreateTableScript(const QString &tableName, const CRecreatedTable &table, int64_t nextAutoIncrement)
{
    const bool utc = HoldsTimestamp(table);
    QString text = QStringLiteral("#Dump File\r\n");
    text += QStringLiteral("#Program Version ") + QStringLiteral("Jun 27 2012") + QStringLiteral("\r\n");
    text += QStringLiteral("#\r\n#Table Structure\r\n#\r\n");
    text += ScriptSessionOpening(utc);
    text += QStringLiteral("Create Table ") + QuoteObjectName(tableName) + QStringLiteral("(\r\n");
    text += BuildColumnLines(table, true, true);
    text += QStringLiteral(")Engine = MYISAM ") + CreateOptionsText(table, nextAutoIncrement) + QStringLiteral(" ;\r\n");
    text += ScriptSessionClosing(utc);
    return text;
}

QString BuildCreateTableStatement(const QString &tableName, const CRecreatedTable &table, int64_t nextAutoIncrement)
{
    // The same character set as the script's: the table's own, never the target database's
    // (a table in a utf8 database's default set would refuse every byte above 127 that is
    // not part of a utf8 sequence).
    return QStringLiteral("Create Table ") + QuoteObjectName(tableName) + QLatin1Char('(') +
           BuildColumnLines(table, false, true) + QStringLiteral(")Engine = MYISAM ") +
           CreateOptionsText(table, nextAutoIncrement) + QStringLiteral(";");
}

bool WriteCreateTableScript(const QString &folder, const CRecreatedTable &table, CErrorLog *errorLog,
                            int64_t nextAutoIncrement)
{
    const QString path = PathJoin(folder, SafeFileNamePart(g_strCurrentObject) + QStringLiteral("_Create.csql"));
    COneByteFile file;
    if (!file.Open(path, COneByteFile::Text)) {
        if (errorLog)
            errorLog->AppendFailure(QStringLiteral("Cannot create the file ") + path);
        return false;
    }
    bool ok = file.WriteString(BuildCreateTableScript(g_strCurrentObject, table, nextAutoIncrement));
    file.Close();
    ok = ok && !file.failed();
    if (!ok && errorLog)
        errorLog->AppendFailure(QStringLiteral("Cannot write the file ") + path);
    return ok;
}

BOOL CreateTableOnServer(const CRecreatedTable &table, CADOConnection *connection, CErrorLog *errorLog,
                         int64_t nextAutoIncrement)
{
    CADORecordset recordset(connection);
    recordset.Open(QStringLiteral("Drop table IF EXISTS  ") + QuoteObjectName(g_strCurrentObject), 1);
    const QString create = BuildCreateTableStatement(g_strCurrentObject, table, nextAutoIncrement);
    const QString database = g_bUsingNewDatabase ? g_strNewDatabase : g_strExistingDatabase;
    recordset.Open(QStringLiteral("use  ") + QuoteTypedIdentifier(database), 1);
    return RunStatementOrLog(recordset, create, errorLog);
}
