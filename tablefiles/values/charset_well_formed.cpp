/*
 * Decides whether stored bytes are well-formed text in the character set of a column's collation.
 * FormOf looks the collation up in the collation table and maps its character set name to one of
 * six Unicode encodings, or to None. CharsetIsCheckable and IsWellFormedIn both go through it, and
 * IsWellFormedIn passes the bytes to the UTF-8, UTF-16 or UTF-32 scanner with that form's
 * parameters. Each scanner walks the bytes once, stops at the first fault, and keeps no state
 * between calls.
 */
#include "tablefiles/values/charset_well_formed.h"

#include "tablefiles/definition/collation_table.h"

#include <cstring>

namespace {

enum class UnicodeForm { None, Utf8, Utf8Mb3, Ucs2, Utf16, Utf16Le, Utf32 };

UnicodeForm FormOf(int collation)
{
    // A collation number missing from the table gives None, so its values are never rejected.
    const CCollationInfo *info = FindCollation(collation);
    if (!info)
        return UnicodeForm::None;
    const char *name = info->charset;
    if (std::strcmp(name, "utf8mb4") == 0)
        return UnicodeForm::Utf8;
    if (std::strcmp(name, "utf8mb3") == 0 || std::strcmp(name, "utf8") == 0)
        return UnicodeForm::Utf8Mb3;
    if (std::strcmp(name, "ucs2") == 0)
        return UnicodeForm::Ucs2;
    if (std::strcmp(name, "utf16") == 0)
        return UnicodeForm::Utf16;
    if (std::strcmp(name, "utf16le") == 0)
        return UnicodeForm::Utf16Le;
    if (std::strcmp(name, "utf32") == 0)
        return UnicodeForm::Utf32;
    return UnicodeForm::None;
}

// UTF-8 as the server takes it: no overlong forms and nothing past U+10FFFF; utf8mb3 keeps
// to three bytes. Encoded surrogates pass, as older servers stored them.
bool IsWellFormedUtf8(std::string_view s, int longest)
{
    const auto *b = reinterpret_cast<const unsigned char *>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const unsigned c = b[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        unsigned cp = 0;
        // Lead bytes C0 and C1 could only begin overlong two-byte forms, and F5 and above would
        // pass U+10FFFF, so they fall to the else branch and fail. A stray continuation byte (80
        // to BF) as a lead fails there too.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte, at i + more, must lie inside the value. For n = 3, i = 1 and
        // lead E2, 1 + 2 >= 3, so the cut sequence fails. A four-byte lead fails here when longest
        // is 3.
        if (more + 1 > longest || i + size_t(more) >= n)
            return false;
        for (int k = 1; k <= more; ++k) {
            const unsigned t = b[i + size_t(k)];
            if ((t & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // E0 80 80 decodes to 0 < 0x800 and fails as overlong. F4 90 80 80 decodes to 0x110000 and
        // fails as too large.
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += size_t(more) + 1;
    }
    return true;
}

unsigned Unit16(const unsigned char *b, bool littleEndian)
{
    return littleEndian ? unsigned(b[0] | (b[1] << 8)) : unsigned((b[0] << 8) | b[1]);
}

// ucs2 takes any pair of bytes; UTF-16 pairs its surrogates.
bool IsWellFormedUtf16(std::string_view s, bool littleEndian, bool surrogatesPaired)
{
    const auto *b = reinterpret_cast<const unsigned char *>(s.data());
    const size_t n = s.size();
    if (n % 2 != 0)
        return false;
    for (size_t i = 0; i < n; i += 2) {
        const unsigned u = Unit16(b + i, littleEndian);
        // With surrogatesPaired false (ucs2), every unit passes.
        if (!surrogatesPaired || u < 0xD800 || u > 0xDFFF)
            continue;
        // A low surrogate with no high one before it fails. So does a high surrogate in the last
        // unit, which has no room after it for a partner.
        if (u > 0xDBFF || i + 2 >= n)
            return false;
        const unsigned low = Unit16(b + i + 2, littleEndian);
        if (low < 0xDC00 || low > 0xDFFF)
            return false;
        // Together with the loop's own step of two, this skips the low surrogate just checked.
        i += 2;
    }
    return true;
}

bool IsWellFormedUtf32(std::string_view s)
{
    const auto *b = reinterpret_cast<const unsigned char *>(s.data());
    const size_t n = s.size();
    if (n % 4 != 0)
        return false;
    for (size_t i = 0; i < n; i += 4) {
        // The units are read big-endian. For example, 00 11 00 00 gives 0x110000 and fails. Only
        // the upper bound is tested, so surrogate code points pass.
        const unsigned long u = (static_cast<unsigned long>(b[i]) << 24) |
                                (static_cast<unsigned long>(b[i + 1]) << 16) |
                                (static_cast<unsigned long>(b[i + 2]) << 8) | b[i + 3];
        if (u > 0x10FFFF)
            return false;
    }
    return true;
}

} // namespace

bool CharsetIsCheckable(int collation)
{
    return FormOf(collation) != UnicodeForm::None;
}

bool IsWellFormedIn(std::string_view bytes, int collation)
{
    switch (FormOf(collation)) {
    case UnicodeForm::None: return true;
    case UnicodeForm::Utf8: return IsWellFormedUtf8(bytes, 4);
    case UnicodeForm::Utf8Mb3: return IsWellFormedUtf8(bytes, 3);
    case UnicodeForm::Ucs2: return IsWellFormedUtf16(bytes, false, false);
    case UnicodeForm::Utf16: return IsWellFormedUtf16(bytes, false, true);
    case UnicodeForm::Utf16Le: return IsWellFormedUtf16(bytes, true, true);
    case UnicodeForm::Utf32: return IsWellFormedUtf32(bytes);
    }
    return true;
}
