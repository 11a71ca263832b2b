#pragma once
// Fixed-width reads of little- and big-endian numbers from a byte buffer. Table files mix
// both orders (.frm and row data little-endian, the .MYI header and key values big-endian).
//
// One bounds rule for every reader: the buffer holds `size` bytes, and a byte at or past
// `size` (or before 0) reads as zero. A damaged file therefore never makes a read leave its
// buffer, and a number cut short by the end of the buffer keeps the bytes it has.
#include <cstdint>

namespace byte_order {

inline unsigned Byte(const unsigned char *buffer, int64_t size, int64_t at)
{
    return (at >= 0 && at < size) ? buffer[at] : 0u;
}

// Little-endian (low byte first).
inline uint64_t ReadLe(const unsigned char *buffer, int64_t size, int64_t at, int width)
{
    uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | Byte(buffer, size, at + i);
    return value;
}
inline uint16_t Le16(const unsigned char *b, int64_t size, int64_t at) { return uint16_t(ReadLe(b, size, at, 2)); }
inline uint32_t Le24(const unsigned char *b, int64_t size, int64_t at) { return uint32_t(ReadLe(b, size, at, 3)); }
inline uint32_t Le32(const unsigned char *b, int64_t size, int64_t at) { return uint32_t(ReadLe(b, size, at, 4)); }
inline uint64_t Le64(const unsigned char *b, int64_t size, int64_t at) { return ReadLe(b, size, at, 8); }

// Big-endian (high byte first).
inline uint64_t ReadBe(const unsigned char *buffer, int64_t size, int64_t at, int width)
{
    uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | Byte(buffer, size, at + i);
    return value;
}
inline uint16_t Be16(const unsigned char *b, int64_t size, int64_t at) { return uint16_t(ReadBe(b, size, at, 2)); }
inline uint32_t Be24(const unsigned char *b, int64_t size, int64_t at) { return uint32_t(ReadBe(b, size, at, 3)); }
inline uint32_t Be32(const unsigned char *b, int64_t size, int64_t at) { return uint32_t(ReadBe(b, size, at, 4)); }
inline uint64_t Be64(const unsigned char *b, int64_t size, int64_t at) { return ReadBe(b, size, at, 8); }

// Unchecked forms for hot paths whose caller has already made sure that `width` bytes
// from p lie inside the buffer.
inline uint64_t LoadLe(const unsigned char *p, int width)
{
    uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}
inline uint64_t LoadBe(const unsigned char *p, int width)
{
    uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | p[i];
    return value;
}

} // namespace byte_order
