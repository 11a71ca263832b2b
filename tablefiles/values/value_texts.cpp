#include "tablefiles/values/value_texts.h"

#include "platform/byte_order.h"
#include "platform/bytes_text.h"
#include "tablefiles/values/decimal_digits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Appends n in decimal, zero-padded on the left to at least width digits.
// "00" to "99", two characters a pair.
constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// The count of decimal digits of n.
inline int DecimalDigits(uint64_t n)
{
    int digits = 1;
    for (uint64_t limit = 10; digits < 20 && n >= limit; limit *= 10)
        ++digits;
    return digits;
}

// n in decimal, zero-padded on the left to at least width digits, written at p; returns
// the end. The digits go straight to their places, two a step: a text built elsewhere and
// copied would be read back while its narrow stores are still on their way, which stalls.
char *WriteUnsigned(char *p, uint64_t n, int width = 0)
{
    const int count = std::max(DecimalDigits(n), width);
    char *const end = p + count;
    char *q = end;
    while (n >= 100) {
        const unsigned pair = static_cast<unsigned>(n % 100) * 2;
        n /= 100;
        q -= 2;
        q[0] = kDigitPairs[pair];
        q[1] = kDigitPairs[pair + 1];
    }
    if (n >= 10) {
        const unsigned pair = static_cast<unsigned>(n) * 2;
        q -= 2;
        q[0] = kDigitPairs[pair];
        q[1] = kDigitPairs[pair + 1];
    } else {
        *--q = static_cast<char>('0' + n);
    }
    while (q > p)
        *--q = '0';
    return end;
}

// Appends n in decimal, zero-padded on the left to at least width digits. This runs for
// nearly every numeric and date value of a save.
void AppendUnsigned(std::string &out, uint64_t n, int width = 0)
{
    const size_t count = static_cast<size_t>(std::max(DecimalDigits(n), width));
    const size_t start = out.size();
    out.resize(start + count);
    WriteUnsigned(out.data() + start, n, width);
}

// Appends the short text [p, p + n) a byte at a time (see WriteUnsigned: a block copy of
// bytes just written stalls).
void AppendFresh(std::string &out, const char *p, size_t n)
{
    const size_t start = out.size();
    out.resize(start + n);
    char *w = out.data() + start;
    for (size_t i = 0; i < n; ++i)
        w[i] = p[i];
}

// n (below 100) as two digits at p; returns the end.
inline char *WriteTwoDigits(char *p, unsigned n)
{
    p[0] = kDigitPairs[n * 2];
    p[1] = kDigitPairs[n * 2 + 1];
    return p + 2;
}

void AppendSigned(std::string &out, int64_t n)
{
    if (n < 0) {
        out.push_back('-');
        AppendUnsigned(out, 0 - static_cast<uint64_t>(n));
    } else {
        AppendUnsigned(out, static_cast<uint64_t>(n));
    }
}

// The shortest text that reads back as the same number.
template <typename T> void AppendShortest(std::string &out, T value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// value with exactly decimals digits after the point, rounded; the same in every locale.
void AppendFixed(std::string &out, double value, int decimals)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec == std::errc())
        out.append(buffer, result.ptr);
}

// "YYYY:MM:DD  hh:mm:ss" (the date parts joined by colons, two blanks before the time).
void AppendColonDateTime(std::string &out, unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                         unsigned second)
{
    char text[96];
    char *w = WriteUnsigned(text, year, 4);
    *w++ = ':';
    w = WriteUnsigned(w, month, 2);
    *w++ = ':';
    w = WriteUnsigned(w, day, 2);
    *w++ = ' ';
    *w++ = ' ';
    w = WriteUnsigned(w, hour, 2);
    *w++ = ':';
    w = WriteUnsigned(w, minute, 2);
    *w++ = ':';
    w = WriteUnsigned(w, second, 2);
    AppendFresh(out, text, static_cast<size_t>(w - text));
}

using decimal_digits::kDigitBytes;
using decimal_digits::kPowersOfTen;

} // namespace

// ---- TIMESTAMP ----------------------------------------------------------------------------

