#include "tablefiles/values/compressed_value.h"

#include "platform/byte_order.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kMethodPlain = 0;
constexpr int kMethodZlib = 8;
// The pieces the stream is read and the value handed on in.
constexpr int64_t kInflatePiece = 65536;

} // namespace

CCompressedHeader ReadCompressedHeader(const unsigned char *p, int64_t size)
{
    CCompressedHeader header;
    if (size <= 0)
        return header;
    const int method = p[0] >> 4;
    if (method == kMethodPlain) {
        header.form = CCompressedHeader::Form::Plain;
        header.headerBytes = 1;
        return header;
    }
    const int lengthBytes = p[0] & 0x07;
    // The server writes 1 to 4 length bytes; anything else is no header it wrote.
    if (method != kMethodZlib || lengthBytes < 1 || lengthBytes > 4 || size < 1 + lengthBytes)
        return header;
    header.form = CCompressedHeader::Form::Deflated;
    header.headerBytes = 1 + lengthBytes;
    header.originalLength = static_cast<int64_t>(byte_order::LoadBe(p + 1, lengthBytes));
    header.rawDeflate = (p[0] & 0x08) != 0;
    return header;
}

int64_t CompressedColumnMaximum(const COLUMNINFO &column)
{
    switch (column.nType) {
    case MYSQL_TYPE_VARCHAR: return std::max(0, column.nLength - 1);
    case MYSQL_TYPE_TINY_BLOB: return 0xFF;
    case MYSQL_TYPE_MEDIUM_BLOB: return 0xFFFFFF;
    case MYSQL_TYPE_LONG_BLOB: return 0xFFFFFFFFLL;
    default: return 0xFFFF; // BLOB and TEXT
    }
}

namespace {

// A z_stream that is always ended.
class CInflateStream
{
public:
    explicit CInflateStream(bool rawDeflate)
    {
        m_ok = inflateInit2(&m_stream, rawDeflate ? -MAX_WBITS : MAX_WBITS) == Z_OK;
    }
    ~CInflateStream()
    {
        if (m_ok)
            inflateEnd(&m_stream);
    }
    CInflateStream(const CInflateStream &) = delete;
    CInflateStream &operator=(const CInflateStream &) = delete;

    bool ok() const { return m_ok; }
    z_stream &stream() { return m_stream; }

private:
    z_stream m_stream{};
    bool m_ok = false;
};

} // namespace

InflateResult InflateStream(const CCompressedHeader &header, int64_t streamSize, int64_t maxLength,
                            const std::function<const unsigned char *(int64_t at, int64_t n)> &read,
                            const std::function<bool(std::string_view part)> &output)
{
    if (header.form != CCompressedHeader::Form::Deflated || streamSize < 0)
        return InflateResult::Damaged;
    // The server inflates into exactly the length the header gives and no further.
    const int64_t limit = std::min(header.originalLength, maxLength);
    if (header.originalLength > maxLength)
        return InflateResult::Damaged;
    CInflateStream inflater(header.rawDeflate);
    if (!inflater.ok())
        return InflateResult::Damaged;
    z_stream &z = inflater.stream();
    // One byte more than the limit allows: a stream that fills it says more than its length.
    std::vector<unsigned char> out(static_cast<size_t>(std::min<int64_t>(kInflatePiece, limit + 1)));
    int64_t fed = 0;
    int64_t produced = 0;
    for (;;) {
        if (z.avail_in == 0 && fed < streamSize) {
            const int64_t n = std::min(kInflatePiece, streamSize - fed);
            z.next_in = const_cast<Bytef *>(read(fed, n));
            z.avail_in = static_cast<uInt>(n);
            fed += n;
        }
        const int64_t room = std::min<int64_t>(static_cast<int64_t>(out.size()), limit + 1 - produced);
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(room);
        const uInt inBefore = z.avail_in;
        const int rc = inflate(&z, Z_NO_FLUSH);
        const int64_t made = room - static_cast<int64_t>(z.avail_out);
        produced += made;
        if (produced > limit)
            return InflateResult::Damaged;
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            return InflateResult::Damaged;
        if (made > 0 &&
            !output(std::string_view(reinterpret_cast<const char *>(out.data()), static_cast<size_t>(made))))
            return InflateResult::Stopped;
        if (rc == Z_STREAM_END)
            return InflateResult::Ended;
        // A call that neither took nor gave a byte: the stream is cut short (zlib always
        // moves on while it has input and room).
        if (made == 0 && z.avail_in == inBefore)
            return InflateResult::Damaged;
    }
}
