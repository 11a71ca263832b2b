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
    if (walker.m_header.llRowLength > kLongRowBytes) {
        std::vector<CRowPiece> pieces;
        if (!walker.SplitRowPieces(pieces))
            return false;
        CLongRowSource source(walker.m_file, std::move(pieces));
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

// Where a decoder that reads through the window left off becomes the walker's position.
void MovePast(CRowBlockWalker &walker, const CDecodedRow &decoded)
{
    walker.m_llFilePosition += decoded.length;
    walker.m_llWindowOffset = walker.m_llFilePosition - walker.m_window.start();
}

// A fixed row read by the definition alone covers its columns; the next row starts after the
// bytes MyISAM adds to narrow rows and the checksum byte. A row that covered nothing is left
// as it is, so the walk still sees that it cannot move on.
void PadStaticRow(CRowBlockWalker &walker, int64_t blockStart)
{
    const int64_t width = walker.m_llFilePosition - blockStart;
    if (width <= 0)
        return;
    const int64_t stride = std::max<int64_t>(width, walker.m_nStaticMinimumRow) + walker.m_nStaticChecksumBytes;
    walker.m_llFilePosition = blockStart + stride;
    walker.m_llWindowOffset = walker.m_llFilePosition - walker.m_window.start();
}

// Bit 0 of a fixed row's first byte: set for a live row, clear for a deleted one.
bool FirstByteMarksLive(const CRowBlockWalker &walker, int64_t rowStart)
{
    const int64_t offset = rowStart - walker.m_window.start();
    if (offset >= 0 && offset < walker.m_window.valid())
        return (walker.m_window.ByteAt(offset) & 1) != 0;
    unsigned char first = 1;
    walker.m_file.ReadAt(rowStart, &first, 1);
    return (first & 1) != 0;
}

} // namespace

CWalkedRow DecodeWalkedRow(const CRowDecodeContext &context, CRowBlockWalker &walker, RowDecoderKind kind,
                           int64_t blockStart, int64_t fixedWidth)
{
    CWalkedRow row;
    row.kind = kind;
    if (walker.m_header.bSplit) {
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
            row.damagedDeleted = !DeletedFixedRowHolds(walker.m_file, walker.m_llFileSize, blockStart, fixedWidth,
                                                       walker.m_nStaticMinimumRow - 1);
            break;
        }
        if (fixedWidth > 0 && blockStart + fixedWidth > walker.m_llFileSize) {
            row.rowLength = static_cast<int>(fixedWidth);
            row.cutByFileEnd = true;
            break;
        }
        const CDecodedRow decoded = DecodeFixedRow(context, walker.m_window.data(), walker.m_window.valid(),
                                                   walker.m_llWindowOffset, walker.m_llFilePosition);
        // The row's columns are followed by what makes up its stride (see FixedRowStride).
        row.rowLength = static_cast<int>(std::max<int64_t>(decoded.length, fixedWidth));
        row.fixedFailed = decoded.result != RowDecodeResult::Ended;
        break;
    }
    case RowDecoderKind::Dynamic:
        MovePast(walker, DecodeDynamicRow(context, context.header, walker.m_window, walker.m_llFilePosition,
                                      walker.m_llWindowOffset, walker.m_header.nHeaderLength,
                                      walker.m_header.nBlockLength));
        break;
    case RowDecoderKind::ByDefinition:
        // Rows of fixed length have no block header, whatever their first byte.
    {
        const CDecodedRow decoded =
            DecodeRowByDefinition(context, walker.m_window, walker.m_llFilePosition, walker.m_llWindowOffset,
                                  walker.m_bStaticMode ? 0 : walker.m_header.nHeaderLength,
                                  walker.m_header.nBlockLength, walker.m_bStaticMode);
        MovePast(walker, decoded);
        if (walker.m_bStaticMode) {
            // A row of fixed length that the end of the file cuts short holds only some of
            // its columns: it is lost, not saved short.
            if (decoded.result == RowDecodeResult::GivenUp && walker.m_llFilePosition >= walker.m_llFileSize) {
                row.cutByFileEnd = true;
                break;
            }
            PadStaticRow(walker, blockStart);
            const int64_t stride = walker.m_llFilePosition - blockStart;
            if (stride > 0 && decoded.result == RowDecodeResult::Ended && !FirstByteMarksLive(walker, blockStart) &&
                !DeletedFixedRowHolds(walker.m_file, walker.m_llFileSize, blockStart, stride,
                                      walker.m_nStaticMinimumRow - 1)) {
                row.damagedDeleted = true;
                row.rowLength = static_cast<int>(stride);
            }
        }
        break;
    }
    }
    return row;
}