bool TimestampParts(int64_t seconds, CTemporalParts &parts)
{
    parts = CTemporalParts();
    if (seconds == 0)
        return true; // the zero timestamp, which the server shows as 0000-00-00 00:00:00
    if (seconds < 0)
        return false;
    // In UTC, whatever this machine's zone: the saved text is loaded through a session set
    // to +00:00, so the server stores the same seconds again.
    const time_t t = static_cast<time_t>(seconds);
    struct tm broken;
    if (gmtime_r(&t, &broken) == nullptr)
        return false;
    parts.year = static_cast<unsigned>(broken.tm_year + 1900);
    parts.month = static_cast<unsigned>(broken.tm_mon + 1);
    parts.day = static_cast<unsigned>(broken.tm_mday);
    parts.hour = static_cast<unsigned>(broken.tm_hour);
    parts.minute = static_cast<unsigned>(broken.tm_min);
    parts.second = static_cast<unsigned>(broken.tm_sec);
    return true;
}

void FormatTimestamp(std::string &out, const unsigned char *p)
{
    const int32_t seconds = static_cast<int32_t>(byte_order::LoadLe(p, 4));
    CTemporalParts parts;
    if (!TimestampParts(seconds, parts))
        return;
    AppendColonDateTime(out, parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second);
}

uint32_t ReadLittleEndianInt(int width, const unsigned char *p)
{
    if (width < 1 || width > 4)
        return 0;
    return static_cast<uint32_t>(byte_order::LoadLe(p, width));
}

uint64_t ReadLittleEndian64(int width, const unsigned char *p)
{
    if (width < 1 || width > 8)
        return 0;
    return byte_order::LoadLe(p, width);
}

// ---- BLOB size ----------------------------------------------------------------------------

void FormatBlobSize(std::string &out, double count)
{
    out.append("BLOB [");
    AppendFixed(out, count / 1024.0, 2);
    out.append("] KB");
}

// ---- DECIMAL ------------------------------------------------------------------------------

int DigitsToBytes(int digits)
{
    if (digits < 0)
        return 0;
    return 4 * (digits / 9) + kDigitBytes[digits % 9];
}

int DecimalBinarySize(const int *length)
{
    const int scale = *length / 100;
    const int integerDigits = (*length % 100) - scale - 2;
    return DigitsToBytes(integerDigits) + DigitsToBytes(scale);
}

void FormatNewDecimal(std::string &out, const unsigned char *p, int length)
{
    const int scale = length / 100;
    const int integerDigits = (length % 100) - 2 - scale;
    if (integerDigits < 0 || scale < 0) {
        out.append("0.00");
        return;
    }
    const int integerBytes = DigitsToBytes(integerDigits);
    const int fractionBytes = DigitsToBytes(scale);
    const int size = integerBytes + fractionBytes;
    if (size <= 0) {
        out.append("0.00");
        return;
    }

    // The top bit of the first byte is set for values of zero and above; a negative value
    // has every bit inverted.
    const bool negative = (p[0] & 0x80) == 0;
    const unsigned char mask = negative ? 0xFF : 0x00;
    // The stored bytes as they read with the sign undone (the sign bit itself cleared).
    auto group = [&](int at, int n) {
        unsigned char bytes[4];
        for (int i = 0; i < n; ++i) {
            bytes[i] = static_cast<unsigned char>(p[at + i] ^ mask);
            if (at + i == 0)
                bytes[i] &= 0x7F;
        }
        return static_cast<uint32_t>(byte_order::LoadBe(bytes, n));
    };

    // The digits go into a local buffer when they fit (every declared DECIMAL does), and
    // are appended once.
    const size_t capacity = static_cast<size_t>(integerDigits) + static_cast<size_t>(scale) + 24;
    char small[128];
    std::string large;
    char *text = small;
    if (capacity > sizeof small) {
        large.resize(capacity);
        text = large.data();
    }
    char *w = text;
    int at = 0;
    // Integer part: a leading group of (digits mod 9) digits, then groups of nine.
    const int leadDigits = integerDigits % 9;
    const int leadBytes = kDigitBytes[leadDigits];
    if (leadBytes > 0) {
        const uint32_t v = group(at, leadBytes);
        if (v >= kPowersOfTen[leadDigits]) {
            out.append("0.00");
            return;
        }
        w = WriteUnsigned(w, v);
        at += leadBytes;
    }
    for (int g = 0; g < integerDigits / 9; ++g, at += 4) {
        const uint32_t v = group(at, 4);
        if (v >= kPowersOfTen[9]) {
            out.append("0.00");
            return;
        }
        w = WriteUnsigned(w, v, 9);
    }
    // Fraction: groups of nine, then a trailing group of (scale mod 9) digits.
    char *point = nullptr;
    if (fractionBytes > 0) {
        point = w;
        *w++ = '.';
        for (int g = 0; g < scale / 9; ++g, at += 4) {
            const uint32_t v = group(at, 4);
            if (v >= kPowersOfTen[9]) {
                out.append("0.00");
                return;
            }
            w = WriteUnsigned(w, v, 9);
        }
        const int tailDigits = scale % 9;
        const int tailBytes = kDigitBytes[tailDigits];
        if (tailBytes > 0) {
            const uint32_t v = group(at, tailBytes);
            if (v >= kPowersOfTen[tailDigits]) {
                out.append("0.00");
                return;
            }
            w = WriteUnsigned(w, v, tailDigits);
        }
    }

    // Leading zeros go; trailing zeros of the fraction go too when a digit stands before
    // the point.
    const char *first = text;
    while (first < w && *first == '0')
        ++first;
    if (point && point != first) {
        while (w > first && w[-1] == '0')
            --w;
    }
    if (w == first) {
        out.append("0.00");
        return;
    }
    if (negative)
        out.push_back('-');
    AppendFresh(out, first, static_cast<size_t>(w - first));
}

