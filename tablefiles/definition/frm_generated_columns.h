#pragma once
// Which columns of a table are generated (virtual or stored), and their expressions; in
// MariaDB 10.2+ files also the expression defaults and the CHECK constraints kept beside them.
//
// The .frm keeps the expressions in a section of their own after the names, value lists
// and comments (its length at form information + 286). Three forms exist:
// - MariaDB 10.2 on (.frm version 11 and up): a 16-byte head, then per expression its kind
//   (0 virtual, 1 stored, 2 an expression default, 3 a column's CHECK, 4 a table's CHECK),
//   the 0-based field number (0xFFFF for a table's CHECK), the text's length, the length of
//   a name (the column's, or the constraint's), the name, and the text. The field records keep the real types.
// - MySQL 5.7: the records of generated fields carry 0x80 in their byte 10; per such field,
//   in column order, 1, the text's length (2 bytes), 1 for stored, and the text.
// - MariaDB 5.2 to 10.1: the record's type is 245 and its byte 12 the entry's length; per
//   such field, in column order, 1 or 2 (2: a value-list number follows), the real type,
//   1 for stored, [the value-list number], and the text.
// The server places a virtual column after the stored ones in its record, so the row of
// the data file holds the stored columns in column order and no byte of a virtual one.
#include <QString>
#include <cstdint>

class CTableDefinition;

// Marks the generated columns of definition (already read from the .frm at frmPath) and
// takes their expressions; a MariaDB 5.2-10.1 virtual column gets its real type. A file
// whose counts disagree with the definition leaves it as it is.
void ReadGeneratedColumns(const QString &frmPath, CTableDefinition &definition);
// The same from the file's bytes.
void ReadGeneratedColumns(const unsigned char *bytes, int64_t size, CTableDefinition &definition);
