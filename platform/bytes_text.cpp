/*
 * Converts between file bytes and QString one byte per Latin-1 character, and dumps bytes as
 * hexadecimal text.
 */
#include "platform/bytes_text.h"

QString BytesToString(const unsigned char *bytes, int count)
{
    if (bytes == nullptr || count <= 0)
        return QString();
    int n = 0;
    // Stops at the first zero: bytes "AB\0C" with count 4 give "AB".
    while (n < count && bytes[n] != 0)
        ++n;
    return QString::fromLatin1(reinterpret_cast<const char *>(bytes), n);
}

QString BytesToHex(const unsigned char *bytes, int count)
{
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    if (bytes == nullptr || count <= 0)
        return out;
    out.reserve(count * 2);
    for (int i = 0; i < count; ++i) {
        // High nibble first: 0x3F gives "3F".
        out.append(QLatin1Char(digits[bytes[i] >> 4]));
        out.append(QLatin1Char(digits[bytes[i] & 0x0F]));
    }
    return out;
}

void AppendStringBytes(std::string &out, const QString &text, int *lost)
{
    // Each UTF-16 unit yields exactly one byte.
    out.reserve(out.size() + text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u <= 0xFF) {
            out.push_back(static_cast<char>(u));
        } else {
            // Iteration is over UTF-16 units, so a character outside the basic plane gives two '?'
            // and counts 2 in *lost.
            out.push_back('?');
            if (lost)
                ++*lost;
        }
    }
}

QByteArray StringToBytes(const QString &text, int *lost)
{
    std::string s;
    AppendStringBytes(s, text, lost);
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}
