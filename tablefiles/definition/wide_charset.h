#pragma once
// The character sets that keep every character in two or four bytes: ucs2, utf16 and utf32
// (big-endian) and utf16le. Their text holds zero bytes, their space and comma take two or
// four bytes, and a lone 0x20 byte there is part of a character.
#include <string>

struct CWideCharset
{
    int width = 0; // bytes a character; 0 for every other character set
    bool littleEndian = false;

    // The ASCII character c in this character set ("\0 " for a ucs2 space).
    std::string Character(char c) const;
};

// The wide character set of a collation number: width 0 for any other character set, for 0
// and for numbers the collation list does not hold. Quick: the decoders ask it of every
// CHAR value.
CWideCharset WideCharsetOf(int collation);
