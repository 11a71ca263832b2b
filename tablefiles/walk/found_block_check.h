#pragma once
// The check a row walk makes at a block the damage scans found, before it reads the row
// for real: bytes inside a damaged row can look like a block header, and a row read there
// would be garbage, and stepping over the length that header claims would lose the rows
// behind it.
#include "tablefiles/datafile/row_block_walker.h"

struct CRowDecodeContext;

// False when the walker's current row start was found by the scans and the row its block
// would hold cannot be read (the decoder gives it up): the caller then passes the block
// with CRowBlockWalker::PassUnreadableBlock. True for every other start, for a row that reads,
// and for one that cannot be judged on the window's bytes (it is read as usual). Leaves
// the walker, the row index and the sinks untouched.
bool FoundBlockHoldsRow(const CRowDecodeContext &context, const CRowBlockWalker &walker, RowDecoderKind kind);

// True when a row block starts at position of file (a place the table's keys point at) and
// its row reads whole there, with the packed layout of the header or, when
// layoutFromDefinition, of the definition. Reads through a window of its own, so a walk's
// window is left as it is.
bool KnownRowReads(const CRowDecodeContext &context, CRawFile &file, bool layoutFromDefinition, int64_t position);

// At position, a place the table's keys point at whose first byte opens no row block:
// the first byte taken as each row type in turn, true with the one header under which the
// row reads whole, ends at or before limit (the next known start) and is followed by a block
// (or the end of the file). False when none does, or more than one.
bool KnownRowHeader(const CRowDecodeContext &context, CRowBlockWalker &walker, int64_t position, int64_t limit,
                    CBlockHeader &header);
