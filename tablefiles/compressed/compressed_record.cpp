/*
 * Unpacks one record of a table compressed by myisampack into a fixed-width row.
 * ReadCompressedRecordHead reads the record's head: the coded length, plus the BLOB length when
 * the header says the table has BLOBs. It then checks the coded length against the header's
 * bounds. UnpackCompressedRecord feeds the coded bytes through one CHuffmanBits stream and a
 * CFieldUnpacker. The unpacker writes each field at its offset in the row and appends BLOB values
 * to record.blobBytes. Fields must be taken in header order because they share that single stream,
 * and the first field that fails gives up the whole record.
 */
#include "tablefiles/compressed/compressed_record.h"

#include "platform/byte_order.h"

#include <algorithm>
#include <cstring>

namespace {

// The pointer a BLOB field of the server's row holds after its length bytes.
const int64_t kBlobPointerBytes = 8;

// One coded length: a byte below 254, or 254 and two bytes, or 255 and three (format 1) or
// four bytes.
bool ReadPackedLength(int version, const unsigned char *p, int64_t available, int &used, int64_t &length)
{
    if (available < 1)
        return false;
    // A first byte below 254 is the length itself, so the value 200 takes one byte.
    if (p[0] < 254) {
        used = 1;
        length = p[0];
        return true;
    }
    // The marker 254 takes 3 bytes (two length bytes). The marker 255 takes 4 bytes in format
    // version 1 and 5 in any other version, so the count of length bytes is always used - 1.
    used = p[0] == 254 ? 3 : (version == 1 ? 4 : 5);
    if (available < used)
        return false;
    length = static_cast<int64_t>(byte_order::LoadLe(p + 1, used - 1));
    return true;
}

// Unpacks fields one at a time from the shared bit stream into the row, and BLOB values into the
// record's blobBytes. It holds references, so the header, stream and record must outlive it.
class CFieldUnpacker
{
public:
    CFieldUnpacker(const CCompressedDataHeader &header, CHuffmanBits &bits, CUnpackedRecord &record,
                   int64_t blobLength)
        : m_header(header), m_bits(bits), m_record(record), m_blobLength(blobLength)
    {
    }

    // Writes exactly the field's width at to, or returns false. Every branch either fills all
    // width bytes or fails, which is what lets the caller skip clearing the row.
    bool Field(size_t index, unsigned char *to)
    {
        const CCompressedField &f = m_header.fields[index];
        const CHuffmanTree &tree = m_header.trees[static_cast<size_t>(f.tree)];
        const int64_t width = f.width;
        switch (f.type) {
        // A leading 1 bit marks an all-zero value; otherwise the bytes are coded, with or without
        // their zero tail.
        case MYI_FIELD_SKIP_ZERO:
            if (m_bits.Bit()) {
                std::memset(to, 0, static_cast<size_t>(width));
                return !m_bits.Failed();
            }
            return (f.packType & kPackZeroFill) ? ZeroFilled(tree, f, to) : Bytes(tree, to, width);
        case MYI_FIELD_NORMAL:
            // Only with kPackSpaceFields does a bit precede the bytes, and a 1 bit means the value
            // is all spaces.
            if (f.packType & kPackSpaceFields) {
                if (m_bits.Bit()) {
                    std::memset(to, ' ', static_cast<size_t>(width));
                    return !m_bits.Failed();
                }
                return Bytes(tree, to, width);
            }
            if (f.packType & kPackZeroFill)
                return ZeroFilled(tree, f, to);
            return Bytes(tree, to, width);
        case MYI_FIELD_SKIP_ENDSPACE:
        case MYI_FIELD_SKIP_PRESPACE:
            return Spaced(tree, f, to, f.type == MYI_FIELD_SKIP_ENDSPACE);
        // A constant column reads no bits; its value is the tree's first width bytes.
        case MYI_FIELD_CONSTANT:
            if (int64_t(tree.values.size()) < width)
                return false;
            std::memcpy(to, tree.values.data(), static_cast<size_t>(width));
            return true;
        // The code gives an index into the tree's values, width bytes each. With width 4 and index
        // 2 the value is bytes 8 to 11, so values must hold at least 12 bytes.
        case MYI_FIELD_DISTINCT_VALUES: {
            uint32_t index = 0;
            if (width <= 0 || !tree.Decode(m_bits, index) ||
                (int64_t(index) + 1) * width > int64_t(tree.values.size()))
                return false;
            std::memcpy(to, tree.values.data() + int64_t(index) * width, static_cast<size_t>(width));
            return true;
        }
        // These fields carry no bits in the stream and read as zeros.
        case MYI_FIELD_ZERO:
        case MYI_FIELD_CHECK:
            std::memset(to, 0, static_cast<size_t>(width));
            return true;
        case MYI_FIELD_BLOB:
            return Blob(index, tree, f, to);
        case MYI_FIELD_VARCHAR:
            return Varchar(tree, f, to);
        default:
            return false;
        }
    }

private:
    // count coded bytes into to.
    bool Bytes(const CHuffmanTree &tree, unsigned char *to, int64_t count)
    {
        // Each byte is one code. A symbol above 0xFF can only come from a value tree and cannot be
        // a byte, so the field fails.
        for (int64_t i = 0; i < count; ++i) {
            uint32_t symbol = 0;
            if (!tree.Decode(m_bits, symbol) || symbol > 0xFF)
                return false;
            to[i] = static_cast<unsigned char>(symbol);
        }
        return true;
    }

