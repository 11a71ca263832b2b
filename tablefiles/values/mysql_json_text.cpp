#include "tablefiles/values/mysql_json_text.h"

#include "platform/byte_order.h"
#include "tablefiles/values/decimal_digits.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The type byte of a value.
enum JsonType : unsigned {
    kSmallObject = 0x00,
    kLargeObject = 0x01,
    kSmallArray = 0x02,
    kLargeArray = 0x03,
    kLiteral = 0x04,
    kInt16 = 0x05,
    kUint16 = 0x06,
    kInt32 = 0x07,
    kUint32 = 0x08,
    kInt64 = 0x09,
    kUint64 = 0x0A,
    kDouble = 0x0B,
    kString = 0x0C,
    kOpaque = 0x0F,
};

enum Literal : unsigned { kNull = 0, kTrue = 1, kFalse = 2 };

// The column types an opaque value names and this text gives a form of its own.
enum OpaqueType : unsigned {
    kOpaqueTimestamp = 7,
    kOpaqueDate = 10,
    kOpaqueTime = 11,
    kOpaqueDatetime = 12,
    kOpaqueDecimal = 246,
};

// A text at most this many times the value's bytes, plus a little for the smallest values:
// the longest a sound value makes is a string of control characters, six characters a byte.
constexpr int64_t kTextPerByte = 8;
constexpr int64_t kTextSlack = 64;

using decimal_digits::kDigitBytes;
using decimal_digits::kPowersOfTen;

// Values that live in their entry of an object or array instead of at an offset.
bool IsInlined(unsigned type, bool large)
{
    return type == kLiteral || type == kInt16 || type == kUint16 || (large && (type == kInt32 || type == kUint32));
}

