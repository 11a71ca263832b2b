#include "tablefiles/walked_row_decoder.h"

#include "tablefiles/definition_row_decoder.h"
#include "tablefiles/dynamic_row_decoder.h"
#include "tablefiles/fixed_row_decoder.h"
#include "tablefiles/myi_header.h"
#include "tablefiles/table_definition.h"

#include <string>

CWalkedRow DecodeWalkedRow(CRowBlockWalker &walker, RowDecoderKind kind, int64_t blockStart,
                           const CMyiHeaderInfo &header, int64_t fixedWidth, const CTableDefinition &previewList,
                           const CTableDefinition &definition, int saveFlag, IRowSink *sink)
{
    CWalkedRow row;
    row.kind = kind;
    if (walker.m_header.bSplit) {
        // A record split over several blocks: its parts are joined and decoded as one row; a
        // broken chain leaves the row out. The next row starts after this first block, as
        // after any block.
        std::string record;
        if (walker.AssembleSplitRow(record)) {
            const auto *bytes = reinterpret_cast<const unsigned char *>(record.data());
            const auto size = static_cast<int64_t>(record.size());
            if (kind == RowDecoderKind::Dynamic)
                DecodePackedRow(header.entries, header.base, bytes, size, previewList, definition, blockStart,
                                saveFlag, walker.m_llFileSize, sink);
            else
                DecodePackedRowByDefinition(header.base, bytes, size, previewList, definition, blockStart,
                                            walker.m_llFileSize, saveFlag, sink);
        }
        row.kind = RowDecoderKind::Dynamic;
        return row;
    }
    switch (kind) {
    case RowDecoderKind::Fixed: {
        // A fixed row is read from the window alone: the whole row is brought into it
        // first. A deleted row is passed over by its width.
        if (walker.PrepareFixedRow(fixedWidth)) {
            row.rowLength = static_cast<int>(fixedWidth);
            break;
        }
        unsigned char *window = walker.m_window.data();
        row.fixedFailed = DecodeFixedRow(header.entries, header.base, window, walker.m_window.valid(), previewList,
                                         definition, row.rowLength, walker.m_llFilePosition, walker.m_llWindowOffset,
                                         &walker.m_file, saveFlag, sink) == 1;
        break;
    }
    case RowDecoderKind::Dynamic:
        DecodeDynamicRow(header.entries, header.base, walker.m_header.nBlockLength, walker.m_window, previewList,
                         definition, walker.m_llFilePosition, walker.m_llWindowOffset, walker.m_header.nHeaderLength,
                         saveFlag, walker.m_llFileSize, sink);
        break;
    case RowDecoderKind::ByDefinition:
        // Rows of fixed length have no block header, whatever their first byte.
        DecodeRowByDefinition(header.base, walker.m_header.nBlockLength, walker.m_window, previewList, definition,
                              walker.m_llFilePosition, walker.m_llWindowOffset,
                              walker.m_bStaticMode ? 0 : walker.m_header.nHeaderLength, walker.m_bStaticMode,
                              walker.m_llFileSize, saveFlag, sink);
        break;
    }
    return row;
}
