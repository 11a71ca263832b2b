#include "saving/trigger_writer.h"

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
#include "saving/trigger_sql_mode.h"
#include "tablefiles/folder/object_file_name.h"
#include "tablefiles/folder/view_file.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <vector>

namespace {

// What a character of SQL text is part of: the statement itself, a quoted string or name
// ('...', "..." or `...`), or a comment (-- and # to the line's end, /* ... */).
enum class SqlTextPart
{
    Code,
    Quoted,
    Comment,
};

// Calls visit(i, part, quote) for every character of text in order (quote: the character
// that opened the quoted part, else null). For a character of the statement itself, visit
// returns how many of the following characters to pass over. Inside a string a backslash
// escapes the next character unless backslashEscapes is false; a doubled quote stays inside.
template <typename Visit>
void ForEachSqlTextPart(const QString &text, bool backslashEscapes, Visit visit)
{
    const int n = text.size();
    QChar quote;
    bool lineComment = false;
    bool blockComment = false;
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            visit(i, SqlTextPart::Quoted, quote);
            const bool escape = c == QLatin1Char('\\') && backslashEscapes && quote != QLatin1Char('`');
            if (escape || (c == quote && i + 1 < n && text[i + 1] == quote)) {
                if (i + 1 < n)
                    visit(++i, SqlTextPart::Quoted, quote);
            } else if (c == quote) {
                quote = QChar();
            }
            continue;
        }
        if (lineComment && c == QLatin1Char('\n'))
            lineComment = false;
        if (lineComment || blockComment) {
            visit(i, SqlTextPart::Comment, QChar());
            if (blockComment && c == QLatin1Char('*') && i + 1 < n && text[i + 1] == QLatin1Char('/')) {
                visit(++i, SqlTextPart::Comment, QChar());
                blockComment = false;
            }
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
            visit(i, SqlTextPart::Quoted, quote);
            continue;
        }
        if (c == QLatin1Char('#') ||
            (c == QLatin1Char('-') && i + 2 < n && text[i + 1] == QLatin1Char('-') && text[i + 2].unicode() <= ' ')) {
            lineComment = true;
            visit(i, SqlTextPart::Comment, QChar());
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            blockComment = true;
            visit(i, SqlTextPart::Comment, QChar());
            continue;
        }
        i += visit(i, SqlTextPart::Code, QChar());
    }
}

} // namespace

QString GetTriggerTable(const QString &databasePath, const QString &triggerName)
{
    bool trnFound = false;
    const QByteArray trn = ReadObjectFile(databasePath, triggerName + QStringLiteral(".TRN"), &trnFound);
    QString text = BytesToString(trn.constData(), static_cast<int>(trn.size()) - 1);
    const int eq = text.lastIndexOf(QLatin1Char('='));
    const QString recorded = TableFileStem(databasePath, text.mid(eq + 1), QStringLiteral(".TRG"));
    const auto defines = [&](const QString &table, Qt::CaseSensitivity cs) {
        const QStringList names = TriggerNamesOfFile(ReadObjectFile(databasePath, table + QStringLiteral(".TRG")));
        return std::any_of(names.begin(), names.end(),
                           [&](const QString &name) { return TriggerStemNames(triggerName, name, cs); });
    };
    if (trnFound && !recorded.isEmpty() && defines(recorded, Qt::CaseInsensitive))
        return recorded;
    // A damaged folder may have lost the .TRN file (or kept one that names another table):
    // the trigger's definition still names the trigger in its table's .TRG file.
    const QStringList files = ListFilesNoCase(databasePath, QStringLiteral("*.TRG"));
    for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (const QString &file : files) {
            if (defines(file.chopped(4), cs))
                return file.chopped(4);
        }
    }
    return recorded;
}

