#include "saving/view_writer.h"

#include "platform/bytes_text.h"
#include "platform/file_names.h"
#include "saving/ado_connection.h"
#include "saving/ado_recordset.h"
#include "saving/column_sql.h"
#include "saving/error_log.h"
#include "saving/object_charset.h"
#include "saving/object_file.h"
#include "saving/object_output.h"
#include "saving/save_settings.h"
#include "tablefiles/run_state.h"
#include "tablefiles/view_file.h"

QString ViewQueryFromFrm(const QByteArray &frm, const QString &sourceDatabase)
{
    const QByteArray queryBytes = ViewQueryBytes(frm);
    QString query = BytesToString(queryBytes.constData(), static_cast<int>(queryBytes.size()));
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
    if (query.isEmpty() && errorLog)
        errorLog->AppendFailure(QStringLiteral("The query of view ") + viewName + QStringLiteral(" cannot be read"));

    const CObjectClientCharset charset = ViewClientCharset(frm);
    const CViewOptions options = ViewOptionsFromFrm(frm);
    const QString create = options.invokerSecurity ? QStringLiteral("create SQL SECURITY INVOKER VIEW ")
                                                   : QStringLiteral("create VIEW ");
    const QString checkOption = options.checkOption == 1   ? QStringLiteral(" WITH LOCAL CHECK OPTION")
                                : options.checkOption == 2 ? QStringLiteral(" WITH CASCADED CHECK OPTION")
                                                           : QString();
    const QString closing = ClientCharsetScriptClosing(charset);
    const QString text = ClientCharsetScriptOpening(charset) + QStringLiteral("Drop VIEW IF EXISTS ") +
                         QuoteSqlIdentifier(viewName) + QStringLiteral(";\r\n\r\n") + create +
                         QuoteSqlIdentifier(viewName) + QStringLiteral("\r\n") + QStringLiteral(" AS ") + query +
                         checkOption + QStringLiteral(";") +
                         (closing.isEmpty() ? QString() : QStringLiteral("\r\n") + closing);
    WriteObjectScriptFile(ScriptFilePath(g_strSaveFolder, viewName, QStringLiteral("_View.vsql")), script, text,
                          errorLog);
    if (script)
        return TRUE;

    CADORecordset recordset(connection);
    recordset.Open(QStringLiteral("DROP VIEW IF EXISTS ") + QuoteSqlIdentifier(viewName) + QStringLiteral(";"), 1);
    const QString target = g_nDatabaseChoice == 1 ? g_strNewDatabase : g_strExistingDatabase;
    const QString statement = create + QuoteTypedIdentifier(target) + QLatin1Char('.') + QuoteSqlIdentifier(viewName) +
                              QStringLiteral(" AS ") + query + checkOption + QStringLiteral(";");
    SetSessionClientCharset(recordset, charset);
    const BOOL created = RunStatementOrLog(recordset, statement, errorLog);
    RestoreSessionClientCharset(recordset, charset);
    return created;
}
