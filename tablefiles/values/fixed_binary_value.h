#pragma once
// The values of MariaDB's fixed-binary columns (INET6, UUID, INET4): from the bytes the row
// stores to the bytes a binary string of the type loads as, and to the text the server
// shows for them.
#include "tablefiles/definition/table_definition.h"

#include <string>

// The largest value's bytes (INET6 and UUID).
inline constexpr int kFixedBinaryMaxWidth = 16;

// The value's bytes in the form a 16-byte (INET4: 4-byte) binary string of the type is read
// as: INET6 and INET4 as stored; a UUID with its segments back in text order where the row
// keeps them reversed (always for kind FixedBinaryUuidAlwaysSwapped; otherwise for the
// values of versions 1 to 5, which the server stores reversed so that they sort by time).
// stored holds FixedBinaryWidth(kind) bytes; out gets as many.
void FixedBinaryLoadForm(int kind, const unsigned char *stored, unsigned char *out);

// The server's text of a value in load form: "::1", "::ffff:1.2.3.4", the dashed lower-case
// UUID, "10.0.0.1".
std::string FixedBinaryText(int kind, const unsigned char *value);