// ---- DATE, TIME, DATETIME -----------------------------------------------------------------

void FormatDate3(std::string &out, const unsigned char *p)
{
    const uint32_t v = ReadLittleEndianInt(3, p);
    // Built in a local buffer and appended once (dates are a large share of most rows).
    char text[16];
    char *w = WriteUnsigned(text, v / 512, 4);
    *w++ = '-';
    w = WriteTwoDigits(w, (v / 32) % 16);
    *w++ = '-';
    w = WriteTwoDigits(w, v % 32);
    AppendFresh(out, text, static_cast<size_t>(w - text));
}

void AppendTimeText(std::string &out, const unsigned char *p)
{
    int32_t v = static_cast<int32_t>(ReadLittleEndianInt(3, p));
    if (v & 0x800000)
        v -= 0x1000000;
    uint32_t a = static_cast<uint32_t>(v < 0 ? -v : v);
    if (v < 0)
        out.push_back('-');
    AppendUnsigned(out, a / 10000, 2);
    out.push_back(':');
    AppendUnsigned(out, (a / 100) % 100, 2);
    out.push_back(':');
    AppendUnsigned(out, a % 100, 2);
}

void AppendDateTimeText(std::string &out, const unsigned char *p)
{
    const uint64_t v = ReadLittleEndian64(8, p);
    AppendColonDateTime(out, static_cast<unsigned>((v / 10000000000ULL) % 10000), static_cast<unsigned>((v / 100000000ULL) % 100),
                        static_cast<unsigned>((v / 1000000ULL) % 100), static_cast<unsigned>((v / 10000ULL) % 100),
                        static_cast<unsigned>((v / 100ULL) % 100), static_cast<unsigned>(v % 100));
}

// ---- temporal values with fractional seconds ----------------------------------------------

