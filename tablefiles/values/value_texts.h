#pragma once
// The texts of single column values: how the stored bytes of one column of a MyISAM row
// read as text. Shared by the three row decoders. Integers in rows are little-endian; the
// digit groups of a binary DECIMAL are big-endian.
//
// Each rendering appends its text as bytes (ISO-8859-1) to a std::string, which is what the
// decoders use on their hot path.
//
// Texts that would not give the stored value back when saved are made exact here:
//   DATE years print with four digits and the whole stored range (a year of 0 stays 0000);
//   a stored YEAR 0 is 0000; a TIMESTAMP 0 is the zero time, not 1970;
//   DATETIME years print with four digits;
//   signed and UNSIGNED integers follow COLUMNINFO::bUnsigned;
//   MEDIUMINT and TIME are sign-extended from 24 bits;
//   negative DECIMAL values carry their sign, and digit groups of 7 or 8 digits (stored in
//   four bytes) are read as partial groups;
//   FLOAT and DOUBLE keep their usual texts where those read back to the same number, and
//   otherwise print the shortest text that does.
#include "tablefiles/definition/table_definition.h"

#include <QString>
#include <cstdint>
#include <string>

// TIMESTAMP: 4 bytes, seconds since 1970 UTC (signed), broken down in UTC as
// "YYYY:MM:DD  hh:mm:ss"; a count the conversion refuses gives "", a count of 0 gives
// "0000:00:00  00:00:00".
void FormatTimestamp(std::string &out, const unsigned char *p);

// Bytes that d decimal digits take in a binary DECIMAL (0 for d < 0).
int DigitsToBytes(int digits);
// Stored size of a NEWDECIMAL column from its COLUMNINFO::nLength (100 * scale + length).
int DecimalBinarySize(const int *length);
inline int DecimalBinarySize(int length) { return DecimalBinarySize(&length); }
// Text of a binary DECIMAL. "0.00" for a definition whose scale exceeds its digits, and for
// a digit group that cannot be a group of decimal digits.
void FormatNewDecimal(std::string &out, const unsigned char *p, int length);

// Unsigned little-endian value of width (1 to 4) bytes; 0 for any other width.
uint32_t ReadLittleEndianInt(int width, const unsigned char *p);
// Unsigned little-endian value of width (1 to 8) bytes; 0 for any other width.
uint64_t ReadLittleEndian64(int width, const unsigned char *p);

// "BLOB [" + count / 1024 as "%.2f" + "] KB".
void FormatBlobSize(std::string &out, double count);

// DATE (3 bytes): "YYYY-MM-DD".
void FormatDate3(std::string &out, const unsigned char *p);
// FLOAT (4 bytes): "%f", or the shortest exact text where "%f" would lose the value.
void FormatFloat(std::string &out, const unsigned char *p);
// DOUBLE (8 bytes): ten decimals, trailing zeros cut, "00" appended, no "0" before the
// point of a value below 1; the shortest exact text where that would lose the value.
void FormatDouble(std::string &out, const unsigned char *p);

// TIME (3 bytes, old format): "[-]hh:mm:ss" (hours may have three digits).
void AppendTimeText(std::string &out, const unsigned char *p);
// DATETIME (8 bytes, old format): "YYYY:MM:DD  hh:mm:ss".
void AppendDateTimeText(std::string &out, const unsigned char *p);

// The calendar and clock parts of one temporal value.
struct CTemporalParts
{
    bool negative = false; // TIME only
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    uint32_t micro = 0;    // microseconds
};
// A TIMESTAMP's seconds since 1970 (UTC) broken down as the TIMESTAMP texts show them (in
// UTC, whatever the computer's zone); 0 is the zero timestamp (all parts 0). False for a count the
// conversion refuses. Every TIMESTAMP rendering goes through here.
bool TimestampParts(int64_t seconds, CTemporalParts &parts);
// The fractional digits (0-6) of a DATETIME, TIMESTAMP or TIME column from its .frm length
// (19 or 10, plus the digits and the point); 0 for other types.
int TemporalFractionDigits(const COLUMNINFO &column);
// Stored bytes of a temporal type with the digits: MySQL 5.6's DATETIME2/TIMESTAMP2/TIME2
// (17-19), MariaDB's high-resolution forms of 7, 11 and 12 (digits > 0), and the old sizes.
int TemporalStoredSize(int type, int digits);
// Decodes the formats with fractional seconds (17-19; 7, 11 and 12 in MariaDB's own form).
// False when the bytes hold no value (a TIMESTAMP the conversion refuses).
bool DecodeTemporal(int type, int digits, const unsigned char *p, CTemporalParts &parts);
// "YYYY-MM-DD hh:mm:ss[.f...]" and "[-]hh:mm:ss[.f...]" with the given fractional digits, as
// the server prints them.
void AppendServerDateTime(std::string &out, const CTemporalParts &parts, int digits);
void AppendServerTime(std::string &out, const CTemporalParts &parts, int digits);

// Old DECIMAL (code 0, before MySQL 5.0.3): the stored width from COLUMNINFO::nLength, and
// the text of its ASCII digits (leading spaces dropped). False when the bytes are not a
// number.
int OldDecimalWidth(const COLUMNINFO &column);
bool AppendOldDecimalText(std::string &out, const unsigned char *p, int64_t width);

// The number of bytes the rendering of a scalar type reads (0 for types without a scalar
// rendering: CHAR, ENUM, SET, the variable-length types, unknown codes).
int ScalarValueSize(const COLUMNINFO &column);
// Renders a scalar column (integers, YEAR, FLOAT, DOUBLE, NEWDECIMAL, TIMESTAMP, DATE,
// TIME, DATETIME) from p, of which available bytes may be read. Appends the text and
// returns true; false (nothing appended) for a type without a scalar rendering or when
// fewer than ScalarValueSize bytes are available.
bool AppendScalarText(std::string &out, const COLUMNINFO &column, const unsigned char *p, int64_t available);

// Text of stored string bytes for a preview cell: the bytes up to the first zero byte, at
// most maxChars of them.
std::string_view PreviewStringBytes(const unsigned char *p, int64_t size, int64_t maxChars);
