#pragma once
// Decodes one row of a MyISAM table with dynamic rows: the packed record that follows one
// block header of the data file (pack flags, the null-flag bytes, then every column as its
// .MYI column-layout entry stores it). Values go to the row sink.
#include "tablefiles/myi_header.h"
#include "tablefiles/row_decode_result.h"
#include "tablefiles/row_sink.h"

#include <cstdint>
#include <vector>

class CTableDefinition;
class CDataWindow;

// Parameters:
//   entries, base     the header pass's column-layout entries and base information (its
//                     packBits gives the pack-flag bytes);
//   blockLength       the row data's length from the block header;
//   window            the data-file window (it also holds the data file, for rows that do
//                     not lie wholly in the window);
//   previewList, savingDefinition, saveFlag, sink   as for DecodeFixedRow;
//   filePosition, windowOffset   the block start; on return both stand after the bytes the
//                     decoder passed (the caller takes the next block start from the
//                     header anyway);
//   headerLength      the block header's length;
//   dataFileSize      the data file's size.
//   byDefinition      the entries were derived from the definition (the header is not
//                     usable): a TEXT/BLOB (252) then shows its text whatever its length.
// Returns GivenUp when the row's bytes cannot hold its columns.
RowDecodeResult DecodeDynamicRow(const std::vector<MYICOLUMNINFO> &entries, const MYIBASEINFO &base, int blockLength,
                      CDataWindow &window, const CTableDefinition &previewList, const CTableDefinition &savingDefinition,
                      int64_t &filePosition, int64_t &windowOffset, int headerLength, int saveFlag,
                      int64_t dataFileSize, IRowSink *sink, bool byDefinition = false);

// The same walk over a packed row already put together in memory (a row whose record was
// split over several blocks, joined by the block layer). filePosition is where the row's
// first block starts (for the row index).
RowDecodeResult DecodePackedRow(const std::vector<MYICOLUMNINFO> &entries, const MYIBASEINFO &base, const unsigned char *row,
                     int64_t size, const CTableDefinition &previewList, const CTableDefinition &savingDefinition,
                     int64_t filePosition, int saveFlag, int64_t dataFileSize, IRowSink *sink,
                     bool byDefinition = false);

// A trial read of the row of a block the damage scans found, before it is taken for a
// row: walks its columns with no sink and no row index, over the bytes the window already
// holds (so trying one candidate after another costs no file reads). GivenUp when the
// block cannot hold a row; Undecided when the row runs past the window's valid bytes
// before a field gives it away.
RowDecodeResult TryDynamicRow(const std::vector<MYICOLUMNINFO> &entries, const MYIBASEINFO &base, int blockLength,
                              const CDataWindow &window, const CTableDefinition &previewList,
                              const CTableDefinition &savingDefinition, int64_t filePosition, int64_t windowOffset,
                              int headerLength, int saveFlag, int64_t dataFileSize);
