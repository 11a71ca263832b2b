/*
 * Tells, for a collation number, whether its character set is one of the four wide ones and, if
 * so, its width and byte order. It matches FindCollation's charset name against a small table.
 * Numbers below 4096 come from an array filled on the first call; other numbers are looked up on
 * each call.
 */
#include "tablefiles/definition/wide_charset.h"

#include "tablefiles/definition/collation_table.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

struct CWideCharsetName
{
    const char *charset;
    CWideCharset wide;
};

const CWideCharsetName kWideCharsets[] = {
    {"ucs2", {2, false}},
    {"utf16", {2, false}},
    {"utf16le", {2, true}},
    {"utf32", {4, false}},
};

// Index + 1 into kWideCharsets of a collation's character set, 0 for any other.
uint8_t WideCharsetEntry(int collation)
{
    const CCollationInfo *info = FindCollation(collation);
    if (!info)
        return 0;
    for (size_t i = 0; i < std::size(kWideCharsets); ++i) {
        if (std::strcmp(info->charset, kWideCharsets[i].charset) == 0)
            return uint8_t(i + 1);
    }
    return 0;
}

// The numbers the servers give collations today, looked up once.
constexpr int kCachedNumbers = 4096;

} // namespace

std::string CWideCharset::Character(char c) const
{
    // A narrow character set keeps the single byte as it is.
    if (width <= 0)
        return std::string(1, c);
    std::string bytes(size_t(width), '\0');
    // The ASCII byte sits in the low-order position: ',' in utf16le is ",\0", and in utf32 it is
    // three zero bytes then ','.
    bytes[littleEndian ? 0 : size_t(width) - 1] = c;
    return bytes;
}

CWideCharset WideCharsetOf(int collation)
{
    // The static is built once, on the first call, with C++'s thread-safe initialisation of local
    // statics.
    static const std::array<uint8_t, kCachedNumbers> cached = [] {
        std::array<uint8_t, kCachedNumbers> entries{};
        for (int n = 0; n < kCachedNumbers; ++n)
            entries[size_t(n)] = WideCharsetEntry(n);
        return entries;
    }();
    const uint8_t entry = collation >= 0 && collation < kCachedNumbers ? cached[size_t(collation)]
                                                                        : WideCharsetEntry(collation);
    // An entry of 0 means not wide and gives the default, width 0.
    return entry ? kWideCharsets[entry - 1].wide : CWideCharset();
}
