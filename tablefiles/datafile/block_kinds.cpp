/*
 * Decodes the header of a MyISAM dynamic-format block from the opening byte's kind. It uses one
 * table that says, for each kind, its header length, where each length and link field lies, and
 * whether the block opens or ends a record. ParseBlock turns raw bytes into a CBlockInfo.
 * RowBlockHeader narrows that to the walk's CBlockHeader for single-block records, and
 * ReadBlockHeader combines the two over a data window.
 */
#include "tablefiles/datafile/block_kinds.h"

#include "platform/byte_order.h"

#include <algorithm>

namespace {

// A number of the header: where it starts and how many bytes it takes (0: the kind has none).
struct CHeaderField
{
    // A field with bytes 0 is absent from the kind, and FieldEnd then counts it as needing no
    // bytes.
    int at = 0;
    int bytes = 0;
};

// One row per kind, indexed by the opening byte. Every field a kind uses lies inside its header.
struct CBlockKind
{
    int headerLength;
    CHeaderField rowLength;  // first blocks
    CHeaderField dataLength; // a deleted block: the whole block's length
    CHeaderField tail;
    CHeaderField next;
    CHeaderField previous;   // deleted blocks
    bool first;
    bool last;
};

// MyISAM's table of block kinds, by the byte that opens the block.
constexpr CBlockKind kBlockKinds[] = {
    /* 0 deleted          */ {20, {}, {1, 3}, {}, {4, 8}, {12, 8}, false, false},
    /* 1 whole, short     */ {3, {1, 2}, {1, 2}, {}, {}, {}, true, true},
    /* 2 whole, long      */ {4, {1, 3}, {1, 3}, {}, {}, {}, true, true},
    /* 3 whole, short+tail*/ {4, {1, 2}, {1, 2}, {3, 1}, {}, {}, true, true},
    /* 4 whole, long+tail */ {5, {1, 3}, {1, 3}, {4, 1}, {}, {}, true, true},
    /* 5 first, short     */ {13, {1, 2}, {3, 2}, {}, {5, 8}, {}, true, false},
    /* 6 first, long      */ {15, {1, 3}, {4, 3}, {}, {7, 8}, {}, true, false},
    /* 7 last, short      */ {3, {}, {1, 2}, {}, {}, {}, false, true},
    /* 8 last, long       */ {4, {}, {1, 3}, {}, {}, {}, false, true},
    /* 9 last, short+tail */ {4, {}, {1, 2}, {3, 1}, {}, {}, false, true},
    /* 10 last, long+tail */ {5, {}, {1, 3}, {4, 1}, {}, {}, false, true},
    /* 11 middle, short   */ {11, {}, {1, 2}, {}, {3, 8}, {}, false, false},
    /* 12 middle, long    */ {12, {}, {1, 3}, {}, {4, 8}, {}, false, false},
    /* 13 first, longest  */ {16, {1, 4}, {5, 3}, {}, {8, 8}, {}, true, false},
};
constexpr int kBlockKindCount = static_cast<int>(sizeof(kBlockKinds) / sizeof(kBlockKinds[0]));

int FieldEnd(const CHeaderField &field)
{
    return field.bytes == 0 ? 0 : field.at + field.bytes;
}

// Combines the field's bytes into one number through byte_order::LoadBe.
uint64_t FieldValue(const unsigned char *bytes, const CHeaderField &field)
{
    return byte_order::LoadBe(bytes + field.at, field.bytes);
}

} // namespace

bool OpensBlock(int byte)
{
    return byte >= 0 && byte < kBlockKindCount;
}

bool OpensSplitRecord(int byte)
{
    // Among the kinds that open a record, this excludes the whole-record kinds 1 to 4, which
    // leaves 5, 6 and 13.
    return OpensBlock(byte) && kBlockKinds[byte].first && !OpensRowBlock(byte);
}

