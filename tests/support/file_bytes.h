#pragma once
// Whole-file reads and writes for tests.
#include <QByteArray>
#include <QString>

#include <cstdint>

// True when the file now holds exactly bytes.
bool WriteFileBytes(const QString &path, const QByteArray &bytes);
// The file's bytes; empty when it cannot be read.
QByteArray ReadFileBytes(const QString &path);
// The file's bytes; "<missing>" when it cannot be read, so that a missing file never
// passes for an empty one.
QByteArray ReadFileBytesOrMissing(const QString &path);
// Copies from to to, replacing a file already there.
bool CopyFileReplacing(const QString &from, const QString &to);

// Little-endian numbers inside a byte image, as the table files keep them.
inline uint32_t U16(const QByteArray &b, qsizetype at)
{
    return uint8_t(b[at]) | (uint32_t(uint8_t(b[at + 1])) << 8);
}
inline uint32_t U32(const QByteArray &b, qsizetype at) { return U16(b, at) | (U16(b, at + 2) << 16); }
inline void Put16(QByteArray &b, qsizetype at, uint32_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
inline void Put32(QByteArray &b, qsizetype at, uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}