// Length of a UTF-8 sequence starting at p (at most n bytes there), 0 when it is not one.
int Utf8SequenceLength(const unsigned char *p, int64_t n)
{
    const unsigned c = p[0];
    if (c < 0x80)
        return 1;
    int length;
    unsigned lowest;
    unsigned code;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        lowest = 0x80;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        lowest = 0x800;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        lowest = 0x10000;
        code = c & 0x07;
    } else {
        return 0;
    }
    if (n < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

class CJsonTextWriter
{
public:
    CJsonTextWriter(std::string &out, int64_t limit) : m_out(out), m_start(out.size()), m_limit(limit) {}

    // The value of the given type whose bytes start at p, with size bytes available to it.
    bool Value(unsigned type, const unsigned char *p, int64_t size, int depth)
    {
        switch (type) {
        case kSmallObject: return Container(p, size, true, false, depth);
        case kLargeObject: return Container(p, size, true, true, depth);
        case kSmallArray: return Container(p, size, false, false, depth);
        case kLargeArray: return Container(p, size, false, true, depth);
        default: return Scalar(type, p, size);
        }
    }

private:
    bool WithinLimit() const { return static_cast<int64_t>(m_out.size() - m_start) <= m_limit; }

    // An object or array: element count and byte size, the key entries (objects), the value
    // entries, then the keys and the values the entries point at, offsets counted from p.
    bool Container(const unsigned char *p, int64_t available, bool object, bool large, int depth)
    {
        if (depth >= kMySqlJsonMaxDepth)
            return false;
        const int offsetSize = large ? 4 : 2;
        if (available < 2 * offsetSize)
            return false;
        const int64_t count = static_cast<int64_t>(byte_order::LoadLe(p, offsetSize));
        const int64_t size = static_cast<int64_t>(byte_order::LoadLe(p + offsetSize, offsetSize));
        if (size > available)
            return false;
        const int64_t keyEntrySize = object ? offsetSize + 2 : 0;
        const int64_t valueEntrySize = 1 + offsetSize;
        const int64_t headerEnd = 2 * offsetSize + count * (keyEntrySize + valueEntrySize);
        if (headerEnd > size)
            return false;
        m_out.push_back(object ? '{' : '[');
        for (int64_t i = 0; i < count; ++i) {
            if (i > 0)
                m_out.append(", ");
            if (object) {
                const unsigned char *entry = p + 2 * offsetSize + i * keyEntrySize;
                const int64_t keyAt = static_cast<int64_t>(byte_order::LoadLe(entry, offsetSize));
                const int64_t keyLength = static_cast<int64_t>(byte_order::LoadLe(entry + offsetSize, 2));
                if (keyAt < headerEnd || keyAt > size || keyLength > size - keyAt)
                    return false;
                if (!QuotedString(p + keyAt, keyLength))
                    return false;
                m_out.append(": ");
            }
            const unsigned char *entry = p + 2 * offsetSize + count * keyEntrySize + i * valueEntrySize;
            const unsigned type = entry[0];
            if (IsInlined(type, large)) {
                if (!Scalar(type, entry + 1, offsetSize))
                    return false;
            } else {
                const int64_t at = static_cast<int64_t>(byte_order::LoadLe(entry + 1, offsetSize));
                if (at < headerEnd || at >= size)
                    return false;
                if (!Value(type, p + at, size - at, depth + 1))
                    return false;
            }
            if (!WithinLimit())
                return false;
        }
        m_out.push_back(object ? '}' : ']');
        return true;
    }

    // The variable-length length before a string or an opaque value: seven bits a byte, low
    // bits first, the top bit set on every byte but the last; at most five bytes and 32 bits.
    static bool ReadLength(const unsigned char *p, int64_t available, int64_t &length, int64_t &lengthBytes)
    {
        uint64_t value = 0;
        for (int i = 0; i < 5 && i < available; ++i) {
            value |= static_cast<uint64_t>(p[i] & 0x7F) << (7 * i);
            if ((p[i] & 0x80) == 0) {
                if (value > 0xFFFFFFFFu)
                    return false;
                length = static_cast<int64_t>(value);
                lengthBytes = i + 1;
                return true;
            }
        }
        return false;
    }

    bool Scalar(unsigned type, const unsigned char *p, int64_t available)
    {
        switch (type) {
        case kLiteral:
            if (available < 1)
                return false;
            switch (p[0]) {
            case kNull: m_out.append("null"); return true;
            case kTrue: m_out.append("true"); return true;
            case kFalse: m_out.append("false"); return true;
            default: return false;
            }
        case kInt16:
            return available >= 2 && Number(static_cast<int16_t>(byte_order::LoadLe(p, 2)));
        case kUint16:
            return available >= 2 && Number(static_cast<uint16_t>(byte_order::LoadLe(p, 2)));
        case kInt32:
            return available >= 4 && Number(static_cast<int32_t>(byte_order::LoadLe(p, 4)));
        case kUint32:
            return available >= 4 && Number(static_cast<uint32_t>(byte_order::LoadLe(p, 4)));
        case kInt64:
            return available >= 8 && Number(static_cast<int64_t>(byte_order::LoadLe(p, 8)));
        case kUint64:
            return available >= 8 && Number(byte_order::LoadLe(p, 8));
        case kDouble:
            return available >= 8 && Double(std::bit_cast<double>(byte_order::LoadLe(p, 8)));
        case kString: {
            int64_t length = 0, lengthBytes = 0;
            if (!ReadLength(p, available, length, lengthBytes) || length > available - lengthBytes)
                return false;
            return QuotedString(p + lengthBytes, length);
        }
        case kOpaque: {
            if (available < 1)
                return false;
            int64_t length = 0, lengthBytes = 0;
            if (!ReadLength(p + 1, available - 1, length, lengthBytes) || length > available - 1 - lengthBytes)
                return false;
            return Opaque(p[0], p + 1 + lengthBytes, length);
        }
        default:
            return false;
        }
    }

    template <class Integer> bool Number(Integer value)
    {
        char text[24];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        m_out.append(text, static_cast<size_t>(end - text));
        return true;
    }

    // The shortest digits that read back as the same double; a whole number keeps ".0", so
    // that it reads back as a double and not as an integer.
    bool Double(double value)
    {
        if (!std::isfinite(value))
            return false;
        char text[40];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        const std::string_view digits(text, static_cast<size_t>(end - text));
        m_out.append(digits);
        if (digits.find_first_of(".e") == std::string_view::npos)
            m_out.append(".0");
        return true;
    }

    // A utf8mb4 string in double quotes, escaped as JSON wants: quote, backslash and the
    // control characters (the usual short escapes, the rest as \u00xx).
    bool QuotedString(const unsigned char *p, int64_t length)
    {
        m_out.push_back('"');
        int64_t run = 0;
        for (int64_t i = 0; i < length;) {
            const unsigned char c = p[i];
            if (c >= 0x80) {
                const int n = Utf8SequenceLength(p + i, length - i);
                if (n == 0)
                    return false;
                i += n;
                continue;
            }
            if (c >= 0x20 && c != '"' && c != '\\') {
                ++i;
                continue;
            }
            m_out.append(reinterpret_cast<const char *>(p + run), static_cast<size_t>(i - run));
            m_out.push_back('\\');
            switch (c) {
            case '"': m_out.push_back('"'); break;
            case '\\': m_out.push_back('\\'); break;
            case '\b': m_out.push_back('b'); break;
            case '\f': m_out.push_back('f'); break;
            case '\n': m_out.push_back('n'); break;
            case '\r': m_out.push_back('r'); break;
            case '\t': m_out.push_back('t'); break;
            default: {
                static const char hex[] = "0123456789abcdef";
                m_out.append("u00");
                m_out.push_back(hex[c >> 4]);
                m_out.push_back(hex[c & 0x0F]);
                break;
            }
            }
            run = ++i;
        }
        m_out.append(reinterpret_cast<const char *>(p + run), static_cast<size_t>(length - run));
        m_out.push_back('"');
        return true;
    }

    // A value of another column type: DECIMAL as its number, the temporal types as their
    // quoted texts, anything else as "base64:typeNN:" and its bytes in base64.
    bool Opaque(unsigned columnType, const unsigned char *p, int64_t length)
    {
        switch (columnType) {
        case kOpaqueDecimal: return Decimal(p, length);
        case kOpaqueDate:
        case kOpaqueTime:
        case kOpaqueDatetime:
        case kOpaqueTimestamp: return Temporal(columnType, p, length);
        default: return Base64(columnType, p, length);
        }
    }

    // Precision and scale bytes, then the value in the binary DECIMAL form: big-endian groups
    // of nine digits in four bytes (fewer digits in fewer bytes at the outer ends), the top
    // bit of the first byte set for values of zero and above, every bit inverted below zero.
    bool Decimal(const unsigned char *p, int64_t length)
    {
        if (length < 2)
            return false;
        const int precision = p[0];
        const int scale = p[1];
        if (precision < 1 || precision > 65 || scale > 30 || scale > precision)
            return false;
        const int integerDigits = precision - scale;
        const int integerGroups = integerDigits / 9, integerLead = integerDigits % 9;
        const int fractionGroups = scale / 9, fractionTail = scale % 9;
        const int bytes = 4 * integerGroups + kDigitBytes[integerLead] + 4 * fractionGroups + kDigitBytes[fractionTail];
        if (bytes != length - 2)
            return false;
        unsigned char value[40];
        std::memcpy(value, p + 2, static_cast<size_t>(bytes));
        const bool negative = (value[0] & 0x80) == 0;
        value[0] ^= 0x80;
        if (negative) {
            for (int i = 0; i < bytes; ++i)
                value[i] = static_cast<unsigned char>(~value[i]);
        }
        std::string integer, fraction;
        const unsigned char *v = value;
        const auto group = [&v](int width, int digits, std::string &text) {
            const uint32_t n = static_cast<uint32_t>(byte_order::LoadBe(v, width));
            v += width;
            if (n >= kPowersOfTen[digits])
                return false;
            char buffer[12];
            std::snprintf(buffer, sizeof buffer, "%0*u", digits, n);
            text.append(buffer);
            return true;
        };
        if (integerLead > 0 && !group(kDigitBytes[integerLead], integerLead, integer))
            return false;
        for (int i = 0; i < integerGroups; ++i) {
            if (!group(4, 9, integer))
                return false;
        }
        for (int i = 0; i < fractionGroups; ++i) {
            if (!group(4, 9, fraction))
                return false;
        }
        if (fractionTail > 0 && !group(kDigitBytes[fractionTail], fractionTail, fraction))
            return false;
        const size_t firstDigit = integer.find_first_not_of('0');
        integer.erase(0, firstDigit == std::string::npos ? integer.size() : firstDigit);
        const bool zero = integer.empty() && fraction.find_first_not_of('0') == std::string::npos;
        if (negative && !zero)
            m_out.push_back('-');
        m_out.append(integer.empty() ? "0" : integer);
        if (!fraction.empty()) {
            m_out.push_back('.');
            m_out.append(fraction);
        }
        return true;
    }

    // Eight bytes, a little-endian packed temporal value: the integer part above the low 24
    // bits (which hold the microseconds) is ((year * 13 + month) << 5 | day) << 17 |
    // hour << 12 | minute << 6 | second; a TIME keeps only the hour, minute and second.
    bool Temporal(unsigned columnType, const unsigned char *p, int64_t length)
    {
        if (length != 8)
            return false;
        int64_t packed = static_cast<int64_t>(byte_order::LoadLe(p, 8));
        const bool negative = packed < 0;
        if (negative) {
            if (columnType != kOpaqueTime || packed == INT64_MIN)
                return false;
            packed = -packed;
        }
        const uint64_t value = static_cast<uint64_t>(packed);
        const unsigned microseconds = static_cast<unsigned>(value & 0xFFFFFF);
        const uint64_t whole = value >> 24;
        const uint64_t hms = whole & 0x1FFFF;
        const unsigned second = static_cast<unsigned>(hms & 0x3F);
        const unsigned minute = static_cast<unsigned>((hms >> 6) & 0x3F);
        unsigned hour = static_cast<unsigned>(hms >> 12);
        if (microseconds > 999999 || second > 59 || minute > 59)
            return false;
        char text[64];
        if (columnType == kOpaqueTime) {
            hour = static_cast<unsigned>((whole >> 12) & 0x3FF);
            if (whole >> 22)
                return false;
            std::snprintf(text, sizeof text, "\"%s%02u:%02u:%02u.%06u\"", negative ? "-" : "", hour, minute, second,
                          microseconds);
        } else {
            const uint64_t ymd = whole >> 17;
            const unsigned day = static_cast<unsigned>(ymd & 0x1F);
            const uint64_t yearMonth = ymd >> 5;
            const unsigned month = static_cast<unsigned>(yearMonth % 13);
            const uint64_t year = yearMonth / 13;
            if (year > 9999 || hour > 23)
                return false;
            if (columnType == kOpaqueDate)
                std::snprintf(text, sizeof text, "\"%04u-%02u-%02u\"", static_cast<unsigned>(year), month, day);
            else
                std::snprintf(text, sizeof text, "\"%04u-%02u-%02u %02u:%02u:%02u.%06u\"", static_cast<unsigned>(year),
                              month, day, hour, minute, second, microseconds);
        }
        m_out.append(text);
        return true;
    }

    // Standard base64 with padding, a line break (written as the JSON escape \n) before every
    // 76 characters after the first line, as the server encodes it.
    bool Base64(unsigned columnType, const unsigned char *p, int64_t length)
    {
        static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        m_out.append("\"base64:type");
        Number(columnType);
        m_out.push_back(':');
        int lineLength = 0;
        for (int64_t i = 0; i < length; i += 3) {
            if (lineLength == 76) {
                m_out.append("\\n");
                lineLength = 0;
            }
            const int64_t left = length - i;
            const uint32_t bits = (uint32_t(p[i]) << 16) | (left > 1 ? uint32_t(p[i + 1]) << 8 : 0u) |
                                  (left > 2 ? uint32_t(p[i + 2]) : 0u);
            m_out.push_back(alphabet[(bits >> 18) & 0x3F]);
            m_out.push_back(alphabet[(bits >> 12) & 0x3F]);
            m_out.push_back(left > 1 ? alphabet[(bits >> 6) & 0x3F] : '=');
            m_out.push_back(left > 2 ? alphabet[bits & 0x3F] : '=');
            lineLength += 4;
        }
        m_out.push_back('"');
        return WithinLimit();
    }

    std::string &m_out;
    const size_t m_start;
    const int64_t m_limit;
};

} // namespace

bool AppendMySqlJsonText(std::string &out, const unsigned char *bytes, int64_t size)
{
    if (size <= 0 || !bytes) {
        // MySQL reads a value without bytes as JSON null (a NOT NULL column filled without a
        // value holds one).
        out.append("null");
        return true;
    }
    if (size > kMySqlJsonMaxBytes)
        return false;
    const size_t start = out.size();
    CJsonTextWriter writer(out, kTextPerByte * size + kTextSlack);
    const unsigned type = bytes[0];
    // A scalar of a type that lives inline in an entry is stored, at the top, right after its
    // type byte, as every other value is.
    const bool ok = (type <= kString || type == kOpaque) && writer.Value(type, bytes + 1, size - 1, 0);
    if (!ok || static_cast<int64_t>(out.size() - start) > kTextPerByte * size + kTextSlack) {
        out.resize(start);
        return false;
    }
    return true;
}
