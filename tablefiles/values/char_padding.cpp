#include "tablefiles/values/char_padding.h"

#include "tablefiles/definition/collation_table.h"
#include "tablefiles/definition/wide_charset.h"

#include <cstring>
#include <string>

std::string_view WithoutTrailingWideSpaces(std::string_view value, uint16_t charset)
{
    const CWideCharset wide = WideCharsetOf(charset);
    if (wide.width == 0)
        return value;
    const std::string space = wide.Character(' ');
    const size_t partial = value.size() % size_t(wide.width);
    if (partial != 0) {
        thread_local std::string filled;
        filled.assign(value.data(), value.size());
        filled.append(size_t(wide.width) - partial, ' ');
        value = filled;
    }
    const size_t width = size_t(wide.width);
    size_t n = value.size();
    while (n >= width && std::memcmp(value.data() + n - width, space.data(), width) == 0)
        n -= width;
    return value.substr(0, n);
}

bool CharPaddingIsSpaceBytes(uint16_t charset)
{
    if (charset == 0 || IsBinaryCharset(charset) || WideCharsetOf(charset).width > 0)
        return false;
    // A number no server gave a collation keeps its padding, which costs size only, never a
    // byte of data (its column is recreated binary).
    return FindCollation(charset) != nullptr;
}