QString TriggerBodyFromDefinition(const QString &definition, bool backslashEscapes)
{
    const int at = FindTriggerKeyword(definition);
    if (at < 0)
        return QString();
    // The file stores a line break as backslash-n and escapes other special characters with
    // a backslash; undoing that escape gives back the trigger's own text, its backslashes and
    // quotes with it.
    QString text;
    const QString stored = definition.mid(at);
    const int n = stored.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = stored[i];
        if (c != QLatin1Char('\\')) {
            text += c;
            continue;
        }
        if (i + 1 >= n)
            break;
        const QChar next = stored[++i];
        if (next == QLatin1Char('n'))
            text += QLatin1Char('\n');
        else if (next == QLatin1Char('0'))
            text += QChar(0);
        else if (next == QLatin1Char('z'))
            text += QChar(26); // the server writes byte 26 as \z
        else if (next != QLatin1Char('r'))
            text += next;
    }
    // The statement's own line breaks become "\r\n", and a run of two becomes one. A line
    // break inside a quoted string is part of its value and stays as it is.
    QString body = QStringLiteral("CREATE \r\n");
    ForEachSqlTextPart(text, backslashEscapes, [&](int i, SqlTextPart part, QChar) {
        if (text[i] != QLatin1Char('\n') || part == SqlTextPart::Quoted) {
            body += text[i];
            return 0;
        }
        body += QStringLiteral("\r\n");
        return i + 1 < text.size() && text[i + 1] == QLatin1Char('\n') ? 1 : 0;
    });
    return body;
}

QString TriggerBodyForScript(const QString &body, bool backslashEscapes)
{
    // A script file's line feeds reach the disk with a carriage return before them, which
    // inside a string would change its value: there the line feed is written as the
    // escape \n. Without backslash escapes (NO_BACKSLASH_ESCAPES) there is none to write,
    // and such a string keeps the carriage return.
    QString out;
    out.reserve(body.size());
    SqlTextPart last = SqlTextPart::Code;
    ForEachSqlTextPart(body, backslashEscapes, [&](int i, SqlTextPart part, QChar quote) {
        last = part;
        if (backslashEscapes && body[i] == QLatin1Char('\n') && part == SqlTextPart::Quoted &&
            quote != QLatin1Char('`'))
            out += QStringLiteral("\\n");
        else
            out += body[i];
        return 0;
    });
    // A body that ends in a -- or # comment (MySQL keeps a body's comments) would hide the
    // delimiter that follows it on the same line.
    if (last == SqlTextPart::Comment && !body.endsWith(QStringLiteral("*/")))
        out += QStringLiteral("\r\n");
    return out;
}

QString FindTriggerBody(const QByteArray &trg, const QString &triggerName, int *index)
{
    if (index)
        *index = -1;
    QStringList bodies;
    const QStringList pieces = SplitTriggerDefinitions(trg);
    for (int k = 0; k < pieces.size(); ++k)
        bodies << TriggerBodyFromDefinition(pieces[k], TriggerBackslashEscapes(trg, k));
    // The definition that creates this very trigger: with two triggers t1 and t10, the name
    // alone would also be found inside the other's text. The body spells the name as the
    // server does (UTF-8 bytes); triggerName may be its file-name form ("t@002d1"). Names
    // that differ only in case are two triggers to a server on a case-sensitive file system
    // (trg.TRN and TRG.TRN), so the name as written is looked for before any other case.
    for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (int k = 0; k < bodies.size(); ++k) {
            const QString &body = bodies[k];
            if (!body.isEmpty() && TriggerStemNames(triggerName, TriggerNameOfBody(body), cs)) {
                if (index)
                    *index = k;
                return body;
            }
        }
    }
    for (int k = 0; k < bodies.size(); ++k) {
        const QString &body = bodies[k];
        if (!body.isEmpty() && (body + QStringLiteral("$$ \r\n")).indexOf(triggerName, 1) > 0) {
            if (index)
                *index = k;
            return body;
        }
    }
    return QString();
}

