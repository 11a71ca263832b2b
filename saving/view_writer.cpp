#include "saving/view_writer.h"

#include "platform/bytes_text.h"
#include "platform/file_names.h"
#include "saving/ado_connection.h"
#include "saving/ado_recordset.h"
#include "saving/error_log.h"
#include "saving/object_charset.h"
#include "saving/object_file.h"
#include "saving/object_output.h"
#include "saving/save_settings.h"
#include "saving/sql_quoting.h"
#include "tablefiles/folder/backquoted_name.h"
#include "tablefiles/folder/object_file_name.h"
#include "tablefiles/folder/view_file.h"

#include <vector>

namespace {

// A name as a stored query spells it: its UTF-8 bytes (one char each), a backquote doubled.
QString NameInQuery(const QString &fileStem)
{
    QString name = QString::fromLatin1(ObjectNameFromFileName(fileStem).toUtf8());
    name.replace(QLatin1Char('`'), QStringLiteral("``"));
    return name;
}

// The databases a query puts before one of names, as in `db`.`table`: every quoted name
// that starts a dotted chain and is followed by a name of the list. String literals are
// passed over, so a backquote inside one starts nothing.
QStringList QualifiersOf(const QString &query, const QStringList &names)
{
    QStringList found;
    const qsizetype n = query.size();
    // The names of the list, and the qualifiers found, keep their backquotes doubled.
    const auto doubled = [](QString name) { return name.replace(QLatin1Char('`'), QStringLiteral("``")); };
    bool afterDot = false;
    for (qsizetype i = 0; i < n;) {
        const QChar c = query[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            for (++i; i < n && query[i] != c; ++i)
                if (query[i] == QLatin1Char('\\'))
                    ++i;
            ++i;
            afterDot = false;
            continue;
        }
        if (c != QLatin1Char('`')) {
            afterDot = c == QLatin1Char('.');
            ++i;
            continue;
        }
        QString first;
        const qsizetype end = ReadBackquotedName(query, i, first);
        if (end < 0)
            break;
        if (!afterDot && end + 1 < n && query[end] == QLatin1Char('.') && query[end + 1] == QLatin1Char('`')) {
            QString second;
            if (ReadBackquotedName(query, end + 1, second) > 0 && names.contains(doubled(second), Qt::CaseInsensitive) &&
                !found.contains(doubled(first), Qt::CaseInsensitive))
                found << doubled(first);
        }
        afterDot = false;
        i = end;
    }
    return found;
}

} // namespace

QString ViewQueryFromFrm(const QByteArray &frm, const QString &sourceDatabase, const QStringList &folderObjects)
{
    const QByteArray queryBytes = ViewQueryBytes(frm);
    QString query = BytesToString(queryBytes.constData(), static_cast<int>(queryBytes.size()));
    // The file keeps the query escaped (a quote inside a string literal as \', a backslash as
    // \\); sent as stored, such a query would not parse.
    query = UnescapeObjectFileText(query);
    // The query names the database as the server does (its UTF-8 bytes, a backquote
    // doubled), not by its folder's file-name form ("my@002ddb" is `my-db`).
    QString database = NameInQuery(sourceDatabase);
    // A folder copied under another name: the query still names the database the view was
    // made in, and a view recreated with it would select from that database, not from the
    // tables saved beside it.
    if (!query.contains(QLatin1Char('`') + database + QStringLiteral("`."), Qt::CaseInsensitive) &&
        !folderObjects.isEmpty()) {
        QStringList names;
        for (const QString &object : folderObjects)
            names << NameInQuery(object);
        const QStringList home = QualifiersOf(query, names);
        if (home.size() == 1)
            database = home.first();
    }
    // Database names compare without case, as the folder's file name does.
    query.remove(QLatin1Char('`') + database + QStringLiteral("`."), Qt::CaseInsensitive);
    return query;
}

namespace {

// A view's name as its query spells it, in its backquotes.
QString QuotedNameInQuery(const QString &viewName)
{
    return QLatin1Char('`') + NameInQuery(viewName) + QLatin1Char('`');
}

} // namespace

