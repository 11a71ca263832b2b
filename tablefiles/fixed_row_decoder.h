#pragma once
// Decodes one row of a MyISAM table whose rows have a fixed length (the static format):
// the null-flag bytes, then one field per .MYI column-layout entry, each exactly as wide as
// its entry says. Values go to the row sink.
#include "tablefiles/row_decode_context.h"

#include <cstdint>

// Decodes the row that starts at windowOffset of window (windowValid valid bytes; no byte at
// or past them is read) with the context's header layout: base.fields and the number of
// entries bound the walk. filePosition is the row's start in the data file (only tested for
// 0: the row index).
// The result's length is the sum of the widths of the entries walked; the decoder moves no
// position, the caller steps over the row by that length. NotStarted when the preview's
// entry test failed; GivenUp when an entry after the first has width 0 (no real layout has
// one: the caller ends the run).
CDecodedRow DecodeFixedRow(const CRowDecodeContext &context, const unsigned char *window, int64_t windowValid,
                           int64_t windowOffset, int64_t filePosition);
