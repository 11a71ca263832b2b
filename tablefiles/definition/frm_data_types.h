#pragma once
// Which columns are of MariaDB's fixed-binary types (INET6 from 10.5, UUID from 10.7, INET4
// from 11.3).
//
// Their field records say CHAR, of the length of the value's text (39, 36, 15), in latin1;
// the row stores the value's bytes (16, 16, 4). The real type is named in the header's
// extra section that follows the first 64 bytes (its length in header bytes 4-5): a run of
// entries, each a type byte, a length (one byte, or 0 and two bytes for 256 and more) and
// that many bytes. Entry 130 lists, per column of an extended type, its 0-based field
// number and its type name, both length-encoded.
#include <QString>
#include <cstdint>

class CTableDefinition;

// Marks the fixed-binary columns of definition (already read from the .frm at frmPath):
// their kind, their stored width as nLength and the binary character set. A file without
// the section, or whose section does not read cleanly, leaves the definition as it is.
void ReadFieldDataTypes(const QString &frmPath, CTableDefinition &definition);
// The same from the file's first size bytes (the header and the section are enough).
void ReadFieldDataTypes(const unsigned char *bytes, int64_t size, CTableDefinition &definition);

// The type name a column of this kind is declared with ("inet6", "uuid", "inet4"); empty
// for FixedBinaryNone.
const char *FixedBinaryTypeName(int kind);
// The bytes a value of this kind has in the row (0 for FixedBinaryNone).
int FixedBinaryWidth(int kind);