namespace {

constexpr int64_t kMicroPowers[7] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// Bytes of the fraction of the MySQL 5.6 formats by digits (0-6).
int Fraction56Bytes(int digits)
{
    return (digits + 1) / 2;
}
// Sizes of MariaDB's own high-resolution formats (written while mysql56_temporal_format is
// off) by digits.
constexpr int kDateTimeHiresBytes[7] = {5, 6, 6, 7, 7, 7, 8};
constexpr int kTimeHiresBytes[7] = {3, 4, 4, 5, 5, 5, 6};
constexpr int kSecondPartBytes[7] = {0, 1, 1, 2, 2, 3, 3};

// The signed fraction of a MySQL 5.6 value, in microseconds (big-endian, by digits).
int64_t Fraction56(const unsigned char *p, int digits)
{
    switch (Fraction56Bytes(digits)) {
    case 1: return static_cast<int64_t>(static_cast<int8_t>(p[0])) * 10000;
    case 2: return static_cast<int64_t>(static_cast<int16_t>(byte_order::LoadBe(p, 2))) * 100;
    case 3: {
        int64_t v = static_cast<int64_t>(byte_order::LoadBe(p, 3));
        if (v & 0x800000)
            v -= 0x1000000;
        return v;
    }
    default: return 0;
    }
}

void AppendFractionDigits(std::string &out, uint32_t micro, int digits)
{
    if (digits <= 0)
        return;
    out.push_back('.');
    AppendUnsigned(out, micro / static_cast<uint32_t>(kMicroPowers[6 - digits]), digits);
}

} // namespace

int TemporalFractionDigits(const COLUMNINFO &column)
{
    int digits = 0;
    switch (column.nType) {
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP2:
    case MYSQL_TYPE_DATETIME2:
        digits = column.nLength > 19 ? column.nLength - 20 : 0;
        break;
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_TIME2:
        digits = column.nLength > 10 ? column.nLength - 11 : 0;
        break;
    default:
        return 0;
    }
    return std::clamp(digits, 0, 6);
}

void AppendServerDateTime(std::string &out, const CTemporalParts &parts, int digits)
{
    char text[40];
    char *w = WriteUnsigned(text, parts.year % 10000, 4);
    *w++ = '-';
    w = WriteTwoDigits(w, parts.month % 100);
    *w++ = '-';
    w = WriteTwoDigits(w, parts.day % 100);
    *w++ = ' ';
    w = WriteTwoDigits(w, parts.hour % 100);
    *w++ = ':';
    w = WriteTwoDigits(w, parts.minute % 100);
    *w++ = ':';
    w = WriteTwoDigits(w, parts.second % 100);
    AppendFresh(out, text, static_cast<size_t>(w - text));
    AppendFractionDigits(out, parts.micro, digits);
}

void AppendServerTime(std::string &out, const CTemporalParts &parts, int digits)
{
    if (parts.negative)
        out.push_back('-');
    AppendUnsigned(out, parts.hour, 2);
    out.push_back(':');
    AppendUnsigned(out, parts.minute % 100, 2);
    out.push_back(':');
    AppendUnsigned(out, parts.second % 100, 2);
    AppendFractionDigits(out, parts.micro, digits);
}

int TemporalStoredSize(int type, int digits)
{
    digits = std::clamp(digits, 0, 6);
    switch (type) {
    case MYSQL_TYPE_DATETIME2: return 5 + Fraction56Bytes(digits);
    case MYSQL_TYPE_TIMESTAMP2: return 4 + Fraction56Bytes(digits);
    case MYSQL_TYPE_TIME2: return 3 + Fraction56Bytes(digits);
    case MYSQL_TYPE_DATETIME: return digits > 0 ? kDateTimeHiresBytes[digits] : 8;
    case MYSQL_TYPE_TIME: return digits > 0 ? kTimeHiresBytes[digits] : 3;
    case MYSQL_TYPE_TIMESTAMP: return 4 + kSecondPartBytes[digits];
    default: return 0;
    }
}

