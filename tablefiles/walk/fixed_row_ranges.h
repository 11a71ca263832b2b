#pragma once
// The ranges of a table whose rows all have one width (see row_ranges.h): cut at whole
// rows, each read from the file in one piece and decoded by the fixed-row decoder. A row
// the decoder reports with another width, or gives up the table for, ends its range: the
// walk's own thread reads on from there.
#include "tablefiles/decode/row_decode_context.h"
#include "tablefiles/walk/row_ranges.h"

#include <cstdint>
#include <memory>

class CRawFile;

struct CFixedRangeLayout
{
    CRowDecodeInputs table;
    const CRawFile *file = nullptr;
    int64_t width = 0; // every row's stride (its columns and what MyISAM adds after them)
    int pointerBytes = 0; // a deleted row's link (see DeletedFixedRowHolds)
};

// The range starts and the end of the last range for rows of layout.width from position
// 0, about rangeBytes each; false when the file holds too few rows for two ranges.
bool CutFixedRanges(const CFixedRangeLayout &layout, int64_t rangeBytes, CRangeSetup &setup);

// A reader of fixed-row ranges, for one worker thread.
std::unique_ptr<IRangeReader> MakeFixedRangeReader(const CFixedRangeLayout &layout);
