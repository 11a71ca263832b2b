#pragma once
// Hands one stored column value of a row with variable-length parts to the row frame: the
// dynamic-row decoder and the decoder by definition have found the value's bytes; this says
// what text they make and how they are saved. Every byte of a stored value is saved; only
// the preview cell may be shortened (first zero byte, size text of a long BLOB).
#include "tablefiles/decode/row_frame.h"
#include "tablefiles/decode/row_layout.h"
#include "tablefiles/definition/table_definition.h"

#include <cstdint>

enum class BlobPreview {
    SizeTextAbove255, // MEDIUMBLOB, LONGBLOB (and BLOB in dynamic rows): size text above 255 bytes
    AlwaysText,       // the preview shows the bytes whatever their number
};

// The kind of a stored string or BLOB value of column: AsciiText where an ASCII value reads
// the same in any session character set, otherwise the kind given.
CellKind StringKind(const COLUMNINFO &column, CellKind otherwise);

// Outputs the column from its stored bytes p[0 .. size) (for CHAR and the scalar types the
// whole field; for VARCHAR, BLOB and TEXT the data bytes after the length). packedChar: a
// CHAR whose stored bytes are the packed ones (an empty value then shows empty, not
// "null"). Returns false when the walk must end here (an ENUM index beyond the table's
// values: the row end follows).
// slot: the column's null/BIT/value-list slot (BIT columns need it; ENUM/SET take their list
// from it, otherwise from the frame's walk).
bool OutputStoredValue(CRowFrame &frame, const COLUMNINFO &column, const unsigned char *p, int64_t size,
                       bool packedChar, BlobPreview blobPreview, const CColumnSlot *slot = nullptr);

// Outputs a long value that stays in the data file: bytes [at, at + size) of source, read
// and handed on in chunks of kLongValueChunk. Between chunks the preview's Stop is checked;
// false when it came (the row is then to be abandoned). A sink that shows only the size
// text gets no bytes read at all.
class CLongRowSource;
bool OutputLongStoredValue(CRowFrame &frame, const COLUMNINFO &column, CLongRowSource &source, int64_t at,
                           int64_t size);

// The value of a column whose packed field stores nothing (skip-zero or empty BLOB with its
// pack flag set): the value it stands for, rendered from zero bytes.
bool OutputZeroValue(CRowFrame &frame, const COLUMNINFO &column, int64_t width, const CColumnSlot *slot = nullptr);

// A BIT column: its leftover bits from the frame's flag bytes above the field's bytes.
// Saved as the value's big-endian bytes (what LOAD DATA and a quoted INSERT value store into
// a BIT column); shown as the number.
void OutputBitValue(CRowFrame &frame, const COLUMNINFO &column, const CColumnSlot &slot, const unsigned char *field,
                    int64_t size);

// A fixed-binary column (INET6, UUID, INET4) from its stored bytes p[0 .. size) (the field's
// width; missing bytes read as zero): saved as the bytes a binary string of the type loads
// as, shown as the server's text of the value.
void OutputFixedBinaryValue(CRowFrame &frame, const COLUMNINFO &column, const unsigned char *p, int64_t size);

// A column whose type code this program does not know: its stored bytes, unchanged, for
// the LONGBLOB column it is recreated as.
void OutputRawValue(CRowFrame &frame, const unsigned char *p, int64_t size);

// True for the type codes the decoders render (every other code is unknown). Asked for
// every value, so it is inline.
inline bool IsKnownType(int type)
{
    return (type >= MYSQL_TYPE_DECIMAL && type <= MYSQL_TYPE_TIME2 && type != 6) ||
           (type >= MYSQL_TYPE_JSON && type <= MYSQL_TYPE_GEOMETRY);
}
