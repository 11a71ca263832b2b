/*
 * Checks that a data file carries the compressed-table signature and reads its header. The header
 * is a 32-byte fixed head (version, header length, pack lengths, tree count), then a bit stream
 * with one field code per column entry, then the code trees. Every failure sets why and returns
 * false, and header.fields and header.trees are complete only when true is returned.
 */
#include "tablefiles/compressed/compressed_data_header.h"

#include "platform/byte_order.h"
#include "tablefiles/datafile/raw_file.h"

namespace {

const int64_t kFixedHeadLength = 32;
// The trees of a real table take a few KB; a header that claims more than this is damage.
const int64_t kLargestHeader = int64_t(64) << 20;

// Bits that number a tree: enough for the highest tree index, and at least one.
int TreeIndexBits(uint32_t trees)
{
    int bits = 1;
    // Counts the bits of the highest index. For trees = 5, v = 4 shifts to 2, 1, 0, giving 3 bits.
    // For trees = 1, v = 0 and 1 bit stays.
    for (uint32_t v = trees > 0 ? trees - 1 : 0; v >>= 1;)
        ++bits;
    return bits;
}

} // namespace

bool IsCompressedDataFile(const unsigned char *head, int64_t size)
{
    // Only the first three bytes are compared; the fourth holds the version and is not checked
    // here.
    return size >= 4 && head[0] == 0xFE && head[1] == 0xFE && head[2] == 0x08;
}

bool ReadCompressedDataHeader(const CRawFile &file, const std::vector<MYICOLUMNINFO> &entries,
                              CCompressedDataHeader &header, QString &why)
{
    using byte_order::Le16;
    using byte_order::Le32;
    unsigned char head[kFixedHeadLength] = {};
    if (file.ReadAt(0, head, kFixedHeadLength) != kFixedHeadLength || !IsCompressedDataFile(head, kFixedHeadLength)) {
        why = QStringLiteral("The data file does not start with a compressed table's header");
        return false;
    }
    header.version = head[3];
    header.headerLength = Le32(head, kFixedHeadLength, 4);
    header.minPackLength = Le32(head, kFixedHeadLength, 8);
    header.maxPackLength = Le32(head, kFixedHeadLength, 12);
    const uint32_t trees = Le16(head, kFixedHeadLength, 24);
    // A header no longer than the fixed head would leave no field codes. The upper bounds also cap
    // the allocation of rest below.
    if (header.headerLength <= kFixedHeadLength || header.headerLength > kLargestHeader ||
        header.headerLength > file.Length() || trees == 0 || header.minPackLength > header.maxPackLength) {
        why = QStringLiteral("The compressed table's header is damaged");
        return false;
    }
    std::vector<unsigned char> rest(static_cast<size_t>(header.headerLength - kFixedHeadLength));
    if (file.ReadAt(kFixedHeadLength, rest.data(), int64_t(rest.size())) != int64_t(rest.size())) {
        why = QStringLiteral("The compressed table's header is cut short");
        return false;
    }
    CHuffmanBits bits(rest.data(), int64_t(rest.size()));
    const int treeBits = TreeIndexBits(trees);
    header.fields.clear();
    header.hasBlobs = false;
    for (const MYICOLUMNINFO &entry : entries) {
        CCompressedField field;
        field.type = static_cast<int>(bits.Bits(5));
        field.packType = static_cast<int>(bits.Bits(6));
        field.spaceLengthBits = static_cast<int>(bits.Bits(5));
        field.tree = static_cast<int>(bits.Bits(treeBits));
        field.width = entry.length;
        // An out-of-range tree would index past header.trees when a field is decoded.
        if (field.tree >= int(trees) || field.type > MYI_FIELD_CHECK) {
            why = QStringLiteral("The compressed table's field codes do not fit its columns");
            return false;
        }
        header.hasBlobs = header.hasBlobs || field.type == MYI_FIELD_BLOB;
        header.fields.push_back(field);
    }
    // The trees start on a byte boundary after the field codes.
    bits.ToByteBoundary();
    header.trees.assign(trees, CHuffmanTree());
    for (CHuffmanTree &tree : header.trees) {
        if (!ReadHuffmanTree(bits, tree)) {
            why = QStringLiteral("A code tree of the compressed table is damaged");
            return false;
        }
    }
    // Bits and tree reads are not checked one by one; this catches any failure the reader recorded
    // along the way.
    if (bits.Failed()) {
        why = QStringLiteral("The compressed table's header is damaged");
        return false;
    }
    return true;
}
