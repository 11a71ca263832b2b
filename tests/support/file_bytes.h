#pragma once
// Whole-file reads and writes for tests.
#include <QByteArray>
#include <QString>

// True when the file now holds exactly bytes.
bool WriteFileBytes(const QString &path, const QByteArray &bytes);
// The file's bytes; empty when it cannot be read.
QByteArray ReadFileBytes(const QString &path);
// The file's bytes; "<missing>" when it cannot be read, so that a missing file never
// passes for an empty one.
QByteArray ReadFileBytesOrMissing(const QString &path);
// Copies from to to, replacing a file already there.
bool CopyFileReplacing(const QString &from, const QString &to);
