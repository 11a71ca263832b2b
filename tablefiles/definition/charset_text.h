#pragma once
// Text as a person reads it: bytes stored in a character set the files record (a column's
// collation in its .frm, a view's or trigger's client character set) decoded by it, as the
// server reads them. What a save writes keeps the stored bytes; this is for what is shown.
#include <QByteArrayView>
#include <QString>
#include <string>
#include <string_view>

// The bytes in the character set of this collation number. Binary strings, 0 and numbers
// the list does not hold give one character per byte (ISO-8859-1).
QString CharsetBytesToText(QByteArrayView bytes, int collation);
// The same by the character set's name (utf8mb4, cp1251, ...); an empty or unknown name
// gives one character per byte.
QString CharsetNameBytesToText(QByteArrayView bytes, const QString &charset);

// True when the collation's character set keeps every character in two or four bytes
// (ucs2, utf16, utf16le, utf32): its text holds zero bytes.
bool CharsetIsWide(int collation);

// Appends the UTF-8 form of the bytes' text (as CharsetBytesToText) to out. ASCII bytes of
// a character set in which they are ASCII are copied as they are.
void AppendCharsetBytesAsUtf8(std::string &out, std::string_view bytes, int collation);
// Appends the UTF-8 form of bytes taken one character per byte (ISO-8859-1).
void AppendLatin1AsUtf8(std::string &out, std::string_view bytes);

// A name the .frm keeps in UTF-8 (column names, since MySQL 4.1), given one character per
// byte as BytesToString makes it: its UTF-8 text, or the text as it is when its bytes are
// not UTF-8 (a name of an older file, in latin1).
QString Utf8NameText(const QString &oneBytePerCharacter);

// Whether every byte is ASCII (ASCII bytes read alike in every character set that keeps them).
bool IsAscii(std::string_view bytes);
