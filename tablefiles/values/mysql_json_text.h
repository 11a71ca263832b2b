#pragma once
// MySQL 5.7 keeps a JSON column's values in its own binary form (a type byte, then objects
// and arrays with offset tables, numbers, utf8mb4 strings with a variable-length length,
// and "opaque" values of other column types). A DBA wants the documents back as JSON text:
// this turns one stored value into the text MySQL prints for it, e.g.
// {"a": 1, "b": [true, null]}.
#include <cstdint>
#include <string>

// The deepest nesting of objects and arrays a value may have (MySQL's own limit); a deeper
// one is taken for damage rather than followed.
inline constexpr int kMySqlJsonMaxDepth = 100;
// The longest value MySQL holds (its largest packet); a longer one is damage.
inline constexpr int64_t kMySqlJsonMaxBytes = int64_t(1) << 30;

// Appends the JSON text of the binary value bytes[0 .. size) to out. A value of no bytes is
// JSON null (what MySQL reads it as). Returns false, with out as it was, when the bytes are
// not a sound value: longer than kMySqlJsonMaxBytes, an offset, count, length or nesting
// that leaves the value, a type or literal MySQL does not write, a string that is not
// UTF-8, a number that is not finite.
// Nothing is ever read outside bytes[0 .. size), and the text is never longer than a sound
// value of size bytes could make (a damaged value whose offsets point back at shared parts
// cannot make it grow beyond that).
bool AppendMySqlJsonText(std::string &out, const unsigned char *bytes, int64_t size);
