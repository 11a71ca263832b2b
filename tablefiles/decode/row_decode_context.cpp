/*
 * Builds the table's decoding context once. It keeps the .MYI layout, then derives from the
 * definition in use the ENUM/SET sizes, the fixed-row slots and flag bytes (flag bits after the
 * deleted mark), and the packed-row flag bytes and layout (flag bits from bit 0).
 */
#include "tablefiles/decode/row_decode_context.h"

#include "tablefiles/decode/derived_layout.h"
#include "tablefiles/definition/table_definition.h"

#include <utility>

CRowDecodeContext::CRowDecodeContext(const CTableDefinition &previewDefinition, const CTableDefinition &savingDefinition,
                                     RowUse use, std::vector<MYICOLUMNINFO> headerEntries,
                                     const MYIBASEINFO &headerBase, int64_t dataFileSize, IRowSink *sink)
    : previewDefinition(previewDefinition), savingDefinition(savingDefinition), use(use), dataFileSize(dataFileSize),
      sink(sink)
{
    header.entries = std::move(headerEntries);
    header.base = headerBase;

    enumSetBytes = EnumSetSizes(Definition());
    DeriveColumnSlots(Definition(), 1, fixedSlots);
    fixedFlagBytes = FlagBytes(Definition(), 1);
    packedFlagBytes = FlagBytes(Definition(), 0);
    int packBytes = 0;
    derived.entries = DeriveDynamicLayout(Definition(), packBytes);
    derived.base = headerBase;
    // The derived base keeps the header's other fields but takes its own pack-flag bytes and entry
    // count.
    derived.base.packBits = static_cast<uint16_t>(packBytes);
    derived.base.fields = static_cast<uint32_t>(derived.entries.size());
    derived.fromDefinition = true;
    // The header's column slots also come from the definition, and derived shares them.
    DeriveColumnSlots(Definition(), 0, header.columnSlots);
    derived.columnSlots = header.columnSlots;
}
