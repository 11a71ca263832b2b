#include "tablefiles/decode/walked_row_decoder.h"

#include "tablefiles/datafile/long_row_source.h"
#include "tablefiles/decode/definition_row_decoder.h"
#include "tablefiles/decode/dynamic_row_decoder.h"
#include "tablefiles/decode/fixed_row_decoder.h"
#include "tablefiles/decode/row_decode_context.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A record split over several blocks: its parts are joined and decoded as one row; a broken
// chain leaves the row out. A record too long to be held whole is read as its decoder walks
// it. False when the chain of parts does not hold.
bool DecodeSplitRow(const CRowDecodeContext &context, const CRowBlockWalker &walker, RowDecoderKind kind,
                    int64_t blockStart)
{
    const CColumnLayout &layout = context.PackedLayout(kind == RowDecoderKind::ByDefinition);
    if (walker.Header().llRowLength > kLongRowBytes) {
        std::vector<CRowPiece> pieces;
        if (!walker.SplitRowPieces(pieces))
            return false;
        CLongRowSource source(walker.File(), std::move(pieces));
        DecodeLongPackedRow(context, layout, source, blockStart);
        return true;
    }
    std::string record;
    if (!walker.AssembleSplitRow(record))
        return false;
    DecodePackedRow(context, layout, reinterpret_cast<const unsigned char *>(record.data()),
                    static_cast<int64_t>(record.size()), blockStart);
    return true;
}

// A fixed row read by the definition alone covers its columns (width bytes from its start);
// the next row starts after the bytes MyISAM adds to narrow rows and the checksum byte. A
// row that covered nothing keeps its width, so the walk still sees that it cannot move on.
int64_t StaticRowStride(const CRowBlockWalker &walker, int64_t width)
{
    if (width <= 0)
        return width;
    return std::max<int64_t>(width, walker.StaticMinimumRow()) + walker.StaticChecksumBytes();
}

// Bit 0 of a fixed row's first byte: set for a live row, clear for a deleted one.
bool FirstByteMarksLive(const CRowBlockWalker &walker, int64_t rowStart)
{
    const int64_t offset = rowStart - walker.Window().start();
    if (offset >= 0 && offset < walker.Window().valid())
        return (walker.Window().ByteAt(offset) & 1) != 0;
    unsigned char first = 1;
    walker.File().ReadAt(rowStart, &first, 1);
    return (first & 1) != 0;
}

} // namespace

CWalkedRow DecodeWalkedRow(const CRowDecodeContext &context, CRowBlockWalker &walker, RowDecoderKind kind,
                           int64_t blockStart, int64_t fixedWidth)
{
    CWalkedRow row;
    row.kind = kind;
    if (walker.Header().bSplit) {
        // The next row starts after this first block, as after any block.
        row.splitPartsMissing = !DecodeSplitRow(context, walker, kind, blockStart);
        row.kind = RowDecoderKind::Dynamic;
        return row;
    }
    switch (kind) {
    case RowDecoderKind::Fixed: {
        // A fixed row is read from the window alone: the whole row is brought into it
        // first. A deleted row is passed over by its width.
        if (walker.PrepareFixedRow(fixedWidth)) {
            row.rowLength = static_cast<int>(fixedWidth);
            row.damagedDeleted = !DeletedFixedRowHolds(walker.File(), walker.FileSize(), blockStart, fixedWidth,
                                                       walker.StaticMinimumRow() - 1);
            break;
        }
        if (fixedWidth > 0 && blockStart + fixedWidth > walker.FileSize()) {
            row.rowLength = static_cast<int>(fixedWidth);
            row.cutByFileEnd = true;
            break;
        }
        const CDecodedRow decoded = DecodeFixedRow(context, walker.Window().data(), walker.Window().valid(),
                                                   walker.WindowOffset(), walker.Position());
        // The row's columns are followed by what makes up its stride (see FixedRowStride).
        row.rowLength = static_cast<int>(std::max<int64_t>(decoded.length, fixedWidth));
        row.fixedFailed = decoded.result != RowDecodeResult::Ended;
        break;
    }
    case RowDecoderKind::Dynamic:
        // The walker steps over the block by its header.
        DecodeDynamicRow(context, context.header, walker.Window(), walker.Position(), walker.WindowOffset(),
                         walker.Header().nHeaderLength, walker.Header().nBlockLength);
        break;
    case RowDecoderKind::ByDefinition: {
        // Rows of fixed length have no block header, whatever their first byte.
        const bool fixedLength = walker.StaticMode();
        const CDecodedRow decoded =
            DecodeRowByDefinition(context, walker.Window(), walker.Position(), walker.WindowOffset(),
                                  fixedLength ? 0 : walker.Header().nHeaderLength, walker.Header().nBlockLength,
                                  fixedLength);
        if (!fixedLength)
            break; // a packed row: the walker steps over its block by its header
        row.rowLength = static_cast<int>(decoded.length);
        // A row of fixed length that the end of the file cuts short holds only some of its
        // columns: it is lost, not saved short.
        if (decoded.result == RowDecodeResult::GivenUp && blockStart + decoded.length >= walker.FileSize()) {
            row.cutByFileEnd = true;
            break;
        }
        const int64_t stride = StaticRowStride(walker, decoded.length);
        row.rowLength = static_cast<int>(stride);
        if (stride > 0 && decoded.result == RowDecodeResult::Ended && !FirstByteMarksLive(walker, blockStart) &&
            !DeletedFixedRowHolds(walker.File(), walker.FileSize(), blockStart, stride, walker.StaticMinimumRow() - 1))
            row.damagedDeleted = true;
        break;
    }
    }
    return row;
}
