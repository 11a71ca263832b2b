#pragma once
// Whether stored bytes are text of a column's character set. The server stores only whole,
// valid characters in a column of a Unicode character set, so bytes that are not (a UTF-32
// unit past U+10FFFF, a UTF-8 sequence cut or overlong, a UTF-16 value of odd length) were
// not written under that character set: the column's collation number is damaged, or the
// value is. Other character sets take almost any bytes and are not checked.
#include <string_view>

// True for the collations whose character set is checked here (utf8mb3, utf8mb4, ucs2,
// utf16, utf16le, utf32).
bool CharsetIsCheckable(int collation);

// True when bytes are whole characters of the collation's character set; always true for a
// character set that is not checked.
bool IsWellFormedIn(std::string_view bytes, int collation);
