#pragma once
// What a .frm keeps of each column beyond its type, and of the table beyond its columns:
// - the field record's byte 10 (auto-increment, DEFAULT/ON UPDATE CURRENT_TIMESTAMP),
//   bytes 5-7 (the field's place in a record, 1-based), the pack flag's "no default" and
//   "nullable" bits, and bytes 15-16 (the length of the field's comment);
// - the default record (after the key section; header bytes 6, 14 and 16 place it, or
//   bytes 47-50 when byte 14 holds 0xFFFF): a row holding every column's default, with a
//   null bit for each nullable column (from bit 1 when the table's rows are fixed-length,
//   header bytes 30-31 without the pack-record option, else from bit 0) and the leftover
//   bits of each BIT column after its null bit;
// - the field comments, one after the other in field order, after the value lists;
// - the table comment in the form information (byte 46 its length, the text after it).
// MariaDB 10.2+ keeps expression defaults and CHECK constraints among the expressions
// (frm_generated_columns.h). Files of MySQL 3.23 and 4.0 (11-byte field records) are not
// read here.
#include <QString>
#include <cstdint>

class CTableDefinition;

// Fills the attributes of definition's columns (read from the .frm at frmPath already) and
// its table comment. A file whose field count disagrees with the definition leaves the
// columns as they are.
void ReadColumnAttributes(const QString &frmPath, CTableDefinition &definition);
// The same from the file's bytes.
void ReadColumnAttributes(const unsigned char *bytes, int64_t size, CTableDefinition &definition);
