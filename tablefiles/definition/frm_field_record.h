#pragma once
// The rules both .frm readers apply to one 17-byte field record: nullability and key
// membership, the DECIMAL length, the UNSIGNED flag and the character set.
#include "platform/byte_order.h"
#include "tablefiles/definition/table_definition.h"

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
    case MYSQL_TYPE_DECIMAL:
        return (packLow & 0x02) != 0 && (packLow & 0x01) == 0;
    default:
        return false;
    }
}

// Bit 2 of the pack flag's low byte marks ZEROFILL; only numeric columns can have it.
inline bool IsZerofill(int type, uint8_t packLow) { return IsUnsigned(type, packLow) && (packLow & 0x04) != 0; }

// The collation number: its low byte is record byte 14, its high byte record byte 11.
inline uint16_t Charset(uint8_t high, uint8_t low)
{
    return static_cast<uint16_t>((high << 8) | low);
}

inline constexpr uint16_t kBinaryCharset = 63;

// Record byte 10 is the field's special kind (auto-increment, timestamp defaults, ...);
// MariaDB marks a COMPRESSED column there with this value, whatever its type code.
inline constexpr uint8_t kCompressedColumnMark = 24;

// Only string and BLOB columns can be compressed; the mark on any other type is read as
// no mark at all.
inline bool IsCompressedColumn(int type, uint8_t kind)
{
    return kind == kCompressedColumnMark &&
           (type == MYSQL_TYPE_VARCHAR || (type >= MYSQL_TYPE_TINY_BLOB && type <= MYSQL_TYPE_BLOB));
}

// One column from the 17-byte record at b[start] (b holds n bytes; bytes outside read as
// 0). Every type code keeps its code and its 16-bit length, so a column of a type the
// decoders do not know still holds its place. The old DECIMAL (ASCII digits) and the new
// one carry their decimals in the length alike; an old DECIMAL record of length 0 is a
// cleared record, not a column, and keeps length 0.
inline COLUMNINFO ColumnFromRecord(const unsigned char *b, int64_t n, int64_t start, int columnNumber,
                                   const std::vector<int> &keyFields)
{
    using byte_order::Byte;
    const int type = int(Byte(b, n, start + 13));
    const int length = int(byte_order::Le16(b, n, start + 3));
    const uint8_t packLow = uint8_t(Byte(b, n, start + 8));
    const uint8_t packHigh = uint8_t(Byte(b, n, start + 9));
    COLUMNINFO col;
    col.nType = type;
    col.bUnsigned = IsUnsigned(type, packLow);
    col.bZerofill = IsZerofill(type, packLow);
    // 31 in the decimals bits means "not fixed".
    if ((type == MYSQL_TYPE_FLOAT || type == MYSQL_TYPE_DOUBLE) && Decimals(packHigh) < 31)
        col.nFloatDecimals = static_cast<int8_t>(Decimals(packHigh));
    col.nLength = length;
    if (type == MYSQL_TYPE_NEWDECIMAL || (type == MYSQL_TYPE_DECIMAL && length > 0))
        col.nLength = DecimalLength(length, packHigh, col.bUnsigned);
    col.nKeyFlag = KeyFlag(packHigh, columnNumber, keyFields);
    col.bCompressed = IsCompressedColumn(type, uint8_t(Byte(b, n, start + 10)));
    col.nSpecial = uint8_t(Byte(b, n, start + 10));
    // A GEOMETRY record keeps its geometry kind where others keep the character set.
    col.nCharset = type == MYSQL_TYPE_GEOMETRY ? kBinaryCharset
                                               : Charset(uint8_t(Byte(b, n, start + 11)), uint8_t(Byte(b, n, start + 14)));
    if (type == MYSQL_TYPE_GEOMETRY && Byte(b, n, start + 14) <= GeometryCollection)
        col.nGeometryType = uint8_t(Byte(b, n, start + 14));
    return col;
}

} // namespace frm
