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
