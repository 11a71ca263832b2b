#pragma once
// MyISAM's blocks of packed rows. Every block opens with a byte that names its kind, 0 to
// 13, and the kind alone fixes how long the block's header is and where in it the lengths
// and links lie: 0 a deleted block, 1 to 4 a record in one block, 5, 6 and 13 the first
// block of a record split over several, 7 to 10 its last block and 11 and 12 one between.
// The walk, the damage search, the checksum trial and the chains of split records all read
// a header through ParseBlock, as the server's own code reads it through one table.
#include "tablefiles/datafile/data_window.h"

#include <cstdint>

// Blocks lie at multiples of four bytes, each at least 20 bytes long (room for a deleted
// block's header).
inline constexpr int64_t kBlockAlignment = 4;
inline constexpr int64_t kMinimumBlockLength = 20;
// The longest header a block has: a deleted block's (its kind, its length and two links).
inline constexpr int kLongestBlockHeader = 20;
// A link that ends a chain (the last deleted block's).
inline constexpr uint64_t kNoBlockLink = ~uint64_t(0);

// The kinds by the byte that opens the block: a whole record in one block (1 to 4), the
// first block of a record split over several (5, 6, 13), any block at all (0 to 13).
inline constexpr int kFirstRowBlockKind = 1;
inline constexpr int kLastRowBlockKind = 4;
inline bool OpensRowBlock(int byte)
{
    return byte >= kFirstRowBlockKind && byte <= kLastRowBlockKind;
}
bool OpensSplitRecord(int byte);
bool OpensBlock(int byte);

struct CBlockInfo
{
    int kind = -1;
    int headerLength = 0;     // bytes before the data
    int64_t rowLength = -1;   // the whole record's length (a record's first block)
    int64_t dataLength = 0;   // this block's bytes of the record
    int64_t tailLength = 0;   // unused bytes after them
    int64_t blockLength = 0;  // from the block's start to the next block's (a deleted block's stored length)
    uint64_t next = kNoBlockLink;     // the next block of the record, or of the deleted chain
    uint64_t previous = kNoBlockLink; // a deleted block's link to the one before it
    bool first = false;       // opens a record
    bool last = false;        // ends a record

    bool Deleted() const { return kind == 0; }
    // A whole record in one block.
    bool RowBlock() const { return OpensRowBlock(kind); }
    // A block of a record split over several.
    bool SplitPart() const { return kind >= 5; }
};

// Reads the header of the block whose first byte is bytes[0], count bytes of the file being
// there. False for a byte no block opens with (above 13), or when the bytes end before the
// header's numbers do.
bool ParseBlock(const unsigned char *bytes, int64_t count, CBlockInfo &out);

// A length a block can have: at least the shortest block, on the blocks' alignment.
inline bool BlockLengthHolds(int64_t length)
{
    return length >= kMinimumBlockLength && length % kBlockAlignment == 0;
}

// A deleted block at position whose links each name another place where a block can lie in
// a file of fileSize bytes, or end the chain.
bool DeletedLinksHold(const CBlockInfo &block, int64_t position, int64_t fileSize);

// A dynamic block header as the walk reads it at a row start.
struct CBlockHeader
{
    int nType = 0;         // the first byte
    int nHeaderLength = 0; // 3, 4 or 5 (0 for type 1 in static mode)
    int nBlockLength = 0;  // bytes of row data
    int nTailLength = 0;   // unused bytes after the row data
    bool bKnownType = false; // first byte 1 to 4
    // The first block of a row whose record was split over several blocks (first byte 5,
    // 6 or 13): nBlockLength is this block's part; AssembleSplitRow joins the parts.
    bool bSplit = false;
    int64_t llRowLength = 0; // the whole record's length (split rows)
};

// The header of a record in one block (kinds 1 to 4) as the walk keeps it; in static mode
// a kind-1 block has no header bytes. Any other kind gives a header of unknown type.
CBlockHeader RowBlockHeader(const CBlockInfo &block, bool staticMode);

// A row block whose header (read at position) fits where a block can lie in a file of
// fileSize bytes: a row type, room for its row, the length and alignment of blocks. The
// filler after the row may run past the end of a file cut there: the row is whole.
bool RowBlockFitsAt(const CBlockHeader &header, int64_t position, int64_t fileSize);

// Reads the header at window offset o. Bytes past the window's valid bytes read as 0 (a
// header cut by the end of the file then describes a block that the decoders bound by
// the valid bytes).
CBlockHeader ReadBlockHeader(const CDataWindow &window, int64_t offset, bool staticMode);
