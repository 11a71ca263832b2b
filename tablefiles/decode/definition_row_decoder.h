#pragma once
// Decodes one row when the table's .MYI header cannot be trusted, so no column-layout
// entries are available: the layout comes from the .frm column list alone, with every
// column's storage size built in. Works for rows of fixed length (static mode) and for the
// packed rows of dynamic blocks.
#include "tablefiles/datafile/myi_header.h"
#include "tablefiles/decode/row_decode_context.h"
#include "tablefiles/definition/table_definition.h"

#include <cstdint>
#include <vector>

class CDataWindow;

// The row at filePosition (windowOffset in window), read with the context's definition. In
// static mode (rows of fixed length, no block header) every column is at its built-in size;
// otherwise the row is the packed row of a block (headerLength, blockLength from its header)
// read with the context's derived layout. The result's length runs from filePosition to the
// last byte read: in static mode that is the next row start. GivenUp when a packed row's
// bytes cannot hold its columns.
CDecodedRow DecodeRowByDefinition(const CRowDecodeContext &context, CDataWindow &window, int64_t filePosition,
                                  int64_t windowOffset, int headerLength, int blockLength, bool staticMode);

// Bytes of the ENUM and SET columns, in column order, from the value lists of the chain:
// an ENUM of up to 255 values takes one byte, more take two; a SET takes one byte per eight
// members (five to eight bytes: eight). Columns past the chain take one byte.
std::vector<int> EnumSetSizes(const CTableDefinition &definition);

// The built-in storage size of a column in a row of fixed length (0 for the variable-length
// types, whose size depends on their stored length, and for unknown codes).
int DefinitionFieldSize(const COLUMNINFO &column, int enumSetBytes);

// The column-layout entries a MyISAM server gives a table with dynamic rows, derived from
// the definition (entry 0 the null-flag bytes when there are nullable columns), and the
// number of pack-flag bytes they need.
std::vector<MYICOLUMNINFO> DeriveDynamicLayout(const CTableDefinition &definition, int &packBytes);
