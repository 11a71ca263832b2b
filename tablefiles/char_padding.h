#pragma once
// Which trailing bytes of a stored CHAR value are padding rather than data.
#include <cstdint>
#include <string_view>

// True when trailing spaces of a CHAR value in this collation are the row's padding: the
// server drops them on reading and pads again on storing, so a saved value can leave them
// out. Binary strings keep every byte, and so do collations whose space is wider than one
// byte (ucs2, utf16, utf32: a single 0x20 byte there is part of a character) and numbers
// this program does not know (0: the file did not say).
bool CharPaddingIsSpaceBytes(uint16_t charset);

// The value without its trailing space bytes.
inline std::string_view WithoutTrailingSpaces(std::string_view value)
{
    size_t n = value.size();
    while (n > 0 && value[n - 1] == ' ')
        --n;
    return value.substr(0, n);
}
