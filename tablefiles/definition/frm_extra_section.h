#pragma once
// The extra section of a MySQL 5.5+/MariaDB 10 .frm: it follows the 64-byte header (its
// length in header bytes 4-5) and is a run of entries, each a type byte, a length (one
// byte, or 0 and two bytes for 256 and more) and that many bytes. MariaDB's entries include
// 5, one flag byte per key (bit 0: the key is IGNORED), and 130, the columns' data-type
// names.
#include <cstdint>

inline constexpr int kFrmExtraKeyFlags = 5;
inline constexpr int kFrmExtraDataTypeInfo = 130;
// Key flag byte of entry 5: the optimizer does not use the key.
inline constexpr int kFrmExtraKeyIgnored = 0x01;

// The bytes [*from, *to) of the entry of this type in the .frm image bytes[0, n). False when
// the file has no such entry, or its section does not read as a run of entries, or holds
// the entry twice (the server writes each once).
bool FindFrmExtraEntry(const unsigned char *bytes, int64_t n, int type, int64_t *from, int64_t *to);