    // Here spaceLengthBits is the count of trailing zero bytes. With width 8 and a count of 3,
    // bytes 5 to 7 are zeroed and the first 5 are decoded.
    bool ZeroFilled(const CHuffmanTree &tree, const CCompressedField &f, unsigned char *to)
    {
        const int64_t zeros = f.spaceLengthBits;
        if (zeros > f.width)
            return false;
        std::memset(to + f.width - zeros, 0, static_cast<size_t>(zeros));
        return Bytes(tree, to, f.width - zeros);
    }

    // A CHAR whose spaces at its end (or start) are counted instead of coded. The pack type
    // says whether a bit first tells an all-space field, and whether another tells whether
    // there is a count at all.
    bool Spaced(const CHuffmanTree &tree, const CCompressedField &f, unsigned char *to, bool atEnd)
    {
        const int64_t width = f.width;
        // The bits come in a fixed order: the all-space bit (only with kPackSpaceFields), then the
        // has-count bit (only with kPackSelected), then the count itself.
        if ((f.packType & kPackSpaceFields) && m_bits.Bit()) {
            std::memset(to, ' ', static_cast<size_t>(width));
            return !m_bits.Failed();
        }
        if ((f.packType & kPackSelected) && !m_bits.Bit())
            return !m_bits.Failed() && Bytes(tree, to, width);
        // A count larger than the width would write outside the field, so the field fails instead.
        const int64_t spaces = m_bits.Bits(f.spaceLengthBits);
        if (m_bits.Failed() || spaces > width)
            return false;
        if (atEnd) {
            std::memset(to + width - spaces, ' ', static_cast<size_t>(spaces));
            return Bytes(tree, to, width - spaces);
        }
        std::memset(to, ' ', static_cast<size_t>(spaces));
        return Bytes(tree, to + spaces, width - spaces);
    }

    bool Varchar(const CHuffmanTree &tree, const CCompressedField &f, unsigned char *to)
    {
        // A width up to 256 takes one length byte, so the length is at most width - 1. A width of
        // 300 takes two bytes, low byte first, leaving at most 298 bytes of data.
        const int lengthBytes = f.width <= 256 ? 1 : 2;
        if (f.width < lengthBytes)
            return false;
        std::memset(to, 0, static_cast<size_t>(f.width));
        // A 1 bit is an empty value: the length bytes and the data are left as zeros.
        if (m_bits.Bit())
            return !m_bits.Failed();
        const int64_t length = m_bits.Bits(f.spaceLengthBits);
        if (m_bits.Failed() || length > f.width - lengthBytes)
            return false;
        to[0] = static_cast<unsigned char>(length & 0xFF);
        if (lengthBytes == 2)
            to[1] = static_cast<unsigned char>((length >> 8) & 0xFF);
        return Bytes(tree, to + lengthBytes, length);
    }

