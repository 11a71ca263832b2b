#pragma once
// Decodes one row of a MyISAM table with dynamic rows: the packed record that follows one
// block header of the data file (pack flags, the null-flag bytes, then every column as its
// .MYI column-layout entry stores it). Values go to the row sink.
#include "tablefiles/decode/row_decode_context.h"

#include <cstdint>

class CDataWindow;
class CLongRowSource;

// Every decoder here reads the row with layout: the context's header layout, or its derived
// one when the .MYI cannot be used (CColumnLayout::fromDefinition).

// The packed row of the block at filePosition (windowOffset in window; the window also holds
// the data file, for rows that do not lie wholly in it): headerLength is the block header's
// length, blockLength the row data's length from it. The result's length runs from the block
// start to the last byte the decoder passed (the caller takes the next block start from the
// header anyway). GivenUp when the row's bytes cannot hold its columns.
CDecodedRow DecodeDynamicRow(const CRowDecodeContext &context, const CColumnLayout &layout, CDataWindow &window,
                             int64_t filePosition, int64_t windowOffset, int headerLength, int blockLength);

// The same walk over a packed row already put together in memory (a row whose record was
// split over several blocks, joined by the block layer). filePosition is where the row's
// first block starts (for the row index).
CDecodedRow DecodePackedRow(const CRowDecodeContext &context, const CColumnLayout &layout, const unsigned char *row,
                            int64_t size, int64_t filePosition);

// The same walk over a row too long to be read whole (a record split over several blocks
// whose length is above kLongRowBytes): its bytes are read from source as the walk goes,
// and a long value is handed to the sink in chunks.
CDecodedRow DecodeLongPackedRow(const CRowDecodeContext &context, const CColumnLayout &layout, CLongRowSource &source,
                                int64_t filePosition);

// A trial read of the row of a block the damage scans found, before it is taken for a
// row: walks its columns with no sink and no row index, over the bytes the window already
// holds (so trying one candidate after another costs no file reads). GivenUp when the
// block cannot hold a row; Undecided when the row runs past the window's valid bytes
// before a field gives it away.
CDecodedRow TryDynamicRow(const CRowDecodeContext &context, const CColumnLayout &layout, const CDataWindow &window,
                          int64_t filePosition, int64_t windowOffset, int headerLength, int blockLength);