namespace {

bool DecodeDatetime2(int digits, const unsigned char *p, CTemporalParts &parts)
{
    // 40 bits: sign, 17 bits year * 13 + month, 5 day, 5 hour, 6 minute, 6 second,
    // offset by 2^39; then the signed fraction.
    // A stored zero (never written by the server, only by damage) would make the lowest
    // 64-bit value, which has no magnitude of its own; one step up keeps the arithmetic sound.
    const int64_t whole =
        std::max<int64_t>(static_cast<int64_t>(byte_order::LoadBe(p, 5)) - 0x8000000000LL, -0x7fffffffffLL);
    int64_t packed = whole * (1 << 24) + Fraction56(p + 5, digits);
    parts.negative = packed < 0;
    if (packed < 0)
        packed = -packed;
    parts.micro = static_cast<uint32_t>(packed % (1 << 24));
    const int64_t ymdhms = packed >> 24;
    const int64_t ymd = ymdhms >> 17, hms = ymdhms % (1 << 17);
    const int64_t ym = ymd >> 5;
    parts.day = static_cast<unsigned>(ymd % 32);
    parts.month = static_cast<unsigned>(ym % 13);
    parts.year = static_cast<unsigned>(ym / 13);
    parts.second = static_cast<unsigned>(hms % 64);
    parts.minute = static_cast<unsigned>((hms >> 6) % 64);
    parts.hour = static_cast<unsigned>(hms >> 12);
    return true;
}

bool DecodeTime2(int digits, const unsigned char *p, CTemporalParts &parts)
{
    // 24 bits: sign, 1 unused, 10 hour, 6 minute, 6 second, offset by 2^23; then the
    // fraction. A negative time with a fraction borrows one second from its whole part.
    int64_t packed;
    if (Fraction56Bytes(digits) == 3) {
        packed = static_cast<int64_t>(byte_order::LoadBe(p, 6)) - 0x800000000000LL;
    } else {
        int64_t whole = static_cast<int64_t>(byte_order::LoadBe(p, 3)) - 0x800000;
        int64_t fraction = 0;
        if (Fraction56Bytes(digits) == 1) {
            fraction = p[3];
            if (whole < 0 && fraction) {
                ++whole;
                fraction -= 0x100;
            }
            fraction *= 10000;
        } else if (Fraction56Bytes(digits) == 2) {
            fraction = static_cast<int64_t>(byte_order::LoadBe(p + 3, 2));
            if (whole < 0 && fraction) {
                ++whole;
                fraction -= 0x10000;
            }
            fraction *= 100;
        }
        packed = whole * (1 << 24) + fraction;
    }
    parts.negative = packed < 0;
    if (packed < 0)
        packed = -packed;
    parts.micro = static_cast<uint32_t>(packed % (1 << 24));
    const int64_t hms = packed >> 24;
    parts.hour = static_cast<unsigned>((hms >> 12) % (1 << 10));
    parts.minute = static_cast<unsigned>((hms >> 6) % 64);
    parts.second = static_cast<unsigned>(hms % 64);
    return true;
}

// format56: TIMESTAMP2 (its fraction in the 5.6 form).
bool DecodeTimestamp(bool format56, int digits, const unsigned char *p, CTemporalParts &parts)
{
    // Seconds since 1970 (UTC), big-endian in both forms with a fraction (the old form
    // without one is little-endian and is not read here).
    const int64_t seconds = static_cast<int64_t>(byte_order::LoadBe(p, 4));
    int64_t micro = 0;
    if (format56)
        micro = Fraction56(p + 4, digits);
    else if (kSecondPartBytes[digits] > 0)
        micro = static_cast<int64_t>(byte_order::LoadBe(p + 4, kSecondPartBytes[digits])) * kMicroPowers[6 - digits];
    if (micro < 0 || micro > 999999 || !TimestampParts(seconds, parts))
        return false;
    parts.micro = static_cast<uint32_t>(micro);
    return true;
}

bool DecodeHiresDatetime(int digits, const unsigned char *p, CTemporalParts &parts)
{
    // MariaDB's form: ((((((year * 13 + month) * 32 + day) * 24 + hour) * 60 + minute) * 60
    // + second) * 10^6 + microseconds) cut to the column's digits, big-endian.
    uint64_t v = byte_order::LoadBe(p, kDateTimeHiresBytes[digits]) * static_cast<uint64_t>(kMicroPowers[6 - digits]);
    parts.micro = static_cast<uint32_t>(v % 1000000);
    v /= 1000000;
    parts.second = static_cast<unsigned>(v % 60);
    v /= 60;
    parts.minute = static_cast<unsigned>(v % 60);
    v /= 60;
    parts.hour = static_cast<unsigned>(v % 24);
    v /= 24;
    parts.day = static_cast<unsigned>(v % 32);
    v /= 32;
    parts.month = static_cast<unsigned>(v % 13);
    parts.year = static_cast<unsigned>(v / 13);
    return true;
}

bool DecodeHiresTime(int digits, const unsigned char *p, CTemporalParts &parts)
{
    // MariaDB's form: microseconds cut to the column's digits, offset so that the
    // smallest time (-838:59:59.999999) is 0, big-endian.
    const int64_t scale = kMicroPowers[6 - digits];
    const int64_t zero = 3020400LL * 1000000 / scale;
    int64_t v = (static_cast<int64_t>(byte_order::LoadBe(p, kTimeHiresBytes[digits])) - zero) * scale;
    parts.negative = v < 0;
    if (v < 0)
        v = -v;
    parts.micro = static_cast<uint32_t>(v % 1000000);
    const int64_t seconds = v / 1000000;
    parts.hour = static_cast<unsigned>(seconds / 3600);
    parts.minute = static_cast<unsigned>((seconds / 60) % 60);
    parts.second = static_cast<unsigned>(seconds % 60);
    return true;
}

} // namespace

