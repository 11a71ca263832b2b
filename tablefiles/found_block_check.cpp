/*
 * Checks whether a block that the walker found by scanning, rather than reached in order, really
 * holds a row, by trying to decode it with the dynamic or the by-definition decoder.
 */
#include "tablefiles/found_block_check.h"

#include "tablefiles/definition_row_decoder.h"
#include "tablefiles/dynamic_row_decoder.h"

bool FoundBlockHoldsRow(const CRowBlockWalker &walker, RowDecoderKind kind, const CMyiHeaderInfo &header,
                        const CTableDefinition &previewList, const CTableDefinition &savingDefinition, int saveFlag)
{
    // Blocks not found by scan, and split blocks, are accepted without a trial decode.
    if (!walker.FoundByScan() || walker.m_header.bSplit)
        return true;
    RowDecodeResult result;
    if (kind == RowDecoderKind::Dynamic)
        result = TryDynamicRow(header.entries, header.base, walker.m_header.nBlockLength, walker.m_window, previewList,
                               savingDefinition, walker.m_llFilePosition, walker.m_llWindowOffset,
                               walker.m_header.nHeaderLength, saveFlag, walker.m_llFileSize);
    else if (kind == RowDecoderKind::ByDefinition && !walker.m_bStaticMode)
        result = TryRowByDefinition(header.base, walker.m_header.nBlockLength, walker.m_window, previewList,
                                    savingDefinition, walker.m_llFilePosition, walker.m_llWindowOffset,
                                    walker.m_header.nHeaderLength, walker.m_llFileSize, saveFlag);
    else
        return true; // rows of fixed length have no block to doubt
    // Only a GivenUp result rejects the block; every other decode result counts as a row.
    return result != RowDecodeResult::GivenUp;
}
