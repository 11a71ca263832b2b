/*
 * Reads an object file of a database folder by name, builds script file paths from object names,
 * and undoes the backslash escapes of the stored text.
 */
#include "saving/object_file.h"

#include "platform/file_names.h"
#include "saving/sql_quoting.h"

#include <QFile>

QByteArray ReadObjectFile(const QString &folder, const QString &name, bool *found)
{
    if (found)
        *found = false;
    // A name holding a separator or a zero character is refused before any lookup, so *found stays
    // false.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return QByteArray();
    const QString path = FindFileNoCase(PathJoin(folder, name));
    if (path.isEmpty())
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    if (found)
        *found = true;
    return file.readAll();
}

QString ScriptFilePath(const QString &saveFolder, const QString &objectName, const QString &suffix)
{
    if (saveFolder.isEmpty())
        return QString();
    return PathJoin(saveFolder, SafeFileNamePart(objectName) + suffix);
}

QString UnescapeObjectFileText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        // A lone backslash at the very end of the text is dropped; any other plain character is
        // copied.
        if (c != QLatin1Char('\\') || i + 1 >= n) {
            if (c != QLatin1Char('\\'))
                out += c;
            continue;
        }
        // The escaped character is consumed together with its backslash, so a doubled backslash
        // yields one backslash and is not read again.
        const QChar next = text[++i];
        if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('0'))
            out += QChar(0);
        // The server writes byte 26 as \z.
        else if (next == QLatin1Char('z'))
            out += QChar(26);
        else
            out += next;
    }
    return out;
}
