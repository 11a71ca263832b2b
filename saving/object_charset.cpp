/*
 * Reads the client character set and collation that view and trigger files record, and keeps them
 * only when they are plain names. For text with nothing recorded, it guesses latin1 when the bytes
 * are not UTF-8. It turns the result into script lines or session SET statements. Every emitter
 * does nothing when the charset is unknown, so opening and closing lines come as a pair or not at
 * all.
 */
#include "saving/object_charset.h"

#include "platform/bytes_text.h"
#include "saving/ado_recordset.h"
#include "tablefiles/folder/view_file.h"

#include <QStringList>

namespace {

// A character set or collation name as the server spells them; anything else read from a
// file is not put into a statement.
bool IsPlainName(const QString &name)
{
    // Allows 1 to 64 ASCII letters, digits or underscores, so the name can go unquoted into a SET
    // statement. utf8mb4_general_ci passes; a name holding a space, quote or semicolon does not.
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'))
            return false;
    }
    return true;
}

// The index-th of a list value 'a' 'b' 'c'.
QString ListItem(const QByteArray &value, int index)
{
    // Counts quoted items from the left. For 'utf8' 'latin1', index 1 gives latin1; an index past
    // the last item, or an unclosed quote, gives an empty string.
    int k = 0;
    qsizetype i = 0;
    while (i < value.size()) {
        const qsizetype open = value.indexOf('\'', i);
        if (open < 0)
            break;
        const qsizetype close = value.indexOf('\'', open + 1);
        if (close < 0)
            break;
        if (k == index)
            return BytesToString(value.constData() + open + 1, static_cast<int>(close - open - 1));
        ++k;
        i = close + 1;
    }
    return QString();
}

// A collation is kept only together with an accepted charset; a charset that is not plain leaves
// the result unknown, whatever the collation.
CObjectClientCharset Checked(const QString &charset, const QString &collation)
{
    CObjectClientCharset cs;
    if (IsPlainName(charset)) {
        cs.charset = charset;
        if (IsPlainName(collation))
            cs.collation = collation;
    }
    return cs;
}

} // namespace

CObjectClientCharset ViewClientCharset(const QByteArray &frm)
{
    const QByteArray charset = ObjectFileLineValue(frm, "client_cs_name");
    const QByteArray collation = ObjectFileLineValue(frm, "connection_cl_name");
    return Checked(BytesToString(charset.constData(), static_cast<int>(charset.size())),
                   BytesToString(collation.constData(), static_cast<int>(collation.size())));
}

CObjectClientCharset TriggerClientCharset(const QByteArray &trg, int index)
{
    // A negative index names no entry and gives the unknown result.
    if (index < 0)
        return {};
    return Checked(ListItem(ObjectFileLineValue(trg, "client_cs_names"), index),
                   ListItem(ObjectFileLineValue(trg, "connection_cl_names"), index));
}

CObjectClientCharset ClientCharsetOrGuess(const CObjectClientCharset &recorded, const QString &text)
{
    if (recorded.known())
        return recorded;
    // The text holds one character per file byte, so toLatin1 gives back those bytes. When they
    // are valid UTF-8, the unknown result is kept and no setting is emitted.
    const QByteArray bytes = text.toLatin1();
    if (bytes.isValidUtf8())
        return recorded;
    CObjectClientCharset latin1;
    latin1.charset = QStringLiteral("latin1");
    latin1.collation = QStringLiteral("latin1_swedish_ci");
    return latin1;
}

QString ClientCharsetScriptOpening(const CObjectClientCharset &cs)
{
    if (!cs.known())
        return QString();
    QString text = QStringLiteral("SET @saved_cs_client = @@character_set_client;\r\n") +
                   QStringLiteral("SET @saved_col_connection = @@collation_connection;\r\n") +
                   QStringLiteral("SET character_set_client = ") + cs.charset + QStringLiteral(";\r\n");
    if (!cs.collation.isEmpty())
        text += QStringLiteral("SET collation_connection = ") + cs.collation + QStringLiteral(";\r\n");
    return text;
}

QString ClientCharsetScriptClosing(const CObjectClientCharset &cs)
{
    if (!cs.known())
        return QString();
    return QStringLiteral("SET character_set_client = @saved_cs_client;\r\n") +
           QStringLiteral("SET collation_connection = @saved_col_connection;\r\n");
}

void SetSessionClientCharset(CADORecordset &recordset, const CObjectClientCharset &cs)
{
    if (!cs.known())
        return;
    recordset.Open(QStringLiteral("SET character_set_client = ") + cs.charset, 1);
    if (!cs.collation.isEmpty())
        recordset.Open(QStringLiteral("SET collation_connection = ") + cs.collation, 1);
}

void RestoreSessionClientCharset(CADORecordset &recordset, const CObjectClientCharset &cs)
{
    if (!cs.known())
        return;
    recordset.Open(QStringLiteral("SET NAMES utf8mb4"), 1);
}
