#pragma once
// The one form in which MyISAM packs each field of a record. Packing is a function of the
// values: a field the packing would have left out (a number of zeros, an empty BLOB), or
// shortened (a CHAR with end spaces), is never stored in full, a length never takes more
// bytes than it needs or says more than the column holds. Bytes that read as fields but in
// another form were not written by the server: damaged bytes, or a guess inside other
// data. (MyISAM's own repair drops such a record as a "wrong packed record".)
#include <cstdint>

// A number whose zero value the packing leaves out (its pack flag set), stored in full: its
// bytes are not all zero.
bool StoredZeroPackedFieldInForm(const unsigned char *bytes, int64_t width);

// A BLOB or TEXT stored with its length: an empty value is marked by its pack flag instead.
inline bool StoredBlobLengthInForm(int64_t length) { return length > 0; }

// A VARCHAR of width bytes (its length bytes included): no longer than the column holds,
// and, for a column of two length bytes, a length below 255 in one byte.
bool VarcharFieldInForm(int64_t width, int64_t length, int lengthBytes);

// A CHAR whose end (or, leading, start) spaces the packing leaves out, as stored: flag set,
// lengthBytes and kept the bytes kept, or, flag clear, kept the whole width. The value
// is packed exactly when that saves bytes, to its length without those spaces.
bool SpacePackedFieldInForm(bool leading, int64_t width, bool packFlag, int lengthBytes, const unsigned char *kept,
                            int64_t keptLength);
