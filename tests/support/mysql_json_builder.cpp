/*
 * Builds values in MySQL's binary JSON encoding for tests. Each builder returns a CJsonBin of a
 * type byte and a payload; Array and Object nest them through Container, which writes count, size,
 * key and value entries, then the data. Scalars are little-endian, strings carry a 7-bit length
 * prefix, and dates, times and decimals become opaque values tagged with a column type. Small
 * containers use 2-byte offsets and large ones 4-byte, which also decides what fits inline in an
 * entry.
 */
#include "support/mysql_json_builder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace jbin {

namespace {

// Low byte first: Le(0x0102, 2) is 02 01.
std::string Le(uint64_t value, int width)
{
    std::string out;
    for (int i = 0; i < width; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
    return out;
}

// High byte first, used for decimal digit groups: Be(12, 2) is 00 0C.
std::string Be(uint64_t value, int width)
{
    std::string out;
    for (int i = width - 1; i >= 0; --i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
    return out;
}

CJsonBin Make(unsigned char type, std::string payload) { return CJsonBin{type, std::move(payload)}; }

// Literals and 16-bit integers always fit in an entry; 32-bit ones only in large containers, whose
// entries hold 4 bytes.
bool Inlined(unsigned char type, bool large)
{
    return type == 0x04 || type == 0x05 || type == 0x06 || (large && (type == 0x07 || type == 0x08));
}

// Header, entries and data of an object (keys given) or an array.
CJsonBin Container(const std::vector<std::string> *keys, const std::vector<CJsonBin> &values, bool large)
{
    const int offsetSize = large ? 4 : 2;
    const size_t count = values.size();
    const size_t keyEntry = keys ? offsetSize + 2 : 0;
    const size_t valueEntry = 1 + offsetSize;
    // Offsets count from the container's start: a small object with key a and Int32(5) has header
    // 2*2 + 1*(4+3) = 11, the key at 11, the value at 12, size 16.
    const size_t headerEnd = 2 * offsetSize + count * (keyEntry + valueEntry);
    std::string keyEntries, valueEntries, data;
    size_t at = headerEnd;
    if (keys) {
        for (const std::string &k : *keys) {
            // Keys keep the order given, their texts ahead of all value data.
            keyEntries += Le(at, offsetSize) + Le(k.size(), 2);
            data += k;
            at += k.size();
        }
    }
    for (const CJsonBin &v : values) {
        valueEntries.push_back(char(v.type));
        if (Inlined(v.type, large)) {
            std::string inlined = v.payload;
            // An inlined value is zero-padded to the entry width: a literal's one byte becomes two
            // in a small container.
            inlined.resize(size_t(offsetSize), '\0');
            valueEntries += inlined;
        } else {
            valueEntries += Le(at, offsetSize);
            data += v.payload;
            at += v.payload.size();
        }
    }
    const size_t size = headerEnd + data.size();
    const unsigned char type = keys ? (large ? 0x01 : 0x00) : (large ? 0x03 : 0x02);
    return Make(type, Le(count, offsetSize) + Le(size, offsetSize) + keyEntries + valueEntries + data);
}

// Bytes needed for a group of 0 to 9 decimal digits, indexed by digit count.
const int kDigitBytes[10] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 4};

int64_t PackedDatetime(int year, int month, int day, int hour, int minute, int second, int micro)
{
    const int64_t ymd = ((int64_t(year) * 13 + month) << 5) | day;
    const int64_t hms = (int64_t(hour) << 12) | (minute << 6) | second;
    // Microseconds take the low 24 bits, hour, minute and second the next 17, and year*13+month
    // with the day the bits above.
    return (((ymd << 17) | hms) << 24) + micro;
}

} // namespace

std::string Length(uint64_t n)
{
    std::string out;
    do {
        // Seven bits per byte, lowest first, top bit set on every byte but the last: 300 gives AC
        // 02, and 0 gives a single zero byte.
        unsigned char b = n & 0x7F;
        n >>= 7;
        if (n)
            b |= 0x80;
        out.push_back(char(b));
    } while (n);
    return out;
}

CJsonBin Null() { return Make(0x04, std::string(1, '\0')); }
CJsonBin Bool(bool value) { return Make(0x04, std::string(1, value ? '\1' : '\2')); }
CJsonBin Int16(int16_t value) { return Make(0x05, Le(uint16_t(value), 2)); }
CJsonBin Uint16(uint16_t value) { return Make(0x06, Le(value, 2)); }
CJsonBin Int32(int32_t value) { return Make(0x07, Le(uint32_t(value), 4)); }
CJsonBin Uint32(uint32_t value) { return Make(0x08, Le(value, 4)); }
CJsonBin Int64(int64_t value) { return Make(0x09, Le(uint64_t(value), 8)); }
CJsonBin Uint64(uint64_t value) { return Make(0x0A, Le(value, 8)); }
CJsonBin Double(double value) { return Make(0x0B, Le(std::bit_cast<uint64_t>(value), 8)); }
CJsonBin String(const std::string &utf8) { return Make(0x0C, Length(utf8.size()) + utf8); }

CJsonBin Opaque(unsigned char columnType, const std::string &bytes)
{
    return Make(0x0F, std::string(1, char(columnType)) + Length(bytes.size()) + bytes);
}

CJsonBin Date(int year, int month, int day)
{
    return Opaque(10, Le(uint64_t(PackedDatetime(year, month, day, 0, 0, 0, 0)), 8));
}

CJsonBin Datetime(int year, int month, int day, int hour, int minute, int second, int micro, unsigned char columnType)
{
    return Opaque(columnType, Le(uint64_t(PackedDatetime(year, month, day, hour, minute, second, micro)), 8));
}

CJsonBin Time(bool negative, int hour, int minute, int second, int micro)
{
    const int64_t hms = (int64_t(hour) << 12) | (minute << 6) | second;
    int64_t packed = (hms << 24) + micro;
    // The sign applies to the whole packed value.
    if (negative)
        packed = -packed;
    return Opaque(11, Le(uint64_t(packed), 8));
}

CJsonBin Decimal(int precision, int scale, const std::string &digits)
{
    std::string text = digits;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.erase(0, 1);
    const size_t point = text.find('.');
    std::string integer = text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    const int intg = precision - scale;
    // Leading zeros go, then the integer part is left-padded to precision - scale digits; an
    // all-zero part becomes empty first.
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    integer.insert(0, size_t(std::max<int>(0, intg - int(integer.size()))), '0');
    fraction.resize(size_t(scale), '0');
    std::string bytes;
    // Integer digits begin with a short group of intg % 9 digits, then 9-digit groups of 4 bytes;
    // the fraction ends with its own short group. Precision 5, scale 2, 12.5: 012 gives 00 0C and
    // 50 gives 32.
    const int lead = intg % 9;
    size_t pos = 0;
    if (lead) {
        bytes += Be(std::stoull(integer.substr(0, size_t(lead))), kDigitBytes[lead]);
        pos = size_t(lead);
    }
    for (; pos < integer.size(); pos += 9)
        bytes += Be(std::stoull(integer.substr(pos, 9)), 4);
    pos = 0;
    for (; pos + 9 <= fraction.size(); pos += 9)
        bytes += Be(std::stoull(fraction.substr(pos, 9)), 4);
    if (scale % 9)
        bytes += Be(std::stoull(fraction.substr(pos)), kDigitBytes[scale % 9]);
    // Flipping the first byte's top bit gives 80 0C 32; a negative number then has every byte
    // inverted, so -12.5 is 7F F3 CD.
    bytes[0] = char(uint8_t(bytes[0]) ^ 0x80);
    if (negative) {
        for (char &c : bytes)
            c = char(~uint8_t(c));
    }
    // The opaque bytes begin with precision and scale.
    return Opaque(246, std::string(1, char(precision)) + std::string(1, char(scale)) + bytes);
}

CJsonBin Array(const std::vector<CJsonBin> &elements, bool large) { return Container(nullptr, elements, large); }

CJsonBin Object(const std::vector<std::pair<std::string, CJsonBin>> &members, bool large)
{
    std::vector<std::string> keys;
    std::vector<CJsonBin> values;
    for (const auto &m : members) {
        keys.push_back(m.first);
        values.push_back(m.second);
    }
    return Container(&keys, values, large);
}

} // namespace jbin
