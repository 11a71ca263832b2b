#pragma once
// The field records of a .frm written by MySQL 3.23 and 4.0 (form version 6 or 7). Servers
// up to 5.7 and MariaDB keep opening such tables as long as nothing alters them, so they
// turn up in folders of every later version.
//
// Such a file has the sections of a MySQL 5 file (key section, form information, screens,
// records, names text, value lists), with three differences: each key header is 4 bytes,
// each field record is 11 bytes, and a record holds no type code and no character set. The
// type is packed into the pack flag instead:
//   byte 3       the length (one byte)
//   bytes 4-5    the field's place in the row
//   bytes 6-7    the pack flag: bit 0 signed number / binary string, bit 1 number, bit 2
//                ZEROFILL, bits 3-6 the type code (of a BLOB: the code of the integer
//                that holds its length), bit 8
//                ENUM or SET, bit 9 SET, bit 10 BLOB, bits 8-12 a number's decimals, bit 15
//                may be NULL
//   byte 8       the special kind (auto-increment, timestamp defaults)
//   byte 10      the value-list number of an ENUM or SET
// Every string takes the table's character set (header byte 38), a binary one its binary
// collation, as the server reads them.
#include <cstdint>

namespace frm {

inline constexpr int kOldFieldRecordSize = 11;

// The 17-byte record of the same field as a later server writes it, so that one set of
// rules reads both (frm_field_record.h). False when the pack flag names no type the server
// would read (the file is then not an old one, or damaged).
//   tableCollation  the table's collation (header byte 38; latin1's default when 0)
//   packedRows      the table's rows are of variable length (header bytes 30-31, bit 0)
bool OldFieldRecordAsNew(const unsigned char *old, unsigned char *record17, int tableCollation, bool packedRows);

} // namespace frm
