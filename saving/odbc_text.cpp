/*
 * Converts text in both directions across the ODBC boundary. StatementBytes writes each UTF-16
 * code unit at or below U+00FF as one byte and anything higher as UTF-8. MessageText decodes ASCII
 * directly, then tries strict UTF-8 and falls back to one character per byte; ResultText uses the
 * same rule. WithoutDriverPrefixes strips a caller's prefix and the driver's bracketed tags from a
 * message.
 */
#include "saving/odbc_text.h"

#include <QRegularExpression>
#include <QStringDecoder>

void StatementBytes(const QString &statement, std::string &out)
{
    out.clear();
    // Reserves one byte per code unit, which is the common Latin-1 case; a character written as
    // UTF-8 grows the string further.
    out.reserve(static_cast<size_t>(statement.size()));
    const QChar *p = statement.constData();
    const QChar *end = p + statement.size();
    for (; p < end; ++p) {
        const char16_t c = p->unicode();
        if (c <= 0xFF) {
            out += static_cast<char>(c);
            continue;
        }
        // Beyond Latin-1: UTF-8, pairing surrogates; a lone surrogate has no form and
        // becomes '?'.
        char32_t code = c;
        // A high surrogate joins the following low one into one code point; any other surrogate is
        // left unpaired.
        if (QChar::isHighSurrogate(c) && p + 1 < end && QChar::isLowSurrogate(p[1].unicode())) {
            code = QChar::surrogateToUcs4(c, p[1].unicode());
            ++p;
        } else if (QChar::isSurrogate(c)) {
            out += '?';
            continue;
        }
        // Codes below 0x100 never reach here, so two bytes cover 0x100–0x7FF; U+20AC becomes E2 82
        // AC.
        if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
}

QString ResultText(const char *bytes, qsizetype count)
{
    return MessageText(bytes, count);
}

QString MessageText(const char *bytes, qsizetype count)
{
    if (!bytes || count <= 0)
        return QString();
    // Plain ASCII (most results and messages) needs no decoder.
    bool ascii = true;
    for (qsizetype i = 0; i < count && ascii; ++i)
        ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
    if (ascii)
        return QString::fromLatin1(bytes, count);
    // A stateless decoder sets hasError on any invalid sequence, and the Latin-1 fallback then
    // keeps every byte as one character.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(QByteArrayView(bytes, count));
    if (!decoder.hasError())
        return text;
    return QString::fromLatin1(bytes, count);
}

QString WithoutDriverPrefixes(const QString &message, const QString &partPrefix)
{
    QString text = message;
    if (!partPrefix.isEmpty())
        text.remove(partPrefix);
    // Matches "[ma-" plus digits and dots plus "]", and optionally one bracketed group without
    // nested brackets after it; static so it is compiled once.
    static const QRegularExpression kMariaDbPrefix(QStringLiteral("\\[ma-[0-9][0-9.]*\\](\\[[^\\[\\]]*\\])?"));
    text.remove(kMariaDbPrefix);
    return text;
}
