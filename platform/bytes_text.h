#pragma once
// Bytes from database files become text through the "ANSI code page", which on this
// platform is ISO-8859-1: byte b is character U+00b. A cell's text and the bytes it came
// from therefore carry the same information, and writing characters 0-255 back as single
// bytes restores the file's bytes exactly.
#include <QByteArray>
#include <QString>
#include <string>

// Text of count bytes, up to the first zero byte; empty for count <= 0.
QString BytesToString(const unsigned char *bytes, int count);
inline QString BytesToString(const char *bytes, int count)
{
    return BytesToString(reinterpret_cast<const unsigned char *>(bytes), count);
}

// Each byte as two upper-case hexadecimal digits, no separators.
QString BytesToHex(const unsigned char *bytes, int count);

// One byte per character for characters 0-255. A character above U+00FF has no one-byte
// form; it becomes '?' and, when given, *lost counts it so a caller with a log can say so.
QByteArray StringToBytes(const QString &text, int *lost = nullptr);
void AppendStringBytes(std::string &out, const QString &text, int *lost = nullptr);
