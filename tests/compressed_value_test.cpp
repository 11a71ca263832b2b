// The stored form of a COMPRESSED column's value, byte-built: the header's method, length
// bytes and wrapper bit, and the bound a stream must inflate within (exactly its stated
// length is sound, one byte more is damage, as is a stream cut short or a length past the
// column's maximum). Values the real server wrote are in column_types_diff_test.
#include "tablefiles/values/compressed_value.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

// A stored value as the server writes it: header byte, big-endian length, deflate stream.
std::string StoredDeflated(const std::string &value, bool raw, int lengthBytes, int64_t statedLength)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, raw ? -MAX_WBITS : MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string stream(deflateBound(&z, uLong(value.size())), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(value.data()));
    z.avail_in = uInt(value.size());
    z.next_out = reinterpret_cast<Bytef *>(stream.data());
    z.avail_out = uInt(stream.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    stream.resize(z.total_out);
    deflateEnd(&z);
    std::string stored(1, char(0x80 | (raw ? 0x08 : 0) | lengthBytes));
    for (int i = lengthBytes - 1; i >= 0; --i)
        stored += char((statedLength >> (8 * i)) & 0xFF);
    return stored + stream;
}

struct Inflated
{
    CCompressedHeader header;
    InflateResult result = InflateResult::Damaged;
    std::string value;
};

Inflated Inflate(const std::string &stored, int64_t maxLength)
{
    Inflated out;
    const auto *p = reinterpret_cast<const unsigned char *>(stored.data());
    out.header = ReadCompressedHeader(p, int64_t(stored.size()));
    const unsigned char *stream = p + out.header.headerBytes;
    out.result = InflateStream(
        out.header, int64_t(stored.size()) - out.header.headerBytes, maxLength,
        [stream](int64_t at, int64_t) { return stream + at; },
        [&out](std::string_view part) {
            out.value.append(part);
            return true;
        });
    return out;
}

// Not repetitive within a 64 KiB piece, so the stream is long and is fed in several pieces.
std::string Sample(size_t n)
{
    std::string s;
    uint32_t x = 12345;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        s += char('a' + (x >> 16) % 16);
    }
    return s;
}

} // namespace

TEST(CompressedValue, HeaderForms)
{
    struct Case
    {
        std::string bytes;
        CCompressedHeader::Form form;
        int headerBytes;
        int64_t originalLength;
        bool raw;
    };
    const Case cases[] = {
        {std::string("\x00" "abc", 4), CCompressedHeader::Form::Plain, 1, 0, false},
        // Only the method bits decide a plain value.
        {std::string("\x07" "abc", 4), CCompressedHeader::Form::Plain, 1, 0, false},
        {std::string("\x8a\x03\x20" "s", 4), CCompressedHeader::Form::Deflated, 3, 800, true},
        {std::string("\x84\x01\x00\x00\x00" "s", 6), CCompressedHeader::Form::Deflated, 5, 0x1000000, false},
        // No length bytes, more than four, a header cut short, a method no server writes.
        {std::string("\x88" "s", 2), CCompressedHeader::Form::Damaged, 0, 0, false},
        {std::string("\x85\x00\x00\x00\x00\x01", 6), CCompressedHeader::Form::Damaged, 0, 0, false},
        {std::string("\x83\x01", 2), CCompressedHeader::Form::Damaged, 0, 0, false},
        {std::string("\x31\x10" "s", 3), CCompressedHeader::Form::Damaged, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const CCompressedHeader h =
            ReadCompressedHeader(reinterpret_cast<const unsigned char *>(c.bytes.data()), int64_t(c.bytes.size()));
        EXPECT_EQ(h.form, c.form);
        if (c.form == CCompressedHeader::Form::Damaged)
            continue;
        EXPECT_EQ(h.headerBytes, c.headerBytes);
        if (c.form == CCompressedHeader::Form::Deflated) {
            EXPECT_EQ(h.originalLength, c.originalLength);
            EXPECT_EQ(h.rawDeflate, c.raw);
        }
    }
}

TEST(CompressedValue, StreamInflatesWithinItsStatedLength)
{
    const std::string value = Sample(300000);
    const int64_t n = int64_t(value.size());
    struct Case
    {
        const char *what;
        bool raw;
        int64_t stated;
        int64_t maximum;
        size_t keep; // bytes of the stored value kept (0: all)
        InflateResult want;
    };
    const Case cases[] = {
        {"raw, exact length", true, n, 0xFFFFFF, 0, InflateResult::Ended},
        {"wrapped, exact length", false, n, 0xFFFFFF, 0, InflateResult::Ended},
        {"at the column's maximum", true, n, n, 0, InflateResult::Ended},
        // The server accepts a stream that ends before its stated length.
        {"stated longer than it inflates", true, n + 10, 0xFFFFFF, 0, InflateResult::Ended},
        {"one byte beyond its stated length", true, n - 1, 0xFFFFFF, 0, InflateResult::Damaged},
        {"stated length past the column's maximum", true, n, n - 1, 0, InflateResult::Damaged},
        {"cut short", true, n, 0xFFFFFF, 1000, InflateResult::Damaged},
        {"wrapped, cut before its check value", false, n, 0xFFFFFF, size_t(-2), InflateResult::Damaged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string stored = StoredDeflated(value, c.raw, 3, c.stated);
        if (c.keep == size_t(-2))
            stored.resize(stored.size() - 2);
        else if (c.keep)
            stored.resize(c.keep);
        const Inflated got = Inflate(stored, c.maximum);
        ASSERT_EQ(got.header.form, CCompressedHeader::Form::Deflated);
        EXPECT_EQ(got.result, c.want);
        if (c.want == InflateResult::Ended) {
            EXPECT_TRUE(got.value == value);
        }
        // Nothing beyond the stated length is ever handed on.
        EXPECT_LE(int64_t(got.value.size()), c.stated);
    }
}

TEST(CompressedValue, GarbageAfterTheHeaderIsDamage)
{
    std::string stored("\x8a\x03\x20", 3);
    stored += std::string(40, '\xFF');
    EXPECT_EQ(Inflate(stored, 65535).result, InflateResult::Damaged);
    stored.resize(3); // no stream at all
    EXPECT_EQ(Inflate(stored, 65535).result, InflateResult::Damaged);
}