QStringList OrderViewsByDependency(const QString &databasePath, const QStringList &views)
{
    // The server writes every name of a stored query in backquotes, so `name` in another
    // view's query is a use of that view (or of a column or alias of that name, which only
    // costs an order that was not needed).
    const qsizetype n = views.size();
    std::vector<std::vector<qsizetype>> needs(static_cast<size_t>(n));
    QStringList queries;
    for (const QString &view : views) {
        const QByteArray frm = ReadObjectFile(databasePath, view + QStringLiteral(".FRM"));
        const QByteArray bytes = ViewQueryBytes(frm);
        queries << UnescapeObjectFileText(BytesToString(bytes.constData(), static_cast<int>(bytes.size())));
    }
    for (qsizetype i = 0; i < n; ++i) {
        for (qsizetype j = 0; j < n; ++j) {
            if (i != j && queries[i].contains(QuotedNameInQuery(views[j]), Qt::CaseInsensitive))
                needs[static_cast<size_t>(i)].push_back(j);
        }
    }
    // Each round takes the first view in list order whose needs are met; views caught in a
    // cycle (which the server would not have let be made) keep their order at the end.
    QStringList ordered;
    std::vector<bool> done(static_cast<size_t>(n), false);
    for (qsizetype round = 0; round < n; ++round) {
        qsizetype next = -1;
        for (qsizetype i = 0; i < n && next < 0; ++i) {
            if (done[static_cast<size_t>(i)])
                continue;
            bool ready = true;
            for (qsizetype j : needs[static_cast<size_t>(i)])
                ready = ready && done[static_cast<size_t>(j)];
            if (ready)
                next = i;
        }
        if (next < 0)
            break;
        done[static_cast<size_t>(next)] = true;
        ordered << views[next];
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (!done[static_cast<size_t>(i)])
            ordered << views[i];
    }
    return ordered;
}

BOOL SaveView(const QString &databasePath, const QString &viewName, CADOConnection *connection, CErrorLog *errorLog)
{
    bool found = false;
    const QByteArray frm = ReadObjectFile(databasePath, viewName + QStringLiteral(".FRM"), &found);
    const bool script = SaveModeNow() == SaveMode::Script;
    // Without its file there is no query: a view made of nothing would only be refused, and
    // no script is written, so the view is not saved in either mode.
    if (!found) {
        if (errorLog)
            errorLog->AppendFailure(QStringLiteral("Cannot read the view file ") +
                                    PathJoin(databasePath, viewName + QStringLiteral(".FRM")));
        return FALSE;
    }
    QStringList folderObjects;
    for (const QString &file : ListFilesNoCase(databasePath, QStringLiteral("*.frm")))
        folderObjects << file.chopped(4);
    const QString query = ViewQueryFromFrm(frm, PathFileName(databasePath), folderObjects);
    if (query.isEmpty() && errorLog)
        errorLog->AppendFailure(QStringLiteral("The query of view ") + viewName + QStringLiteral(" cannot be read"));

    const CObjectClientCharset charset = ClientCharsetOrGuess(ViewClientCharset(frm), query);
    const CViewOptions options = ViewOptionsFromFrm(frm);
    const QString create = options.invokerSecurity ? QStringLiteral("create SQL SECURITY INVOKER VIEW ")
                                                   : QStringLiteral("create VIEW ");
    const QString checkOption = options.checkOption == 1   ? QStringLiteral(" WITH LOCAL CHECK OPTION")
                                : options.checkOption == 2 ? QStringLiteral(" WITH CASCADED CHECK OPTION")
                                                           : QString();
    const QString closing = ClientCharsetScriptClosing(charset);
    const QString text = ClientCharsetScriptOpening(charset) + QStringLiteral("Drop VIEW IF EXISTS ") +
                         QuoteObjectName(viewName) + QStringLiteral(";\r\n\r\n") + create +
                         QuoteObjectName(viewName) + QStringLiteral("\r\n") + QStringLiteral(" AS ") + query +
                         checkOption + QStringLiteral(";") +
                         (closing.isEmpty() ? QString() : QStringLiteral("\r\n") + closing);
    const bool written = WriteObjectScriptFile(ScriptFilePath(g_strSaveFolder, viewName, QStringLiteral("_View.vsql")),
                                               script, text, errorLog);
    // A script that did not reach the disk, or one without a query (a server refuses
    // " AS ;"), recreates nothing: the view is not saved, and the log says why.
    if (script)
        return written && !query.isEmpty() ? TRUE : FALSE;

    CADORecordset recordset(connection);
    recordset.Open(QStringLiteral("DROP VIEW IF EXISTS ") + QuoteObjectName(viewName) + QStringLiteral(";"), 1);
    const QString target = g_nDatabaseChoice == 1 ? g_strNewDatabase : g_strExistingDatabase;
    const QString statement = create + QuoteTypedIdentifier(target) + QLatin1Char('.') + QuoteObjectName(viewName) +
                              QStringLiteral(" AS ") + query + checkOption + QStringLiteral(";");
    SetSessionClientCharset(recordset, charset);
    const BOOL created = RunStatementOrLog(recordset, statement, errorLog);
    RestoreSessionClientCharset(recordset, charset);
    return created;
}
