#pragma once
// Decoding the row at the walker's current block, the same way for the preview and for a
// save: split records are joined first, fixed rows are brought into the window whole (a
// deleted one is passed over by its width), and each kind of row goes to its decoder.
#include "tablefiles/datafile/row_block_walker.h"

#include <cstdint>

struct CRowDecodeContext;

struct CWalkedRow
{
    // How the walker moves on: a joined split record moves on as a dynamic block.
    RowDecoderKind kind = RowDecoderKind::Dynamic;
    // The bytes the row takes, which the walker steps over: a fixed row's width, or the
    // stride of a row of fixed length read by the definition alone (0 when the decoder set
    // none). A row in a block is stepped over by its header.
    int rowLength = 0;
    // The fixed-row decoder gave up on the table: the walk ends.
    bool fixedFailed = false;
    // A fixed row the end of the data file cuts short: it holds only some of its columns,
    // so it is lost rather than saved with values it does not have.
    bool cutByFileEnd = false;
    // A record split over several blocks whose later parts cannot be followed: a server that
    // died while it grew or wrote the row left a link to a part it never wrote (often past
    // the end of the file). The row is lost, and the walk must say so.
    bool splitPartsMissing = false;
    // A fixed row whose deleted mark is clear but whose link does not hold (see
    // DeletedFixedRowHolds): damage that looks like a deleted row, passed over as a skipped
    // stretch of rowLength bytes.
    bool damagedDeleted = false;
};

// Decodes the row starting at blockStart (the walker's current position), leaving the
// walker where it stands (Advance moves it). Exceptions of the decoders pass through: the
// caller decides what a lost row means for its output. fixedWidth is the width of a fixed
// row (the sum of the header's entry widths).
CWalkedRow DecodeWalkedRow(const CRowDecodeContext &context, CRowBlockWalker &walker, RowDecoderKind kind,
                           int64_t blockStart, int64_t fixedWidth);
