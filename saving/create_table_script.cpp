#include "saving/create_table_script.h"

#include "platform/file_names.h"
#include "platform/text_file.h"
#include "saving/ado_connection.h"
#include "saving/ado_recordset.h"
#include "saving/column_sql.h"
#include "saving/error_log.h"
#include "saving/object_output.h"
#include "saving/save_settings.h"
#include "saving/script_session.h"
#include "saving/table_keys.h"
#include "tablefiles/run_state.h"

namespace {

// The column lines with the keys that go with the table, and the table options with the
// AUTO_INCREMENT counter.
struct CreateTableParts
{
    QString lines;
    QString options;
};

CreateTableParts TableParts(const CTableDefinition &definition, bool forScript, int64_t storedCounter)
{
    const CTableKeys keys = SplitTableKeys(definition);
    QStringList keyLines;
    for (const RecreatedKey &key : keys.withTable)
        keyLines << KeyDefinitionSql(key, definition);
    return {BuildColumnLines(definition, forScript, keyLines, keys.autoIncrementColumn),
            TableOptionsText(definition) + AutoIncrementOption(definition, keys.autoIncrementColumn, storedCounter)};
}

// A TIMESTAMP default is written in UTC, which the loading session must read it in.
bool HoldsTimestamp(const CTableDefinition &definition)
{
    for (const COLUMNINFO &column : definition.m_columns) {
        if (column.nType == MYSQL_TYPE_TIMESTAMP || column.nType == MYSQL_TYPE_TIMESTAMP2)
            return true;
    }
    return false;
}

} // namespace

QString BuildCreateTableScript(const QString &tableName, const CTableDefinition &definition, int64_t storedCounter)
{
    const CreateTableParts parts = TableParts(definition, true, storedCounter);
    const bool utc = HoldsTimestamp(definition);
    QString text = QStringLiteral("#Dump File\r\n");
    text += QStringLiteral("#Program Version ") + QStringLiteral("Jun 27 2012") + QStringLiteral("\r\n");
    text += QStringLiteral("#\r\n#Table Structure\r\n#\r\n");
    text += ScriptSessionOpening(utc);
    text += QStringLiteral("Create Table ") + QuoteObjectName(tableName) + QStringLiteral("(\r\n");
    text += parts.lines;
    text += QStringLiteral(")Engine = MYISAM ") + parts.options + QStringLiteral(" ;\r\n");
    text += ScriptSessionClosing(utc);
    return text;
}

QString BuildCreateTableStatement(const QString &tableName, const CTableDefinition &definition, int64_t storedCounter)
{
    // The same character set as the script's: the table's own, never the target database's
    // (a table in a utf8 database's default set would refuse every byte above 127 that is
    // not part of a utf8 sequence).
    const CreateTableParts parts = TableParts(definition, false, storedCounter);
    return QStringLiteral("Create Table ") + QuoteObjectName(tableName) + QLatin1Char('(') + parts.lines +
           QStringLiteral(")Engine = MYISAM ") + parts.options + QStringLiteral(";");
}

bool WriteCreateTableScript(const QString &folder, const CTableDefinition *definition, CErrorLog *errorLog,
                            int64_t storedCounter)
{
    if (!definition)
        return false;
    const QString path = PathJoin(folder, SafeFileNamePart(g_strCurrentObject) + QStringLiteral("_Create.csql"));
    COneByteFile file;
    if (!file.Open(path, COneByteFile::Text)) {
        if (errorLog)
            errorLog->AppendFailure(QStringLiteral("Cannot create the file ") + path);
        return false;
    }
    bool ok = file.WriteString(BuildCreateTableScript(g_strCurrentObject, *definition, storedCounter));
    file.Close();
    ok = ok && !file.failed();
    if (!ok && errorLog)
        errorLog->AppendFailure(QStringLiteral("Cannot write the file ") + path);
    return ok;
}

BOOL CreateTableOnServer(const CTableDefinition *definition, CADOConnection *connection, CErrorLog *errorLog,
                         int64_t storedCounter)
{
    if (!definition)
        return FALSE;
    CADORecordset recordset(connection);
    const QString table = QuoteObjectName(g_strCurrentObject);
    recordset.Open(QStringLiteral("Drop table IF EXISTS  ") + table, 1);
    const QString create = BuildCreateTableStatement(g_strCurrentObject, *definition, storedCounter);
    const QString database = g_bUsingNewDatabase ? g_strNewDatabase : g_strExistingDatabase;
    recordset.Open(QStringLiteral("use  ") + QuoteTypedIdentifier(database), 1);
    return RunStatementOrLog(recordset, create, errorLog);
}
