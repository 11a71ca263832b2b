#include "saving/create_table_script.h"

#include "platform/file_names.h"
#include "platform/text_file.h"
#include "saving/ado_connection.h"
#include "saving/ado_recordset.h"
#include "saving/error_log.h"
#include "saving/object_output.h"
#include "saving/save_settings.h"
#include "saving/sql_quoting.h"

QString BuildColumnLines(const CRecreatedTable &table, bool forScript)
{
    // The keys, the primary key too, are added once the rows are in (the key writer): a key
    // here would refuse rows that damage left duplicated.
    QStringList lines;
    for (const CRecreatedColumn &c : table.columns) {
        if (!c.recreated)
            continue;
        const QString separator = c.enumOrSet ? (forScript ? QStringLiteral("\t\t") : QStringLiteral("\t"))
                                              : QStringLiteral(" ");
        lines << c.quotedName + separator + c.DefinitionText();
    }
    lines << table.checks;
    QString out;
    for (int i = 0; i < lines.size(); ++i)
        out += lines[i] + (i + 1 < lines.size() ? QStringLiteral(",\r\n") : QStringLiteral("\r\n"));
    return out;
}

QString BuildCreateTableScript(const QString &tableName, const CRecreatedTable &table)
{
    QString text = QStringLiteral("#Dump File\r\n");
    text += QStringLiteral("#Program Version ") + QStringLiteral("Jun 27 2012") + QStringLiteral("\r\n");
    text += QStringLiteral("#\r\n#Table Structure\r\n#");
    text += QStringLiteral("\r\nCreate Table ") + QuoteObjectName(tableName) + QStringLiteral("(\r\n");
    text += BuildColumnLines(table, true);
    text += QStringLiteral(")Engine = MYISAM ") + table.OptionsText() + QStringLiteral(" ;");
    return text;
}

QString BuildCreateTableStatement(const QString &tableName, const CRecreatedTable &table)
{
    // The same character set as the script's: the table's own, never the target database's
    // (a table in a utf8 database's default set would refuse every byte above 127 that is
    // not part of a utf8 sequence).
    return QStringLiteral("Create Table ") + QuoteObjectName(tableName) + QLatin1Char('(') +
           BuildColumnLines(table, false) + QStringLiteral(")Engine = MYISAM ") + table.OptionsText() +
           QStringLiteral(";");
}

bool WriteCreateTableScript(const QString &folder, const CRecreatedTable &table, CErrorLog *errorLog)
{
    const QString path = PathJoin(folder, SafeFileNamePart(g_strCurrentObject) + QStringLiteral("_Create.csql"));
    COneByteFile file;
    if (!file.Open(path, COneByteFile::Text)) {
        if (errorLog)
            errorLog->AppendFailure(QStringLiteral("Cannot create the file ") + path);
        return false;
    }
    bool ok = file.WriteString(BuildCreateTableScript(g_strCurrentObject, table));
    file.Close();
    ok = ok && !file.failed();
    if (!ok && errorLog)
        errorLog->AppendFailure(QStringLiteral("Cannot write the file ") + path);
    return ok;
}

BOOL CreateTableOnServer(const CRecreatedTable &table, CADOConnection *connection, CErrorLog *errorLog)
{
    CADORecordset recordset(connection);
    recordset.Open(QStringLiteral("Drop table IF EXISTS  ") + QuoteObjectName(g_strCurrentObject), 1);
    const QString create = BuildCreateTableStatement(g_strCurrentObject, table);
    const QString database = g_bUsingNewDatabase ? g_strNewDatabase : g_strExistingDatabase;
    recordset.Open(QStringLiteral("use  ") + QuoteTypedIdentifier(database), 1);
    return RunStatementOrLog(recordset, create, errorLog);
}