bool ParseBlock(const unsigned char *bytes, int64_t count, CBlockInfo &out)
{
    out = CBlockInfo();
    if (count < 1 || bytes[0] >= kBlockKindCount)
        return false;
    const CBlockKind &kind = kBlockKinds[bytes[0]];
    // Only the bytes up to the last field this kind uses are required: 3 for kind 1 and all 20 for
    // kind 0, whose previous link ends at byte 20.
    const int needed = std::max({FieldEnd(kind.rowLength), FieldEnd(kind.dataLength), FieldEnd(kind.tail),
                                 FieldEnd(kind.next), FieldEnd(kind.previous)});
    if (count < needed)
        return false;
    out.kind = bytes[0];
    out.headerLength = kind.headerLength;
    out.first = kind.first;
    out.last = kind.last;
    out.dataLength = static_cast<int64_t>(FieldValue(bytes, kind.dataLength));
    if (kind.rowLength.bytes != 0)
        out.rowLength = static_cast<int64_t>(FieldValue(bytes, kind.rowLength));
    if (kind.tail.bytes != 0)
        out.tailLength = static_cast<int64_t>(FieldValue(bytes, kind.tail));
    if (kind.next.bytes != 0)
        out.next = FieldValue(bytes, kind.next);
    if (kind.previous.bytes != 0)
        out.previous = FieldValue(bytes, kind.previous);
    // A deleted block's stored length counts its header.
    out.blockLength = out.Deleted() ? out.dataLength : out.headerLength + out.dataLength + out.tailLength;
    return true;
}

bool DeletedLinksHold(const CBlockInfo &block, int64_t position, int64_t fileSize)
{
    // Each link other than kNoBlockLink must lie inside the file and on the 4-byte alignment. It
    // must also not point back at the block itself.
    for (const uint64_t link : {block.next, block.previous}) {
        if (link != kNoBlockLink && (link >= static_cast<uint64_t>(fileSize) || link % kBlockAlignment != 0 ||
                                     link == static_cast<uint64_t>(position)))
            return false;
    }
    return true;
}

CBlockHeader RowBlockHeader(const CBlockInfo &block, bool staticMode)
{
    CBlockHeader h;
    h.nType = block.kind;
    if (!block.RowBlock())
        return h;
    // Any block that is not a whole record in one block returns early with bKnownType false, which
    // the callers treat as unknown.
    h.nHeaderLength = block.kind == 1 && staticMode ? 0 : block.headerLength;
    h.nBlockLength = static_cast<int>(block.dataLength);
    h.nTailLength = static_cast<int>(block.tailLength);
    h.bKnownType = true;
    return h;
}

bool RowBlockFitsAt(const CBlockHeader &h, int64_t position, int64_t fileSize)
{
    const int64_t total = int64_t(h.nHeaderLength) + h.nBlockLength + h.nTailLength;
    // The whole block, tail included, must be a valid block length: a header of 3, data of 15 and
    // a tail of 2 give 20, which passes. Only the header and data have to end before the file
    // does.
    return h.bKnownType && h.nBlockLength > 0 && BlockLengthHolds(total) &&
           int64_t(h.nHeaderLength) + h.nBlockLength <= fileSize - position;
}

CBlockHeader ReadBlockHeader(const CDataWindow &window, int64_t offset, bool staticMode)
{
    unsigned char bytes[kLongestBlockHeader];
    // All 20 bytes are always read, so ParseBlock never fails for lack of bytes. A byte above 13
    // leaves the block at kind -1, which comes out as an unknown header.
    for (int i = 0; i < kLongestBlockHeader; ++i)
        bytes[i] = window.ByteAt(offset + i);
    CBlockInfo block;
    ParseBlock(bytes, kLongestBlockHeader, block);
    CBlockHeader h = RowBlockHeader(block, staticMode);
    // nType is set after RowBlockHeader so that an unknown kind still reports its real opening
    // byte rather than -1.
    h.nType = bytes[0];
    return h;
}