bool DecodeTemporal(int type, int digits, const unsigned char *p, CTemporalParts &parts)
{
    parts = CTemporalParts();
    digits = std::clamp(digits, 0, 6);
    switch (type) {
    case MYSQL_TYPE_DATETIME2:
        return DecodeDatetime2(digits, p, parts);
    case MYSQL_TYPE_TIME2:
        return DecodeTime2(digits, p, parts);
    case MYSQL_TYPE_TIMESTAMP2:
    case MYSQL_TYPE_TIMESTAMP:
        return DecodeTimestamp(type == MYSQL_TYPE_TIMESTAMP2, digits, p, parts);
    case MYSQL_TYPE_DATETIME:
        return DecodeHiresDatetime(digits, p, parts);
    case MYSQL_TYPE_TIME:
        return DecodeHiresTime(digits, p, parts);
    default:
        return false;
    }
}

// ---- FLOAT, DOUBLE ------------------------------------------------------------------------

void FormatFloat(std::string &out, const unsigned char *p)
{
    float x;
    std::memcpy(&x, p, 4);
    if (std::isfinite(x)) {
        std::string t;
        AppendFixed(t, static_cast<double>(x), 6);
        float back = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), back);
        if (r.ec == std::errc() && back == x) {
            out.append(t);
            return;
        }
    }
    AppendShortest(out, x);
}

namespace {

// |x| to ten decimals, exactly as the fixed-point text of the binary value rounded half to
// even, computed in integers: true with digits (the text, no sign) and whether the decimal
// value reads back as x. False for values outside the range it handles (zero, subnormal,
// 2^63 and above, below about 2^-74, a power of two whose lower neighbour is closer): the
// caller then takes the general route.
bool TenDecimalsExact(double x, char *digits, char *&digitsEnd, bool &readsBack)
{
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    if (exponent == 0 || exponent == 0x7FF || fraction == 0)
        return false;
    using U128 = unsigned __int128;
    const uint64_t mantissa = fraction | (uint64_t(1) << 52);
    const int e = exponent - 1075; // |x| = mantissa * 2^e
    constexpr uint64_t kScale = 10000000000ULL;
    U128 n;
    U128 distance; // |n * 2^-e - mantissa * 10^10| in units of 2^e (0 when e >= 0)
    if (e >= 0) {
        if (e > 10)
            return false;
        n = (U128(mantissa) << e) * kScale;
        distance = 0;
    } else {
        const int shift = -e;
        if (shift > 120)
            return false;
        const U128 product = U128(mantissa) * kScale;
        const U128 q = product >> shift;
        const U128 rem = product - (q << shift);
        const U128 half = U128(1) << (shift - 1);
        const bool up = rem > half || (rem == half && (q & 1) != 0);
        n = up ? q + 1 : q;
        distance = up ? (U128(1) << shift) - rem : rem;
    }
    // The nearest double to n / 10^10 is x when the distance is below half a unit of x's
    // last place (a tie goes to the even mantissa).
    constexpr uint64_t kHalfScale = kScale / 2;
    readsBack = distance < kHalfScale || (distance == kHalfScale && (mantissa & 1) == 0);

    const uint64_t whole = static_cast<uint64_t>(n / kScale);
    uint64_t decimals = static_cast<uint64_t>(n % kScale);
    char *p = digits;
    const auto wholeEnd = std::to_chars(p, p + 24, whole);
    p = wholeEnd.ptr;
    *p++ = '.';
    for (int i = 9; i >= 0; --i) {
        p[i] = static_cast<char>('0' + decimals % 10);
        decimals /= 10;
    }
    digitsEnd = p + 10;
    return true;
}

} // namespace

