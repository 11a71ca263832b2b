#pragma once
// Decodes one row when the table's .MYI header cannot be trusted, so no column-layout
// entries are available: the layout comes from the .frm column list alone, with every
// column's storage size built in. Works for rows of fixed length (static mode) and for the
// packed rows of dynamic blocks.
#include "tablefiles/datafile/myi_header.h"
#include "tablefiles/decode/derived_layout.h"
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
