#pragma once
// What every row decoder needs to know about the table it reads, set up once per table by
// the walk (or a test) and handed to each decoder call: the column-layout entries, the
// definitions, who the rows are for, the data file's size and the sink. What changes from
// row to row (where the row starts, its block header) goes with each call; what a decoder
// made of a row comes back as one CDecodedRow.
#include "tablefiles/datafile/myi_header.h"
#include "tablefiles/decode/row_decode_result.h"
#include "tablefiles/decode/row_layout.h"

#include <cstdint>
#include <vector>

class CTableDefinition;
class IRowSink;

// Who the rows are decoded for: the preview reads with its own definition and stops when
// g_bRetrieving is cleared; saving reads with the saving definition and runs to the end.
enum class RowUse { Preview = 0, Save = 1 };

// What a table's decoding context is made from, for code that makes one per thread.
struct CRowDecodeInputs
{
    const CTableDefinition *previewDefinition = nullptr;
    const CTableDefinition *definition = nullptr;
    const std::vector<MYICOLUMNINFO> *entries = nullptr;
    const MYIBASEINFO *base = nullptr;
    int64_t dataFileSize = 0;
    RowUse use = RowUse::Save;
    bool rowChecksum = false; // CHECKSUM=1 (see CColumnLayout::checksumByte)
    bool checksumSkipsNulls = true; // (see CColumnLayout::checksumSkipsNulls)
    bool checksumUnchecked = false; // (see CColumnLayout::checksumChecked)
};

// The column-layout entries a row is read with and the base information that goes with
// them (its fields bound the entries walked; its packBits gives a packed row's pack-flag
// bytes).
struct CColumnLayout
{
    std::vector<MYICOLUMNINFO> entries;
    MYIBASEINFO base;
    // The entries were derived from the definition because the .MYI could not be used: a
    // TEXT/BLOB (252) then shows its text whatever its length.
    bool fromDefinition = false;
    // The table keeps a checksum (CHECKSUM=1): every packed record ends in its checksum byte.
    bool checksumByte = false;
    // The checksum byte is checked against the columns (see row_checksum.h); when clear the
    // byte is only passed over (a table whose checksum is of another kind).
    bool checksumChecked = false;
    // The checksum leaves NULL columns out (as the .MYI's options say; without one, as the
    // servers of today do).
    bool checksumSkipsNulls = true;
    // Where each column's null bit, BIT bits and value list lie in a packed row (the flag
    // bits start at bit 0): the same for every row of the table.
    std::vector<CColumnSlot> columnSlots;
};

struct CRowDecodeContext
{
    // header: the .MYI's layout (entry 0 the null-flag bytes); the layout a MyISAM server
    // derives for packed rows of the definition in use is made here too, so the decoder by
    // definition does not derive it per row.
    CRowDecodeContext(const CTableDefinition &previewDefinition, const CTableDefinition &savingDefinition, RowUse use,
                      std::vector<MYICOLUMNINFO> headerEntries, const MYIBASEINFO &headerBase, int64_t dataFileSize,
                      IRowSink *sink);
    CRowDecodeContext(const CRowDecodeInputs &inputs, IRowSink *sink)
        : CRowDecodeContext(*inputs.previewDefinition, *inputs.definition, inputs.use, *inputs.entries, *inputs.base,
                            inputs.dataFileSize, sink)
    {
        SetRowChecksum(inputs.rowChecksum, inputs.checksumSkipsNulls);
        if (inputs.checksumUnchecked)
            LeaveChecksumUnchecked();
    }
    // A table made with CHECKSUM=1 ends every packed record with a checksum byte, which the
    // decoder checks (see row_checksum.h).
    void SetRowChecksum(bool on, bool skipsNulls = true)
    {
        header.checksumByte = derived.checksumByte = on;
        header.checksumChecked = derived.checksumChecked = on;
        header.checksumSkipsNulls = derived.checksumSkipsNulls = skipsNulls;
    }
    // The checksum byte is passed over without being checked.
    void LeaveChecksumUnchecked() { header.checksumChecked = derived.checksumChecked = false; }

    // The definition the rows are read with: the preview's, or the saving definition.
    const CTableDefinition &Definition() const { return use == RowUse::Preview ? previewDefinition : savingDefinition; }
    bool IsPreview() const { return use == RowUse::Preview; }
    // The layout a packed row is read with: the .MYI's, or the derived one for a row read
    // by the definition.
    const CColumnLayout &PackedLayout(bool byDefinition) const { return byDefinition ? derived : header; }

    const CTableDefinition &previewDefinition;
    const CTableDefinition &savingDefinition;
    RowUse use;
    CColumnLayout header;  // from the table's .MYI
    CColumnLayout derived; // from the definition, for packed rows when the .MYI cannot be used
    // Bytes of each ENUM and SET column of the definition in use, in column order (from its
    // value list), for rows read by the definition alone.
    std::vector<int> enumSetBytes;
    // Where each column's null bit, BIT bits and value list lie in a fixed row (the flag bits
    // start after the deleted mark), and the flag bytes the definition implies: the same for
    // every row of the table.
    std::vector<CColumnSlot> fixedSlots;
    int fixedFlagBytes = 0;
    // The flag bytes of the same definition in a packed row (its flag bits start at bit 0).
    int packedFlagBytes = 0;
    int64_t dataFileSize;  // bounds every length a row claims
    IRowSink *sink;        // null: rows go nowhere
};

// What a decoder made of one row.
struct CDecodedRow
{
    RowDecodeResult result = RowDecodeResult::NotStarted;
    // Bytes from the row's start that the decoder passed: for a row of fixed length the
    // widths of the entries walked; for a packed row its block header and the row bytes
    // read; 0 when the row was not started.
    int64_t length = 0;
};
