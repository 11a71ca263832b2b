#pragma once
// Which trailing bytes of a stored CHAR value are padding rather than data.
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// True when trailing spaces of a CHAR value in this collation are the row's padding: the
// server drops them on reading and pads again on storing, so a saved value can leave them
// out. Binary strings keep every byte, and so do collations whose space is wider than one
// byte (ucs2, utf16, utf32: a single 0x20 byte there is part of a character) and numbers
// this program does not know. A column whose .frm names no collation (0) is a binary
// string to the server, which reads its trailing spaces back as data. Every decoder asks
// this one question of a CHAR value.
bool CharPaddingIsSpaceBytes(uint16_t charset);

// A CHAR value in a character set whose every character is two or four bytes (ucs2, utf16,
// utf16le, utf32) without its trailing space characters, which the server drops on reading
// as it drops the spaces of any other CHAR. A packed row stores such a value with its
// trailing 0x20 bytes dropped, which can leave part of a character: the bytes are filled
// out with 0x20 to whole characters first, as the server's reading does. Any other
// character set gives the value as it is. The result may live in a buffer of the calling
// thread, valid until its next call.
std::string_view WithoutTrailingWideSpaces(std::string_view value, uint16_t charset);

// True for the binary character set (BINARY, VARBINARY, BLOB): every byte is data.
inline bool IsBinaryCharset(uint16_t charset)
{
    return charset == 63;
}

// True when an ASCII byte stored in this collation's character set is that ASCII character,
// so an ASCII text reads the same whatever character set a session sends it in. Not for
// ucs2, utf16, utf32 (wider characters), swe7 (its own letters at ASCII places), collation
// numbers this program does not know or 0 (the file did not say).
inline bool AsciiReadsAsAscii(uint16_t charset)
{
    return IsBinaryCharset(charset) || (CharPaddingIsSpaceBytes(charset) && charset != 10 && charset != 82);
}

// The value without its trailing space bytes. Padding is usually most of a wide CHAR
// field, so it is passed over many bytes at a time.
inline std::string_view WithoutTrailingSpaces(std::string_view value)
{
    constexpr uint64_t kSpaces = 0x2020202020202020ULL;
    size_t n = value.size();
#if defined(__SSE2__)
    // Sixteen bytes a step where the machine compares them at once.
    const __m128i spaces = _mm_set1_epi8(' ');
    while (n >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(value.data() + n - 16));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, spaces)) != 0xFFFF)
            break;
        n -= 16;
    }
#endif
    while (n >= 8) {
        uint64_t word;
        std::memcpy(&word, value.data() + n - 8, 8);
        if (word != kSpaces)
            break;
        n -= 8;
    }
    while (n > 0 && value[n - 1] == ' ')
        --n;
    return value.substr(0, n);
}
