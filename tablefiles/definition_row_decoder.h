#pragma once
// Decodes one row when the table's .MYI header cannot be trusted, so no column-layout
// entries are available: the layout comes from the .frm column list alone, with every
// column's storage size built in. Works for rows of fixed length (static mode) and for the
// packed rows of dynamic blocks.
#include "tablefiles/myi_header.h"
#include "tablefiles/row_decode_result.h"
#include "tablefiles/row_sink.h"
#include "tablefiles/table_definition.h"

#include <cstdint>
#include <vector>

class CDataWindow;

// Parameters as for DecodeDynamicRow, plus staticMode (rows of fixed length). The decoder
// moves filePosition and windowOffset past the bytes it read: in static mode that is the
// next row start. Returns GivenUp when a packed row's bytes cannot hold its columns.
RowDecodeResult DecodeRowByDefinition(const MYIBASEINFO &base, int blockLength, CDataWindow &window,
                           const CTableDefinition &previewList, const CTableDefinition &savingDefinition,
                           int64_t &filePosition, int64_t &windowOffset, int headerLength, bool staticMode,
                           int64_t dataFileSize, int saveFlag, IRowSink *sink);

// The trial read of TryDynamicRow for a packed row read with the layout derived from the
// definition.
RowDecodeResult TryRowByDefinition(const MYIBASEINFO &base, int blockLength, const CDataWindow &window,
                                   const CTableDefinition &previewList, const CTableDefinition &savingDefinition,
                                   int64_t filePosition, int64_t windowOffset, int headerLength, int64_t dataFileSize,
                                   int saveFlag);

// A packed row already put together in memory (a record split over several blocks), read
// with the layout derived from the definition.
void DecodePackedRowByDefinition(const MYIBASEINFO &base, const unsigned char *row, int64_t size,
                                 const CTableDefinition &previewList, const CTableDefinition &savingDefinition,
                                 int64_t filePosition, int64_t dataFileSize, int saveFlag, IRowSink *sink);

// The built-in storage size of a column in a row of fixed length (0 for the variable-length
// types, whose size depends on their stored length, and for unknown codes).
int DefinitionFieldSize(const COLUMNINFO &column, int enumSetBytes);

// The column-layout entries a MyISAM server gives a table with dynamic rows, derived from
// the definition (entry 0 the null-flag bytes when there are nullable columns), and the
// number of pack-flag bytes they need.
std::vector<MYICOLUMNINFO> DeriveDynamicLayout(const CTableDefinition &definition, int &packBytes);