QStringList OrderTriggersAsFiled(const QString &databasePath, const QStringList &triggers)
{
    // Each trigger's table and its place in that table's .TRG file.
    struct Entry
    {
        QString table;
        int place = -1;
    };
    std::vector<Entry> entries;
    QHash<QString, QByteArray> files;
    for (const QString &trigger : triggers) {
        Entry e;
        e.table = GetTriggerTable(databasePath, trigger);
        if (!files.contains(e.table))
            files.insert(e.table, ReadObjectFile(databasePath, e.table + QStringLiteral(".TRG")));
        FindTriggerBody(files.value(e.table), trigger, &e.place);
        entries.push_back(e);
    }
    // The triggers of one table keep the places they had in the list among the others, and
    // take them in file order; a trigger the file does not hold keeps its own place.
    QStringList ordered = triggers;
    QSet<QString> done;
    for (size_t i = 0; i < entries.size(); ++i) {
        const QString &table = entries[i].table;
        if (entries[i].place < 0 || done.contains(table))
            continue;
        done.insert(table);
        std::vector<int> positions;
        for (size_t j = i; j < entries.size(); ++j) {
            if (entries[j].table == table && entries[j].place >= 0)
                positions.push_back(static_cast<int>(j));
        }
        std::vector<int> byPlace = positions;
        std::stable_sort(byPlace.begin(), byPlace.end(),
                         [&](int a, int b) { return entries[a].place < entries[b].place; });
        for (size_t k = 0; k < positions.size(); ++k)
            ordered[positions[k]] = triggers[byPlace[k]];
    }
    return ordered;
}

BOOL SaveTrigger(const QString &databasePath, const QString &triggerName, const QString &tableName,
                 CADOConnection *connection, CErrorLog *errorLog)
{
    bool found = false;
    const QByteArray trg = ReadObjectFile(databasePath, tableName + QStringLiteral(".TRG"), &found);
    if (!found && errorLog)
        errorLog->AppendFailure(QStringLiteral("Cannot read the trigger file of table ") + tableName);
    int place = -1;
    const QString body = FindTriggerBody(trg, triggerName, &place);
    if (body.isEmpty()) {
        if (found && errorLog)
            errorLog->AppendFailure(QStringLiteral("The definition of trigger ") + triggerName +
                                    QStringLiteral(" is not in the trigger file of table ") + tableName);
        // Nothing was written or sent that makes the trigger again.
        return FALSE;
    }
    const CObjectClientCharset charset = ClientCharsetOrGuess(TriggerClientCharset(trg, place), body);
    const CTriggerSqlMode sqlMode = TriggerSqlMode(trg, place);

    if (SaveModeNow() == SaveMode::Script) {
        const QString closing = ClientCharsetScriptClosing(charset) + SqlModeScriptClosing(sqlMode);
        // Triggers of one table with the same timing and event fire in the order they are
        // made, which file names do not tell: the first line gives the trigger's place in
        // its table's firing order, by which a loader takes the scripts.
        const QString text = QStringLiteral("-- %1 : place in the firing order of the table's triggers\r\n").arg(place + 1) +
                             ClientCharsetScriptOpening(charset) + SqlModeScriptOpening(sqlMode) +
                             QStringLiteral("DELIMITER $$ \r\n\r\n") + QStringLiteral("DROP TRIGGER IF EXISTS  ") +
                             QuoteObjectName(triggerName) + QStringLiteral("$$ \r\n") +
                             TriggerBodyForScript(body, TriggerBackslashEscapes(trg, place)) +
                             QStringLiteral("$$ \r\n") + QStringLiteral("DELIMITER ;") +
                             (closing.isEmpty() ? QString() : QStringLiteral("\r\n") + closing);
        // A script that did not reach the disk recreates nothing.
        return WriteObjectScriptFile(ScriptFilePath(g_strSaveFolder, triggerName, QStringLiteral("_Trigger.tsql")),
                                     true, text, errorLog)
                   ? TRUE
                   : FALSE;
    }

    CADORecordset recordset(connection);
    const QString database = g_nDatabaseChoice == 1 ? g_strNewDatabase : g_strExistingDatabase;
    recordset.Open(QStringLiteral("USE ") + QuoteTypedIdentifier(database), 1);
    recordset.Open(QStringLiteral("DROP TRIGGER IF EXISTS ") + QuoteObjectName(triggerName) + QStringLiteral(";"), 1);
    SetSessionClientCharset(recordset, charset);
    SetSessionSqlMode(recordset, sqlMode);
    const BOOL created = RunStatementOrLog(recordset, body + QStringLiteral(";"), errorLog);
    RestoreSessionSqlMode(recordset, sqlMode);
    RestoreSessionClientCharset(recordset, charset);
    return created;
}
