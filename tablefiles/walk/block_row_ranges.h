#pragma once
// The ranges of a table whose rows lie in dynamic blocks (see row_ranges.h). Where a row
// starts is only known by walking the block headers from the start of the file, so a
// range's reader guesses its first block: the first place after the range's start where a
// run of block headers follows one another soundly. The guess is only a guess: the walk's
// thread takes a range's rows from the place where the true walk stands, and only when the
// reader stood there too (a sound run of headers soon joins the true one, as both step by
// the same lengths).
//
// A reader reads only rows it may hold and that read as the one-thread walk reads them: a
// damaged stretch (where the walk would have to scan for the next block), a row too long
// to be held in memory, or a decoder that fails end its range there; the walk's own thread
// reads on from that place.
#include "tablefiles/datafile/row_block_walker.h"
#include "tablefiles/decode/row_decode_context.h"
#include "tablefiles/walk/row_ranges.h"

#include <QString>
#include <cstdint>
#include <memory>

struct CBlockRangeLayout
{
    CRowDecodeInputs table;
    const CRowBlockWalker *model = nullptr; // the walk's settings, at its first row
    QString dataPath;
    int64_t fixedWidth = 0;
};

// The range starts, about rangeBytes apart from where the model walker stands; false when
// the rest of the file is too short for two ranges.
bool CutBlockRanges(const CBlockRangeLayout &layout, int64_t rangeBytes, CRangeSetup &setup);

// A reader of block-row ranges, for one worker thread.
std::unique_ptr<IRangeReader> MakeBlockRangeReader(const CBlockRangeLayout &layout);
