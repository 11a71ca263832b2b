#pragma once
// Builds values in MySQL 5.7's binary JSON form for tests: the bytes a MySQL JSON column
// stores, made from a small tree of values. Objects and arrays come in the small form
// (2-byte counts and offsets) or the large one (4-byte); numbers take the type given.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct CJsonBin
{
    unsigned char type = 0; // the value's type byte
    std::string payload;    // the bytes after the type byte

    // The stored value: type byte and payload.
    std::string Document() const { return std::string(1, char(type)) + payload; }
};

namespace jbin {

CJsonBin Null();
CJsonBin Bool(bool value);
CJsonBin Int16(int16_t value);
CJsonBin Uint16(uint16_t value);
CJsonBin Int32(int32_t value);
CJsonBin Uint32(uint32_t value);
CJsonBin Int64(int64_t value);
CJsonBin Uint64(uint64_t value);
CJsonBin Double(double value);
CJsonBin String(const std::string &utf8);
// An opaque value: the column type and its bytes.
CJsonBin Opaque(unsigned char columnType, const std::string &bytes);
// Opaque temporal values as MySQL packs them.
CJsonBin Date(int year, int month, int day);
CJsonBin Datetime(int year, int month, int day, int hour, int minute, int second, int micro,
                  unsigned char columnType = 12);
CJsonBin Time(bool negative, int hour, int minute, int second, int micro);
// An opaque DECIMAL(precision, scale) from its digits ("-12.50" for DECIMAL(4,2)).
CJsonBin Decimal(int precision, int scale, const std::string &digits);
CJsonBin Array(const std::vector<CJsonBin> &elements, bool large = false);
CJsonBin Object(const std::vector<std::pair<std::string, CJsonBin>> &members, bool large = false);

// The variable-length length before a string or opaque value.
std::string Length(uint64_t n);

} // namespace jbin
