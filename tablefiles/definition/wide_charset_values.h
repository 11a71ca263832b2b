#pragma once
// ENUM and SET values of a column whose character set takes two or more bytes for every
// character (ucs2, utf16, utf16le, utf32) are kept in the .frm as hexadecimal text: their
// bytes could hold the list's separator or a zero byte. The server reads them back to bytes,
// and so must we, or the values and the recreated column are the hex text.
class CTableDefinition;

// Turns the value lists of such columns (one list per ENUM/SET column, in column order)
// into the values' bytes, and gives a SET column the comma of its character set. A value
// that is not even-length hexadecimal is left as read.
void DecodeWideCharsetValueLists(CTableDefinition &definition);
