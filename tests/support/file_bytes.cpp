/*
 * Whole-file reads, writes and copies over QFile, each a single call, so a test can set up, damage
 * or inspect table files in one line.
 */
#include "support/file_bytes.h"

#include <QFile>

bool WriteFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QByteArray ReadFileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

QByteArray ReadFileBytesOrMissing(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

bool CopyFileReplacing(const QString &from, const QString &to)
{
    // QFile::copy refuses an existing target, hence the remove first.
    QFile::remove(to);
    return QFile::copy(from, to);
}