    bool Blob(size_t index, const CHuffmanTree &tree, const CCompressedField &f, unsigned char *to)
    {
        // The field is its length bytes followed by an 8-byte pointer. A width of 10 therefore
        // gives 2 length bytes, and only 1 to 4 are accepted. The pointer bytes stay zero, because
        // the value lives in blobBytes.
        const int64_t lengthBytes = f.width - kBlobPointerBytes;
        if (lengthBytes < 1 || lengthBytes > 4)
            return false;
        std::memset(to, 0, static_cast<size_t>(f.width));
        // The offset is recorded before the empty check, so an empty BLOB is offset and length 0
        // rather than -1.
        m_record.blobs[index] = {int64_t(m_record.blobBytes.size()), 0};
        if (m_bits.Bit())
            return !m_bits.Failed();
        const int64_t length = m_bits.Bits(f.spaceLengthBits);
        // The value must fit in what is left of the head's BLOB length. The caller later checks
        // that this total was used exactly.
        if (m_bits.Failed() || length > m_blobLength - int64_t(m_record.blobBytes.size()))
            return false;
        for (int64_t i = 0; i < lengthBytes; ++i)
            to[i] = static_cast<unsigned char>((length >> (8 * i)) & 0xFF);
        const size_t at = m_record.blobBytes.size();
        m_record.blobBytes.resize(at + static_cast<size_t>(length));
        m_record.blobs[index].second = length;
        return Bytes(tree, reinterpret_cast<unsigned char *>(m_record.blobBytes.data()) + at, length);
    }

    const CCompressedDataHeader &m_header;
    CHuffmanBits &m_bits;
    CUnpackedRecord &m_record;
    int64_t m_blobLength;
};

} // namespace

// The coded length comes first. When the table has BLOBs, the total BLOB length follows right
// after it, and headBytes adds up both parts.
bool ReadCompressedRecordHead(const CCompressedDataHeader &header, const unsigned char *p, int64_t available,
                              CCompressedRecordHead &head)
{
    int used = 0;
    if (!ReadPackedLength(header.version, p, available, used, head.codedLength))
        return false;
    head.headBytes = used;
    head.blobLength = 0;
    if (header.hasBlobs) {
        if (!ReadPackedLength(header.version, p + used, available - used, used, head.blobLength))
            return false;
        head.headBytes += used;
    }
    // Only the coded length is checked against the header's shortest and longest record; the BLOB
    // length is bounded later, during unpacking.
    return head.codedLength >= header.minPackLength && head.codedLength <= header.maxPackLength;
}

bool UnpackCompressedRecord(const CCompressedDataHeader &header, const unsigned char *coded, int64_t codedLength,
                            int64_t blobLength, CUnpackedRecord &record)
{
    // The row's width is the sum of the field widths, which is also where each field starts: field
    // i begins after the widths of fields 0 to i - 1.
    int64_t width = 0;
    for (const CCompressedField &f : header.fields)
        width += f.width;
    // Every field's bytes are all written below (or the record is given up), so the row is
    // not cleared first: the search for the next record tries many places.
    record.row.resize(static_cast<size_t>(width));
    record.blobBytes.clear();
    record.blobBytes.reserve(static_cast<size_t>(std::max<int64_t>(blobLength, 0)));
    // Each field starts at -1 (not a BLOB). Only Blob overwrites its own entry.
    record.blobs.assign(header.fields.size(), {-1, 0});
    CHuffmanBits bits(coded, codedLength);
    CFieldUnpacker unpacker(header, bits, record, blobLength);
    int64_t at = 0;
    for (size_t i = 0; i < header.fields.size(); ++i) {
        if (!unpacker.Field(i, record.row.data() + at))
            return false;
        // The stream is left padded to a whole byte, so BytesTouched can equal codedLength only if
        // the fields used every coded byte.
        at += header.fields[i].width;
    }
    // The record's coded bytes are exactly what its fields took, and its BLOB bytes too.
    return !bits.Failed() && bits.BytesTouched() == codedLength && int64_t(record.blobBytes.size()) == blobLength;
}
