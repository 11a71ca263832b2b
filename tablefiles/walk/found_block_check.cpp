#include "tablefiles/walk/found_block_check.h"

#include "tablefiles/decode/dynamic_row_decoder.h"
#include "tablefiles/decode/row_decode_context.h"

bool FoundBlockHoldsRow(const CRowDecodeContext &context, const CRowBlockWalker &walker, RowDecoderKind kind)
{
    if (!walker.FoundByScan() || walker.m_header.bSplit)
        return true;
    // Rows of fixed length have no block to doubt.
    if (kind == RowDecoderKind::Fixed || (kind == RowDecoderKind::ByDefinition && walker.m_bStaticMode))
        return true;
    return TryDynamicRow(context, context.PackedLayout(kind == RowDecoderKind::ByDefinition), walker.m_window, walker.m_llFilePosition, walker.m_llWindowOffset,
                         walker.m_header.nHeaderLength, walker.m_header.nBlockLength)
               .result != RowDecodeResult::GivenUp;
}

bool KnownRowReads(const CRowDecodeContext &context, CRawFile &file, bool layoutFromDefinition, int64_t position)
{
    const int64_t size = context.dataFileSize;
    if (position < 0 || position % kBlockAlignment != 0 || size - position < kMinimumBlockLength)
        return false;
    CDataWindow window;
    window.Allocate(&file, size);
    window.Refill(position);
    const CBlockHeader header = ReadBlockHeader(window, 0, false);
    if (!RowBlockFitsAt(header, position, size))
        return false;
    return TryDynamicRow(context, context.PackedLayout(layoutFromDefinition), window, position, 0,
                         header.nHeaderLength, header.nBlockLength)
               .result == RowDecodeResult::Ended;
}
