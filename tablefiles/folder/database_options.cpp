/*
 * Reads db.opt line by line, splitting each at its first "=" into a trimmed key and value, and
 * keeps the character set and collation only when the value is a plain name.
 */
#include "tablefiles/folder/database_options.h"

#include "platform/file_names.h"

#include <QFile>

namespace {

bool IsPlainName(const QByteArray &value)
{
    // An empty value or one longer than 64 bytes is refused.
    if (value.isEmpty() || value.size() > 64)
        return false;
    for (const char c : value) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

CDatabaseOptions ParseDatabaseOptions(const QByteArray &dbOpt)
{
    CDatabaseOptions options;
    for (const QByteArray &rawLine : dbOpt.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        const int at = line.indexOf('=');
        // No "=" (-1) or an empty key (0) skips the line.
        if (at <= 0)
            continue;
        const QByteArray key = line.left(at).trimmed();
        const QByteArray value = line.mid(at + 1).trimmed();
        if (!IsPlainName(value))
            continue;
        // A later line with the same key overwrites an earlier one.
        if (key == "default-character-set")
            options.charset = QString::fromLatin1(value);
        else if (key == "default-collation")
            options.collation = QString::fromLatin1(value);
    }
    return options;
}

CDatabaseOptions ReadDatabaseOptions(const QString &folder)
{
    QFile file(FindFileNoCase(PathJoin(folder, QStringLiteral("db.opt"))));
    // A db.opt is a few dozen bytes; anything far larger is not one.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 4096)
        return {};
    return ParseDatabaseOptions(file.readAll());
}