void FormatDouble(std::string &out, const unsigned char *p)
{
    double x;
    std::memcpy(&x, p, 8);
    if (!std::isfinite(x)) {
        AppendShortest(out, x);
        return;
    }
    // Ten decimals of |x|; a value below 1 has no "0" before its point. Built in place in
    // a local buffer (one slot before it for the sign, two after it for the "00").
    const double a = std::fabs(x);
    char buffer[420];
    char *first = buffer + 1;
    char *last = first;
    bool readsBack = false;
    const bool exact = TenDecimalsExact(a, first, last, readsBack);
    if (!exact) {
        const auto fixed = std::to_chars(first, buffer + sizeof buffer - 2, a, std::chars_format::fixed, 10);
        if (fixed.ec == std::errc())
            last = fixed.ptr;
    }
    if (a < 1.0 && last > first && *first == '0')
        ++first;
    if (x < 0)
        *--first = '-';
    if (last > first && *first != '.') {
        while (last > first && last[-1] == '0')
            --last;
    }
    *last++ = '0';
    *last++ = '0';
    if (exact) {
        if (readsBack)
            AppendFresh(out, first, static_cast<size_t>(last - first));
        else
            AppendShortest(out, x);
        return;
    }
    double back = 0;
    // from_chars takes no leading '-' before a point-first number's sign; read the sign apart.
    const bool negative = *first == '-';
    const auto r = std::from_chars(first + (negative ? 1 : 0), last, back);
    if (r.ec == std::errc() && r.ptr == last && (negative ? -back : back) == x) {
        AppendFresh(out, first, static_cast<size_t>(last - first));
        return;
    }
    AppendShortest(out, x);
}

// ---- old DECIMAL --------------------------------------------------------------------------

int OldDecimalWidth(const COLUMNINFO &column)
{
    // nLength is 100 * decimals + precision + 2, as for NEWDECIMAL; the field holds the
    // digits, a point when there are decimals, and a sign place unless UNSIGNED.
    const int decimals = column.nLength / 100;
    const int precision = column.nLength % 100 - 2;
    return std::max(0, precision + (decimals > 0 ? 1 : 0) + (column.bUnsigned ? 0 : 1));
}

