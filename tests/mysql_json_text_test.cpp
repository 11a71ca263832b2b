// MySQL's binary JSON turned into JSON text: the text of every kind of value, and damaged
// values refused without a read outside them.
#include "tablefiles/values/mysql_json_text.h"

#include "support/mysql_json_builder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Seeds the output with "kept" so that a refused value can be shown to leave earlier text
// untouched. It returns only what was appended after those four characters. For example, Int16(3)
// gives "kept3" and so returns "3", while a refused value returns "".
std::string Text(const std::string &document, bool *ok = nullptr)
{
    std::string out = "kept";
    // The converter appends to out rather than replacing it. Its return value alone says whether
    // the bytes were converted.
    const bool converted =
        AppendMySqlJsonText(out, reinterpret_cast<const unsigned char *>(document.data()), int64_t(document.size()));
    if (ok)
        *ok = converted;
    if (!converted) {
        // A refusal must not leave half a value behind, because callers add converted text to text
        // they already hold.
        EXPECT_EQ(out, "kept") << "a refused value leaves the text as it was";
    }
    return out.substr(4);
}

// A strict check of JSON text (RFC 8259), so that a converted value is known to load into a
// json column: its CHECK refuses anything else, and the row with it.
class CJsonChecker
{
public:
    // Holds a reference, so the text must outlive the checker. Each use here builds the checker
    // and calls Valid in one full expression, which keeps a temporary such as Text(doc) alive long
    // enough.
    explicit CJsonChecker(const std::string &text) : m_s(text) {}
    // Accepts exactly one JSON value with optional whitespace around it, and nothing after it. The
    // position is never reset, so each checker is good for one call.
    bool Valid()
    {
        Space();
        if (!Value(0))
            return false;
        Space();
        return m_i == m_s.size();
    }

private:
    // Skips only the four whitespace characters JSON allows; a form feed or vertical tab stays and
    // makes the text fail.
    void Space()
    {
        while (m_i < m_s.size() && (m_s[m_i] == ' ' || m_s[m_i] == '\n' || m_s[m_i] == '\r' || m_s[m_i] == '\t'))
            ++m_i;
    }
    // Skips whitespace before matching, so "[ 1 , 2 ]" passes. Callers use the false result to end
    // a list or to refuse a missing separator.
    bool Take(char c)
    {
        Space();
        if (m_i < m_s.size() && m_s[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }
    // Has no whitespace skip of its own, because Value has already skipped it. A cut word such as
    // "tru" compares unequal and fails.
    bool Word(const char *w)
    {
        const size_t n = std::strlen(w);
        if (m_s.compare(m_i, n, w) != 0)
            return false;
        m_i += n;
        return true;
    }
    // Fails when no digit is consumed, which is how "-", "1." and "1e" are refused.
    bool Digits()
    {
        const size_t start = m_i;
        while (m_i < m_s.size() && m_s[m_i] >= '0' && m_s[m_i] <= '9')
            ++m_i;
        return m_i > start;
    }
    // Follows the JSON number grammar: an optional minus, then either a single 0 or a run of
    // digits, then an optional fraction and an optional exponent. "01" stops after the 0, and the
    // leftover 1 then fails the caller. A leading '+' fails at Digits.
    bool Number()
    {
        if (m_i < m_s.size() && m_s[m_i] == '-')
            ++m_i;
        if (m_i < m_s.size() && m_s[m_i] == '0')
            ++m_i;
        else if (!Digits())
            return false;
        // A point must be followed by at least one digit.
        if (m_i < m_s.size() && m_s[m_i] == '.') {
            ++m_i;
            if (!Digits())
                return false;
        }
        // The exponent sign is optional, but at least one digit must follow it, as in "1e+300".
        if (m_i < m_s.size() && (m_s[m_i] == 'e' || m_s[m_i] == 'E')) {
            ++m_i;
            if (m_i < m_s.size() && (m_s[m_i] == '+' || m_s[m_i] == '-'))
                ++m_i;
            if (!Digits())
                return false;
        }
        return true;
    }
    // Raw control bytes below 0x20 are refused, so a converter that forgets to escape them is
    // caught. Bytes of 0x80 and above are passed without any UTF-8 check.
    bool String()
    {
        if (!Take('"'))
            return false;
        while (m_i < m_s.size()) {
            const unsigned char c = static_cast<unsigned char>(m_s[m_i++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (m_i >= m_s.size())
                    return false;
                const char e = m_s[m_i++];
                if (e == 'u') {
                    for (int k = 0; k < 4; ++k) {
                        if (m_i >= m_s.size() || !std::isxdigit(static_cast<unsigned char>(m_s[m_i++])))
                            return false;
                    }
                } else if (std::strchr("\"\\/bfnrt", e) == nullptr || e == '\0') {
                    return false;
                }
            }
        }
        // Reaching the end before a closing quote means the string was cut short.
        return false;
    }
    // Recursion is capped at 200 levels, so deeply nested text is refused instead of using up the
    // stack.
    bool Value(int depth)
    {
        if (depth > 200)
            return false;
        Space();
        if (m_i >= m_s.size())
            return false;
        const char c = m_s[m_i];
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++m_i;
            // An empty container closes straight after its opening bracket, as in "[]" or "{ }".
            if (Take(close))
                return true;
            // Each object member needs a string key and a colon before its value. A trailing
            // comma, as in "[1,]", fails because the value parse then meets the ']'.
            do {
                if (c == '{' && (!String() || !Take(':')))
                    return false;
                if (!Value(depth + 1))
                    return false;
            } while (Take(','));
            return Take(close);
        }
        if (c == '"')
            return String();
        if (c == 't')
            return Word("true");
        if (c == 'f')
            return Word("false");
        if (c == 'n')
            return Word("null");
        // Every other first character goes to Number, which refuses anything that is not a digit
        // or a minus.
        return Number();
    }

    const std::string &m_s;
    size_t m_i = 0;
};

} // namespace

TEST(MySqlJsonText, EveryKindOfValue)
{
    using namespace jbin;
    // A null text marks a case whose expected text is too long to write inline, and it is compared
    // further down.
    const struct {
        CJsonBin value;
        const char *text;
    } cases[] = {
        {Null(), "null"},
        {Bool(true), "true"},
        {Bool(false), "false"},
        {Int16(-32768), "-32768"},
        {Uint16(65535), "65535"},
        {Int32(std::numeric_limits<int32_t>::min()), "-2147483648"},
        {Uint32(4294967295u), "4294967295"},
        {Int64(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {Uint64(std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
        {Double(3.25), "3.25"},
        {Double(2.0), "2.0"},
        {Double(-0.0), "-0.0"},
        {Double(0.1), "0.1"},
        {Double(1e300), "1e+300"},
        {Double(-2.5e-300), "-2.5e-300"},
        {String(""), "\"\""},
        {String("quote\" back\\ slash/"), "\"quote\\\" back\\\\ slash/\""},
        {String(std::string("\b\f\n\r\t\x01\x1f\x7f", 8) + std::string(1, '\0')),
         "\"\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\\u0000\""},
        {String("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"), "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        // A string of 200 bytes has a two-byte length.
        {String(std::string(200, 'x')), nullptr},
        {Array({}), "[]"},
        {Object({}), "{}"},
        {Array({}, true), "[]"},
        {Object({}, true), "{}"},
        {Object({{"a", Int16(1)}, {"b", Array({Bool(true), Null()})}}), "{\"a\": 1, \"b\": [true, null]}"},
        // Large forms inline 32-bit integers in their entries; small forms point at them.
        {Object({{"n", Int32(-70000)}, {"u", Uint32(70000)}, {"s", String("x")}}, true),
         "{\"n\": -70000, \"u\": 70000, \"s\": \"x\"}"},
        {Array({Int32(-70000), Uint32(70000), Int64(5), Double(1.5)}), "[-70000, 70000, 5, 1.5]"},
        {Array({Array({Object({{"k\"ey", Array({}, true)}}, true)}), Object({})}, true),
         "[[{\"k\\\"ey\": []}], {}]"},
        {Date(2015, 1, 15), "\"2015-01-15\""},
        {Date(0, 0, 0), "\"0000-00-00\""},
        {Datetime(2015, 1, 15, 23, 24, 25, 100), "\"2015-01-15 23:24:25.000100\""},
        {Datetime(1999, 12, 31, 0, 0, 1, 999999, 7), "\"1999-12-31 00:00:01.999999\""},
        {Time(false, 12, 34, 56, 500000), "\"12:34:56.500000\""},
        {Time(true, 838, 59, 59, 0), "\"-838:59:59.000000\""},
        {Time(false, 0, 0, 0, 0), "\"00:00:00.000000\""},
        {Decimal(5, 2, "-12.50"), "-12.50"},
        {Decimal(5, 2, "0.05"), "0.05"},
        {Decimal(2, 2, "-0.99"), "-0.99"},
        {Decimal(10, 0, "1000000005"), "1000000005"},
        {Decimal(20, 10, "1234567890.0123456789"), "1234567890.0123456789"},
        {Decimal(65, 30, "-12345678901234567890123456789012345.123456789012345678901234567890"),
         "-12345678901234567890123456789012345.123456789012345678901234567890"},
        {Decimal(5, 2, "0"), "0.00"},
        {Opaque(15, "abc"), "\"base64:type15:YWJj\""},
        {Opaque(252, std::string("\xff\x00\x01", 3)), "\"base64:type252:/wAB\""},
        {Opaque(13, ""), "\"base64:type13:\""},
    };
    // Each case must convert, match its text exactly, and pass the strict checker, so that it
    // would load into a json column.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(string of 200)");
        bool ok = false;
        const std::string text = Text(c.value.Document(), &ok);
        // ASSERT stops at the first refused case, because the text of a refused value would say
        // nothing.
        ASSERT_TRUE(ok);
        if (c.text) {
            EXPECT_EQ(text, c.text);
        } else {
            // The 200-byte string must come back whole, which checks that its two-byte length is
            // read fully.
            EXPECT_EQ(text, "\"" + std::string(200, 'x') + "\"");
        }
        EXPECT_TRUE(CJsonChecker(text).Valid()) << text;
    }
    // A value without bytes is what MySQL reads it as: JSON null.
    EXPECT_EQ(Text(""), "null");
}

// Opaque bytes longer than 57 go on a new base64 line every 76 characters, as the server
// writes them; the line break is escaped, so the text stays one valid JSON string.
TEST(MySqlJsonText, LongOpaqueValuesBreakTheirBase64Lines)
{
    // Base64 of 60 bytes is 80 characters. The first 57 bytes fill one 76-character line, and the
    // last 3 bytes give 4 characters after the escaped break.
    const std::string bytes(60, '\xAB');
    const std::string text = Text(jbin::Opaque(249, bytes).Document());
    // The prefix is 16 characters: the quote, "base64:" and "type249:".
    ASSERT_EQ(text.substr(0, 16), "\"base64:type249:");
    // Drops the 16-character prefix and the closing quote, leaving 76 + 2 + 4 characters.
    const std::string encoded = text.substr(16, text.size() - 17);
    ASSERT_EQ(encoded.size(), 76u + 2u + 4u);
    EXPECT_EQ(encoded.substr(76, 2), "\\n");
    EXPECT_EQ(encoded.substr(78), "q6ur");
    EXPECT_TRUE(CJsonChecker(text).Valid());
}

// Doubles keep their exact value: the digits read back as the same bits.
TEST(MySqlJsonText, DoublesReadBackExactly)
{
    // Covers sums that round, the smallest normal and smallest subnormal values, the largest
    // finite double, and very large and very small magnitudes.
    const double values[] = {0.1 + 0.2, 1.0 / 3.0, -2.2250738585072014e-308, 4.9e-324, 1.7976931348623157e308,
                             123456789012345678.0, 9007199254740993.0, -1e-7, 1e21, 5e-5};
    for (double v : values) {
        const std::string text = Text(jbin::Double(v).Document());
        double back = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(result.ec, std::errc()) << text;
        // Comparing bits rather than using == demands the identical double, sign included.
        EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(v)) << text;
        EXPECT_TRUE(CJsonChecker(text).Valid()) << text;
    }
}

// Nesting up to MySQL's own depth converts; one level more is refused rather than followed.
TEST(MySqlJsonText, NestingDepthIsCapped)
{
    // Exactly the maximum depth must convert, and one level more must be refused.
    for (int depth : {kMySqlJsonMaxDepth, kMySqlJsonMaxDepth + 1}) {
        CJsonBin value = jbin::Int16(7);
        for (int i = 0; i < depth; ++i)
            value = (i % 2) ? jbin::Array({value}) : jbin::Object({{"k", value}}, true);
        bool ok = false;
        const std::string text = Text(value.Document(), &ok);
        EXPECT_EQ(ok, depth == kMySqlJsonMaxDepth) << depth;
        if (ok) {
            EXPECT_TRUE(CJsonChecker(text).Valid());
        }
    }
}

namespace {

// Builds raw bytes from ints; char(b) keeps the low 8 bits, so values from 0x80 to 0xFF are
// written as those bytes.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string out;
    for (int b : bytes)
        out.push_back(char(b));
    return out;
}

} // namespace

TEST(MySqlJsonText, DamagedValuesAreRefused)
{
    using namespace jbin;
    // The builder can encode NaN and infinity, although JSON text has no form for either, so both
    // must be refused.
    const std::string nan = Double(std::numeric_limits<double>::quiet_NaN()).Document();
    const std::string inf = Double(-std::numeric_limits<double>::infinity()).Document();
    const struct {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"a type byte alone", Bytes({0x00})},
        {"an unknown type", Bytes({0x0D, 0x01})},
        {"an unknown literal", Bytes({0x04, 0x03})},
        {"a number cut short", Bytes({0x09, 1, 2, 3, 4, 5, 6, 7})},
        {"a double that is no number", nan},
        {"an infinite double", inf},
        {"a string longer than the value", Bytes({0x0C, 0x05, 'a', 'b'})},
        {"a string length without its last byte", Bytes({0x0C, 0x80})},
        {"a string length of six bytes", Bytes({0x0C, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01})},
        {"a string length above 32 bits", Bytes({0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"an overlong UTF-8 sequence", Bytes({0x0C, 0x02, 0xC0, 0x80})},
        {"a UTF-8 surrogate", Bytes({0x0C, 0x03, 0xED, 0xA0, 0x80})},
        {"a UTF-8 sequence cut short", Bytes({0x0C, 0x02, 0xE2, 0x82})},
        {"a byte that starts no UTF-8 sequence", Bytes({0x0C, 0x01, 0xF8})},
        {"an array header cut short", Bytes({0x02, 0x01, 0x00, 0x07})},
        {"an array larger than the value", Bytes({0x02, 0x01, 0x00, 0x08, 0x00, 0x04, 0x01, 0x00})},
        {"more entries than the array's size holds", Bytes({0x02, 0x02, 0x00, 0x07, 0x00, 0x04, 0x01, 0x00})},
        {"a value offset inside the header",
         Bytes({0x02, 0x01, 0x00, 0x09, 0x00, 0x0C, 0x02, 0x00, 0x01, 'x'})},
        {"a value offset past the array", Bytes({0x02, 0x01, 0x00, 0x07, 0x00, 0x0C, 0x07, 0x00})},
        {"a key past the object",
         Bytes({0x00, 0x01, 0x00, 0x0C, 0x00, 0x0B, 0x00, 0x02, 0x00, 0x04, 0x00, 0x00, 'k'})},
        {"a key offset inside the header",
         Bytes({0x00, 0x01, 0x00, 0x0C, 0x00, 0x02, 0x00, 0x01, 0x00, 0x04, 0x00, 0x00, 'k'})},
        {"a large object's count beyond its bytes", Bytes({0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x08, 0, 0, 0})},
        {"a 32-bit integer inline in a small array", Bytes({0x02, 0x01, 0x00, 0x07, 0x00, 0x07, 0x05, 0x00})},
        {"an opaque value without its type", Bytes({0x0F})},
        {"an opaque value longer than the value", Bytes({0x0F, 0x0F, 0x04, 'a'})},
        {"a DECIMAL without scale", Opaque(246, Bytes({5})).Document()},
        {"a DECIMAL of precision 0", Opaque(246, Bytes({0, 0, 0x80})).Document()},
        {"a DECIMAL of precision 66", Opaque(246, Bytes({66, 0}) + std::string(30, '\x80')).Document()},
        {"a DECIMAL whose scale exceeds its precision", Opaque(246, Bytes({2, 3, 0x80, 0x00})).Document()},
        {"a DECIMAL of the wrong size", Opaque(246, Bytes({5, 2, 0x80, 0x00})).Document()},
        {"a DECIMAL group above nine digits", Opaque(246, Bytes({9, 0, 0xBB, 0x9A, 0xCA, 0x00})).Document()},
        {"a DECIMAL lead digits above their count", Opaque(246, Bytes({3, 2, 0x8A, 0x00})).Document()},
        {"a DATE of seven bytes", Opaque(10, std::string(7, '\0')).Document()},
        {"a negative DATETIME", Opaque(12, std::string(7, '\0') + "\x80").Document()},
        {"a DATETIME at hour 24", Datetime(2000, 1, 1, 24, 0, 0, 0).Document()},
        {"a TIME at minute 60", Time(false, 1, 60, 0, 0).Document()},
        {"a TIME with a million microseconds", Time(false, 1, 0, 0, 1000000).Document()},
    };
    // Every case must be refused, and Text also checks that each refusal leaves the earlier text
    // as it was.
    for (const auto &c : cases) {
        bool ok = true;
        Text(c.bytes, &ok);
        EXPECT_FALSE(ok) << c.what;
    }
}

// Offsets that point back at one shared part could make a few bytes spell a text of any
// length (each level naming the next one twice doubles it); such a value is refused at the
// length a sound value of its size could have, without the time or memory of following it.
TEST(MySqlJsonText, SharedPartsCannotInflateTheText)
{
    // Level i: a small array of two entries, both at offset 10, where level i + 1 starts.
    std::string doc(1, '\x02');
    // If every pointer were followed, each of the 60 levels would double the text, giving 2^60
    // copies of the innermost "[]".
    const int levels = 60;
    for (int i = 0; i < levels; ++i) {
        // The size covers this level's 10 bytes, every deeper level and the final 4 bytes. For i =
        // 59 that is 10 * 1 + 4 = 14.
        const int size = 10 * (levels - i) + 4;
        // Each level has a count of 2, a two-byte size, and two entries of type 0x02, both at
        // offset 10, just past this 10-byte header.
        doc += Bytes({0x02, 0x00, size & 0xFF, size >> 8, 0x02, 0x0A, 0x00, 0x02, 0x0A, 0x00});
    }
    // Element count 0 and size 4, so the header is the whole array.
    doc += Bytes({0x00, 0x00, 0x04, 0x00}); // the innermost: an empty array
    bool ok = true;
    Text(doc, &ok);
    EXPECT_FALSE(ok);
}

// Every byte of a value changed, and every length cut from it: each result is refused or is
// valid JSON, and nothing is read outside the value (the ASan build checks that).
TEST(MySqlJsonText, MutatedValuesGiveValidTextOrNone)
{
    using namespace jbin;
    // Mixes every kind of value and both container forms, so the mutations below reach each
    // decoding branch.
    const CJsonBin value = Object(
        {{"id", Int16(7)},
         {"name", String("caf\xC3\xA9 \"x\"")},
         {"list", Array({Int32(-5), Uint64(9), Double(2.5), Null(), Bool(false), Array({}, true)})},
         {"when", Datetime(2020, 2, 29, 12, 0, 0, 5)},
         {"price", Decimal(7, 2, "-19.99")},
         {"blob", Opaque(252, "xyz")},
         {"deep", Object({{"a", Object({{"b", Array({String("c")}, true)}})}}, true)}});
    const std::string doc = value.Document();
    // The unchanged document must convert to valid text; otherwise every mutation result below
    // would mean nothing.
    ASSERT_TRUE(CJsonChecker(Text(doc)).Valid());
    int refused = 0, converted = 0;
    // Every prefix is tried. Cut 0 is the empty value, which converts to "null".
    for (size_t cut = 0; cut < doc.size(); ++cut) {
        bool ok = false;
        const std::string text = Text(doc.substr(0, cut), &ok);
        if (ok) {
            EXPECT_TRUE(CJsonChecker(text).Valid()) << "cut at " << cut;
        }
    }
    for (size_t at = 0; at < doc.size(); ++at) {
        // Besides a fixed set of type-like and boundary bytes, flipping the low bit always yields
        // a byte that differs from the original.
        for (int b : {0x00, 0x01, 0x02, 0x03, 0x04, 0x0C, 0x0F, 0x7F, 0x80, 0xFF, uint8_t(doc[at]) ^ 0x01}) {
            std::string mutated = doc;
            mutated[at] = char(b);
            // The copy holds exactly the value's bytes, so ASan sees any read past them.
            std::vector<unsigned char> exact(mutated.begin(), mutated.end());
            // Starts empty, so a refused value must leave nothing behind.
            std::string out;
            const bool ok = AppendMySqlJsonText(out, exact.data(), int64_t(exact.size()));
            if (ok) {
                ++converted;
                EXPECT_TRUE(CJsonChecker(out).Valid()) << "byte " << at << " = " << b << ": " << out;
            } else {
                ++refused;
                EXPECT_TRUE(out.empty());
            }
        }
    }
    // Both counts must be above zero, so the mutations test both the refusal path and the
    // conversion path.
    EXPECT_GT(refused, 0);
    EXPECT_GT(converted, 0);
}
