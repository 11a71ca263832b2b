#include "saving/view_writer.h"

#include "platform/bytes_text.h"
#include "platform/file_names.h"
#include "saving/ado_connection.h"
#include "saving/ado_recordset.h"
#include "saving/column_sql.h"
#include "saving/error_log.h"
#include "saving/object_file.h"
#include "saving/object_output.h"
#include "saving/save_settings.h"
#include "tablefiles/run_state.h"

QString ViewQueryFromFrm(const QByteArray &frm, const QString &sourceDatabase)
{
    const int md5 = frm.indexOf("md5");
    QString query;
    // The text after "query=" begins at offset 16; the byte before "md5" ends its line.
    if (md5 > 0 && md5 - 1 > 16)
        query = BytesToString(frm.constData() + 16, md5 - 1 - 16);
    // The file keeps the query escaped (a quote inside a string literal as \', a backslash as
    // \\); sent as stored, such a query would not parse.
    query = UnescapeObjectFileText(query);
    query.remove(QLatin1Char('`') + sourceDatabase + QStringLiteral("`."));
    return query;
}

BOOL SaveView(const QString &databasePath, const QString &viewName, CADOConnection *connection, CErrorLog *errorLog)
{
    bool found = false;
    const QByteArray frm = ReadObjectFile(databasePath, viewName + QStringLiteral(".FRM"), &found);
    const bool script = SaveModeNow() == SaveMode::Script;
    // Without its file there is no query: a view made of nothing would only be refused.
    if (!found) {
        if (errorLog)
            errorLog->AppendFailure(QStringLiteral("Cannot read the view file ") +
                                    PathJoin(databasePath, viewName + QStringLiteral(".FRM")));
        return script ? TRUE : FALSE;
    }
    const QString query = ViewQueryFromFrm(frm, PathFileName(databasePath));

    const QString text = QStringLiteral("Drop VIEW IF EXISTS ") + QuoteSqlIdentifier(viewName) +
                         QStringLiteral(";\r\n\r\n") + QStringLiteral("create VIEW ") + QuoteSqlIdentifier(viewName) +
                         QStringLiteral("\r\n") + QStringLiteral(" AS ") + query + QStringLiteral(";");
    WriteObjectScriptFile(ScriptFilePath(g_strSaveFolder, viewName, QStringLiteral("_View.vsql")), script, text,
                          errorLog);
    if (script)
        return TRUE;

    CADORecordset recordset(connection);
    recordset.Open(QStringLiteral("DROP VIEW IF EXISTS ") + QuoteSqlIdentifier(viewName) + QStringLiteral(";"), 1);
    const QString target = g_nDatabaseChoice == 1 ? g_strNewDatabase : g_strExistingDatabase;
    const QString create = QStringLiteral("create VIEW ") + QuoteSqlIdentifier(target) + QLatin1Char('.') +
                           QuoteSqlIdentifier(viewName) + QStringLiteral(" AS ") + query + QStringLiteral(";");
    return RunStatementOrLog(recordset, create, errorLog);
}
