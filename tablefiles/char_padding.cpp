#include "tablefiles/char_padding.h"

bool CharPaddingIsSpaceBytes(uint16_t charset)
{
    // Collation numbers above 255 are not told apart here: keeping the padding of such a
    // column costs size only, never a byte of data.
    if (charset == 0 || charset > 255)
        return false;
    switch (charset) {
    case 63: // binary
    case 35: // ucs2_general_ci
    case 90: // ucs2_bin
    case 54: // utf16_general_ci
    case 55: // utf16_bin
    case 56: // utf16le_general_ci
    case 62: // utf16le_bin
    case 60: // utf32_general_ci
    case 61: // utf32_bin
        return false;
    default:
        break;
    }
    // The UCA collations of utf16 (101-124), ucs2 (128-159) and utf32 (160-183).
    if ((charset >= 101 && charset <= 124) || (charset >= 128 && charset <= 183))
        return false;
    return true;
}
