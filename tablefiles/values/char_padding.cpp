#include "tablefiles/values/char_padding.h"

#include "tablefiles/definition/collation_table.h"

#include <cstring>
#include <string>

namespace {

// The space character of a collation of two- or four-byte characters; width 0 for others.
struct CWideSpace
{
    int width = 0;
    const char *bytes = "";
};

// The character set of a collation numbered past 255 (MariaDB's language, NO PAD and newer
// UCA ones), by name; empty for a number the list does not hold.
const char *CharsetOfHighNumber(uint16_t charset)
{
    const CCollationInfo *info = charset > 255 ? FindCollation(charset) : nullptr;
    return info ? info->charset : "";
}

CWideSpace WideSpace(uint16_t charset)
{
    if (charset > 255) {
        const char *name = CharsetOfHighNumber(charset);
        if (std::strcmp(name, "ucs2") == 0 || std::strcmp(name, "utf16") == 0)
            return {2, "\0 "};
        if (std::strcmp(name, "utf16le") == 0)
            return {2, " \0"};
        if (std::strcmp(name, "utf32") == 0)
            return {4, "\0\0\0 "};
        return {};
    }
    switch (charset) {
    case 35: case 90: case 54: case 55: return {2, "\0 "}; // ucs2, utf16
    case 56: case 62: return {2, " \0"};                     // utf16le
    case 60: case 61: return {4, "\0\0\0 "};                 // utf32
    default: break;
    }
    if ((charset >= 101 && charset <= 124) || (charset >= 128 && charset <= 159))
        return {2, "\0 "}; // the UCA collations of utf16 and ucs2
    if (charset >= 160 && charset <= 183)
        return {4, "\0\0\0 "}; // and of utf32
    return {};
}

} // namespace

std::string_view WithoutTrailingWideSpaces(std::string_view value, uint16_t charset)
{
    const CWideSpace space = WideSpace(charset);
    if (space.width == 0)
        return value;
    const size_t partial = value.size() % size_t(space.width);
    if (partial != 0) {
        thread_local std::string filled;
        filled.assign(value.data(), value.size());
        filled.append(size_t(space.width) - partial, ' ');
        value = filled;
    }
    const size_t width = size_t(space.width);
    size_t n = value.size();
    while (n >= width && std::memcmp(value.data() + n - width, space.bytes, width) == 0)
        n -= width;
    return value.substr(0, n);
}

bool CharPaddingIsSpaceBytes(uint16_t charset)
{
    if (charset == 0)
        return false;
    // Past 255 the list names the character set; a number it does not hold keeps its
    // padding, which costs size only, never a byte of data (its column is recreated binary).
    if (charset > 255) {
        const char *name = CharsetOfHighNumber(charset);
        for (const char *kept : {"", "binary", "ucs2", "utf16", "utf16le", "utf32"}) {
            if (std::strcmp(name, kept) == 0)
                return false;
        }
        return true;
    }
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
    // A number no server gave a collation keeps its padding, as above.
    return FindCollation(charset) != nullptr;
}
