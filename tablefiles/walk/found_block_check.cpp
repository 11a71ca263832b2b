/*
 * Checks whether a row really reads whole at a block start the walk did not reach by following
 * blocks: one the damage scans found, or one the table's keys point at. FoundBlockHoldsRow judges
 * the walker's current block on the walker's own window. KnownRowReads and KnownRowHeader open a
 * separate CDataWindow through WindowAt, so the walk's window and position stay as they are. Both
 * go through RowReadsWhole, which needs the block to fit in the file and the dynamic decoder to
 * end the row.
 */
#include "tablefiles/walk/found_block_check.h"

#include "tablefiles/decode/dynamic_row_decoder.h"
#include "tablefiles/decode/row_decode_context.h"

bool FoundBlockHoldsRow(const CRowDecodeContext &context, const CRowBlockWalker &walker, RowDecoderKind kind)
{
    // Starts the walk reached by stepping from block to block, and split blocks, are not doubted.
    if (!walker.FoundByScan() || walker.m_header.bSplit)
        return true;
    // Rows of fixed length have no block to doubt.
    if (kind == RowDecoderKind::Fixed || (kind == RowDecoderKind::ByDefinition && walker.m_bStaticMode))
        return true;
    return TryDynamicRow(context, context.PackedLayout(kind == RowDecoderKind::ByDefinition), walker.m_window, walker.m_llFilePosition, walker.m_llWindowOffset,
                         walker.m_header.nHeaderLength, walker.m_header.nBlockLength)
               .result != RowDecodeResult::GivenUp;
}

namespace {

// A window of its own over file from position, for a trial read that leaves a walk's
// window as it is. False when no block fits there.
bool WindowAt(CRawFile &file, int64_t size, int64_t position, CDataWindow &window)
{
    // Refuses negative or misaligned positions, and any closer to the file's end than the smallest
    // block.
    if (position < 0 || position % kBlockAlignment != 0 || size - position < kMinimumBlockLength)
        return false;
    window.Allocate(&file, size);
    window.Refill(position);
    return window.valid() > 0;
}

bool RowReadsWhole(const CRowDecodeContext &context, bool layoutFromDefinition, const CDataWindow &window,
                   int64_t position, const CBlockHeader &header)
{
    return RowBlockFitsAt(header, position, context.dataFileSize) &&
           TryDynamicRow(context, context.PackedLayout(layoutFromDefinition), window, position, 0,
                         header.nHeaderLength, header.nBlockLength)
                   .result == RowDecodeResult::Ended;
}

} // namespace

bool KnownRowReads(const CRowDecodeContext &context, CRawFile &file, bool layoutFromDefinition, int64_t position)
{
    CDataWindow window;
    return WindowAt(file, context.dataFileSize, position, window) &&
           RowReadsWhole(context, layoutFromDefinition, window, position, ReadBlockHeader(window, 0, false));
}

bool KnownRowHeader(const CRowDecodeContext &context, CRowBlockWalker &walker, int64_t position, int64_t limit,
                    CBlockHeader &header)
{
    CDataWindow window;
    if (!WindowAt(walker.m_file, context.dataFileSize, position, window))
        return false;
    int found = 0;
    // The first byte of this private window is overwritten with each row type from 1 to 4 in turn.
    // The file and the walker's window are not touched.
    for (unsigned char type = 1; type <= 4; ++type) {
        window.data()[0] = type;
        const CBlockHeader candidate = ReadBlockHeader(window, 0, false);
        // The candidate must end at or before limit and be followed by a block start.
        const int64_t end = position + candidate.nHeaderLength + candidate.nBlockLength + candidate.nTailLength;
        if (end > limit || !walker.BlockStartsAt(end) ||
            !RowReadsWhole(context, !walker.m_bHeaderUsable, window, position, candidate))
            continue;
        header = candidate;
        ++found;
    }
    // Two types that both read count as a failure, just as none does. header still holds the last
    // type that passed, so the caller must ignore it when this returns false.
    return found == 1;
}