bool AppendOldDecimalText(std::string &out, const unsigned char *p, int64_t width)
{
    // ASCII digits right-aligned in the field: leading spaces (or zeros of ZEROFILL), an
    // optional sign, digits and at most one point.
    int64_t i = 0;
    while (i < width && p[i] == ' ')
        ++i;
    const int64_t first = i;
    if (i < width && (p[i] == '-' || p[i] == '+'))
        ++i;
    bool digit = false, point = false;
    for (; i < width; ++i) {
        if (p[i] >= '0' && p[i] <= '9')
            digit = true;
        else if (p[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    if (!digit)
        return false;
    AppendFresh(out, reinterpret_cast<const char *>(p + first), static_cast<size_t>(width - first));
    return true;
}

// ---- by type ------------------------------------------------------------------------------

int ScalarValueSize(const COLUMNINFO &column)
{
    if (const int digits = TemporalFractionDigits(column); digits > 0)
        return TemporalStoredSize(column.nType, digits);
    switch (column.nType) {
    case MYSQL_TYPE_TIMESTAMP2:
    case MYSQL_TYPE_DATETIME2:
    case MYSQL_TYPE_TIME2:
        return TemporalStoredSize(column.nType, 0);
    case MYSQL_TYPE_DECIMAL:
        return std::max(0, OldDecimalWidth(column));
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_YEAR:
        return 1;
    case MYSQL_TYPE_SHORT:
        return 2;
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_NEWDATE:
        return 3;
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_TIMESTAMP:
        return 4;
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DATETIME:
        return 8;
    case MYSQL_TYPE_NEWDECIMAL:
        return DecimalBinarySize(column.nLength);
    default:
        return 0;
    }
}

bool AppendScalarText(std::string &out, const COLUMNINFO &column, const unsigned char *p, int64_t available)
{
    const int size = ScalarValueSize(column);
    if (size <= 0 || available < size)
        return false;
    // The formats with fractional seconds print as the server prints them.
    const int digits = TemporalFractionDigits(column);
    if (digits > 0 || column.nType == MYSQL_TYPE_TIMESTAMP2 || column.nType == MYSQL_TYPE_DATETIME2 ||
        column.nType == MYSQL_TYPE_TIME2) {
        CTemporalParts parts;
        if (!DecodeTemporal(column.nType, digits, p, parts))
            return false;
        if (column.nType == MYSQL_TYPE_TIME || column.nType == MYSQL_TYPE_TIME2)
            AppendServerTime(out, parts, digits);
        else
            AppendServerDateTime(out, parts, digits);
        return true;
    }
    switch (column.nType) {
    case MYSQL_TYPE_DECIMAL:
        return AppendOldDecimalText(out, p, size);
    case MYSQL_TYPE_TINY:
        if (column.bUnsigned)
            AppendUnsigned(out, p[0]);
        else
            AppendSigned(out, static_cast<int8_t>(p[0]));
        return true;
    case MYSQL_TYPE_SHORT: {
        const uint32_t v = ReadLittleEndianInt(2, p);
        if (column.bUnsigned)
            AppendUnsigned(out, v);
        else
            AppendSigned(out, static_cast<int16_t>(v));
        return true;
    }
    case MYSQL_TYPE_INT24: {
        const uint32_t v = ReadLittleEndianInt(3, p);
        if (column.bUnsigned)
            AppendUnsigned(out, v);
        else
            AppendSigned(out, (v & 0x800000u) ? static_cast<int64_t>(v) - 0x1000000 : static_cast<int64_t>(v));
        return true;
    }
    case MYSQL_TYPE_LONG: {
        const uint32_t v = ReadLittleEndianInt(4, p);
        if (column.bUnsigned)
            AppendUnsigned(out, v);
        else
            AppendSigned(out, static_cast<int32_t>(v));
        return true;
    }
    case MYSQL_TYPE_LONGLONG: {
        const uint64_t v = ReadLittleEndian64(8, p);
        if (column.bUnsigned)
            AppendUnsigned(out, v);
        else
            AppendSigned(out, static_cast<int64_t>(v));
        return true;
    }
    case MYSQL_TYPE_YEAR:
        // A stored 0 is the year 0000, not 1900.
        if (p[0] == 0)
            out.append("0000");
        else
            AppendUnsigned(out, 1900u + p[0]);
        return true;
    case MYSQL_TYPE_FLOAT:
        FormatFloat(out, p);
        return true;
    case MYSQL_TYPE_DOUBLE:
        FormatDouble(out, p);
        return true;
    case MYSQL_TYPE_NEWDECIMAL:
        FormatNewDecimal(out, p, column.nLength);
        return true;
    case MYSQL_TYPE_TIMESTAMP:
        FormatTimestamp(out, p);
        return true;
    case MYSQL_TYPE_NEWDATE:
        FormatDate3(out, p);
        return true;
    case MYSQL_TYPE_TIME:
        AppendTimeText(out, p);
        return true;
    case MYSQL_TYPE_DATETIME:
        AppendDateTimeText(out, p);
        return true;
    default:
        return false;
    }
}

std::string_view PreviewStringBytes(const unsigned char *p, int64_t size, int64_t maxChars)
{
    if (size <= 0 || maxChars <= 0)
        return {};
    const int64_t limit = size < maxChars ? size : maxChars;
    const void *zero = std::memchr(p, 0, static_cast<size_t>(limit));
    const int64_t n = zero ? static_cast<const unsigned char *>(zero) - p : limit;
    return std::string_view(reinterpret_cast<const char *>(p), static_cast<size_t>(n));
}
