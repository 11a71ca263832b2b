#include "saving/create_table_script.h"

#include "platform/file_names.h"
#include "platform/text_file.h"
#include "saving/ado_connection.h"
#include "saving/ado_recordset.h"
#include "saving/column_sql.h"
#include "saving/error_log.h"
#include "saving/object_output.h"
#include "saving/save_settings.h"

QString BuildCreateTableScript(const QString &tableName, const CTableDefinition &definition)
{
    QString text = QStringLiteral("#Dump File\r\n");
    text += QStringLiteral("#Program Version ") + QStringLiteral("Jun 27 2012") + QStringLiteral("\r\n");
    text += QStringLiteral("#\r\n#Table Structure\r\n#");
    text += QStringLiteral("\r\nCreate Table ") + QuoteObjectName(tableName) + QStringLiteral("(\r\n");
    text += BuildColumnLines(definition, true);
    text += QStringLiteral(")Engine = MYISAM ") + TableOptionsText(definition) + QStringLiteral(" ;");
    return text;
}

QString BuildCreateTableStatement(const QString &tableName, const CTableDefinition &definition)
{
    // The same character set as the script's: the table's own, never the target database's
    // (a table in a utf8 database's default set would refuse every byte above 127 that is
    // not part of a utf8 sequence).
    return QStringLiteral("Create Table ") + QuoteObjectName(tableName) + QLatin1Char('(') +
           BuildColumnLines(definition, false) + QStringLiteral(")Engine = MYISAM ") + TableOptionsText(definition) +
           QStringLiteral(";");
}

bool WriteCreateTableScript(const QString &folder, const CTableDefinition *definition, CErrorLog *errorLog)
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
    bool ok = file.WriteString(BuildCreateTableScript(g_strCurrentObject, *definition));
    file.Close();
    ok = ok && !file.failed();
    if (!ok && errorLog)
        errorLog->AppendFailure(QStringLiteral("Cannot write the file ") + path);
    return ok;
}

BOOL CreateTableOnServer(const CTableDefinition *definition, CADOConnection *connection, CErrorLog *errorLog)
{
    if (!definition)
        return FALSE;
    CADORecordset recordset(connection);
    const QString table = QuoteObjectName(g_strCurrentObject);
    recordset.Open(QStringLiteral("Drop table IF EXISTS  ") + table, 1);
    const QString create = BuildCreateTableStatement(g_strCurrentObject, *definition);
    const QString database = g_bUsingNewDatabase ? g_strNewDatabase : g_strExistingDatabase;
    recordset.Open(QStringLiteral("use  ") + QuoteTypedIdentifier(database), 1);
    return RunStatementOrLog(recordset, create, errorLog);
}
