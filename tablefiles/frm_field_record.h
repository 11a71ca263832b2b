#pragma once
// The rules both .frm readers apply to one 17-byte field record: nullability and key
// membership, the NEWDECIMAL length, and the UNSIGNED flag.
#include "tablefiles/table_definition.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace frm {

inline constexpr int kFieldRecordSize = 17;

// The pack flag's high byte holds 0x80 for a column that may be NULL, 0x40 for a NOT NULL
// column without a default, and the decimals in its low five bits. Only the 0x80 bit says
// whether the row carries a null bit for the column.
inline bool IsNullable(uint8_t packHigh) { return (packHigh & 0x80) != 0; }

inline int Decimals(uint8_t packHigh) { return packHigh & 0x1F; }

inline uint8_t KeyFlag(uint8_t packHigh, int columnNumber, const std::vector<int> &keyFields)
{
    if (IsNullable(packHigh))
        return 0;
    return std::find(keyFields.begin(), keyFields.end(), columnNumber) != keyFields.end() ? 2 : 1;
}

// NEWDECIMAL keeps its decimals beside the length: 100 * d + length, plus 1 when d is 0.
// The record's length is the precision plus a place for the point (when d > 0) and one
// for the sign (signed columns only); an UNSIGNED column gets 1 more here, so that
// nLength % 100 - 2 is the precision for every column, as the readers of nLength take it.
inline int DecimalLength(int length, uint8_t packHigh, bool isUnsigned)
{
    const int d = Decimals(packHigh);
    return length + (d == 0 ? 1 : 0) + (isUnsigned ? 1 : 0) + 100 * d;
}

// The pack flag's low byte marks a numeric field (bit 1) and a signed one (bit 0).
inline bool IsUnsigned(int type, uint8_t packLow)
{
    switch (type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_NEWDECIMAL:
        return (packLow & 0x02) != 0 && (packLow & 0x01) == 0;
    default:
        return false;
    }
}

// The collation number: its low byte is record byte 14, its high byte record byte 11.
inline uint16_t Charset(uint8_t high, uint8_t low)
{
    return static_cast<uint16_t>((high << 8) | low);
}

} // namespace frm
