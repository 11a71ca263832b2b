#pragma once
// Decodes one row of a MyISAM table whose rows have a fixed length (the static format):
// the null-flag bytes, then one field per .MYI column-layout entry, each exactly as wide as
// its entry says. Values go to the row sink.
#include "tablefiles/decode/row_decode_context.h"

#include <cstdint>
#include <string_view>
#include <vector>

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

// A row of the same layout held whole in memory: a record of a table compressed by
// myisampack, unpacked. Its flag bits lie as the table's rows lay before it was compressed
// (packedFlags: from bit 0, as in packed rows; otherwise after the deleted mark). A BLOB
// field's bytes are its length and a pointer; blobs[e] holds the value of entry e's BLOB
// (a null data pointer for the other entries).
struct CRowImage
{
    const unsigned char *row = nullptr;
    int64_t length = 0;
    bool packedFlags = false;
    std::vector<std::string_view> blobs;
};

CDecodedRow DecodeRowImage(const CRowDecodeContext &context, const CRowImage &image, int64_t filePosition);
