#pragma once
// The ranges of a table compressed by myisampack (see row_ranges.h): cut at about equal
// byte counts, each worker finds the first record of its range the way the walk's search
// does (a record that unpacks exactly, and the one after it too) and reads on from record
// to record. A guessed start that is not a true record start only costs speed: its rows are
// not where the walk stands, and the walk's own thread reads that range.
#include "tablefiles/decode/row_decode_context.h"
#include "tablefiles/walk/compressed_row_walk.h"
#include "tablefiles/walk/row_ranges.h"

#include <cstdint>
#include <memory>

struct CCompressedRangeLayout
{
    CRowDecodeInputs table; // its entries are the rows' layout, the blank flag entry included
    CCompressedTable records;
};

// The range starts from the first record to the end of the data, about rangeBytes each;
// false when the data holds too little for two ranges.
bool CutCompressedRanges(const CCompressedRangeLayout &layout, int64_t rangeBytes, CRangeSetup &setup);

// A reader of compressed ranges, for one worker thread.
std::unique_ptr<IRangeReader> MakeCompressedRangeReader(const CCompressedRangeLayout &layout);
