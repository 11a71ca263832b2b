/*
 * Splits an ODBC connection string into key/value attributes along with the text range each one
 * took, then searches or filters them by key without regard to case. RemoveConnectionAttributes
 * copies the kept ranges verbatim, so braces and spelling survive. AppendBracedConnectionAttribute
 * goes the other way, writing one braced value.
 */
#include "saving/odbc_connection_string.h"

#include <QStringList>

namespace {

struct RawAttribute
{
    ConnectionAttribute attribute;
    qsizetype begin = 0; // the attribute's text in the string, without its separator
    qsizetype end = 0;
};

std::vector<RawAttribute> Split(const QString &connection)
{
    std::vector<RawAttribute> result;
    const qsizetype n = connection.size();
    qsizetype i = 0;
    while (i < n) {
        RawAttribute raw;
        raw.begin = i;
        // The key ends at the first = or ;, so a part without = becomes a key with an empty value.
        const qsizetype equals = [&] {
            qsizetype j = i;
            while (j < n && connection[j] != u'=' && connection[j] != u';')
                ++j;
            return j;
        }();
        raw.attribute.key = connection.mid(i, equals - i).trimmed();
        i = equals;
        if (i < n && connection[i] == u'=') {
            ++i;
            qsizetype start = i;
            while (start < n && connection[start] == u' ')
                ++start;
            // For PWD={a}}b;c} the value read is a}b;c: the doubled brace gives one brace, and the
            // semicolon inside the braces does not end the attribute.
            if (start < n && connection[start] == u'{') {
                // A braced value ends at a single "}"; "}}" stands for one brace.
                qsizetype j = start + 1;
                QString value;
                while (j < n) {
                    if (connection[j] == u'}') {
                        if (j + 1 < n && connection[j + 1] == u'}') {
                            value += u'}';
                            j += 2;
                            continue;
                        }
                        ++j;
                        break;
                    }
                    value += connection[j++];
                }
                raw.attribute.value = value;
                // Anything between the closing brace and the next semicolon is skipped, not added
                // to the value.
                while (j < n && connection[j] != u';')
                    ++j;
                i = j;
            } else {
                qsizetype j = i;
                while (j < n && connection[j] != u';')
                    ++j;
                raw.attribute.value = connection.mid(i, j - i).trimmed();
                i = j;
            }
        }
        raw.end = i;
        // Empty parts, as between two adjacent semicolons, are left out; a part such as =x, which
        // has a range but no key, is kept.
        if (!raw.attribute.key.isEmpty() || raw.end > raw.begin)
            result.push_back(raw);
        if (i < n && connection[i] == u';')
            ++i;
    }
    return result;
}

bool KeyListed(const QString &key, const QStringList &keys)
{
    return keys.contains(key, Qt::CaseInsensitive);
}

} // namespace

std::vector<ConnectionAttribute> ParseConnectionString(const QString &connection)
{
    std::vector<ConnectionAttribute> result;
    // Keyless parts are dropped here, though RemoveConnectionAttributes still copies them through.
    for (const RawAttribute &raw : Split(connection))
        if (!raw.attribute.key.isEmpty())
            result.push_back(raw.attribute);
    return result;
}

bool HasConnectionAttribute(const QString &connection, const QStringList &keys)
{
    for (const RawAttribute &raw : Split(connection))
        if (KeyListed(raw.attribute.key, keys))
            return true;
    return false;
}

QString RemoveConnectionAttributes(const QString &connection, const QStringList &keys)
{
    QStringList kept;
    for (const RawAttribute &raw : Split(connection))
        if (!KeyListed(raw.attribute.key, keys))
            kept << connection.mid(raw.begin, raw.end - raw.begin);
    // Removing UID and PWD from DSN=a;UID=b;PWD={c} gives DSN=a.
    return kept.join(u';');
}

void AppendBracedConnectionAttribute(std::string &out, const char *key, const QString &value)
{
    QByteArray bytes = value.toUtf8();
    out += ';';
    out += key;
    out += "={";
    for (char c : std::as_const(bytes)) {
        out += c;
        // A UTF-8 multi-byte sequence never contains the byte of }, so only real closing braces
        // are doubled.
        if (c == '}')
            out += '}';
    }
    out += '}';
    // Zeroes this function's own UTF-8 copy of the value before it is released.
    bytes.fill('\0');
}
