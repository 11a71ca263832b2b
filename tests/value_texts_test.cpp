// The column value texts: the renderings of single stored values, checked against the bytes
// MySQL's formats give them, including the values whose texts must survive a save exactly.
#include "tablefiles/values/value_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> Bytes(std::initializer_list<int> list)
{
    std::vector<unsigned char> v;
    for (int b : list)
        v.push_back(static_cast<unsigned char>(b));
    return v;
}

// Fails the test through EXPECT if AppendScalarText refuses the bytes, and still returns whatever
// text was appended. Only the column's type, signedness and length are set.
std::string Scalar(int type, const std::vector<unsigned char> &bytes, bool isUnsigned = false, int length = 0)
{
    COLUMNINFO c;
    c.nType = type;
    c.bUnsigned = isUnsigned;
    c.nLength = length;
    std::string out;
    EXPECT_TRUE(AppendScalarText(out, c, bytes.data(), static_cast<int64_t>(bytes.size())));
    return out;
}

// MySQL's binary DECIMAL of a text value (the server's own encoding: groups of nine
// digits big-endian, a partial leading/trailing group, negative values inverted, top bit
// of the first byte flipped).
std::vector<unsigned char> EncodeDecimal(const std::string &text, int precision, int scale)
{
    bool negative = !text.empty() && text[0] == '-';
    std::string t = negative ? text.substr(1) : text;
    std::string intPart = t, frac;
    const size_t dot = t.find('.');
    if (dot != std::string::npos) {
        intPart = t.substr(0, dot);
        frac = t.substr(dot + 1);
    }
    // Worked example: "5.00" at precision 11, scale 2 pads to the integer digits 000000005 and the
    // fraction 00. With no partial leading group that gives 00 00 00 05, then the byte 00, and the
    // final flip makes 80 00 00 05 00.
    const int intDigits = precision - scale;
    // The text must have no more integer digits than precision minus scale, and no more fraction
    // digits than scale, since both paddings subtract the text's sizes.
    intPart = std::string(static_cast<size_t>(intDigits) - intPart.size(), '0') + intPart;
    frac += std::string(static_cast<size_t>(scale) - frac.size(), '0');
    // The bytes a group of 0 to 8 digits takes; a full group of nine always takes 4.
    static const int kBytes[9] = {0, 1, 1, 2, 2, 3, 3, 4, 4};
    std::vector<unsigned char> out;
    auto put = [&out](uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i)
            out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    // The leading partial group holds the integer digits that do not fill a group of nine. For
    // example, "0" at precision 10 pads to 0000000000, which is one digit in 1 byte, then nine
    // digits in 4.
    const int lead = intDigits % 9;
    size_t at = 0;
    if (lead) {
        put(static_cast<uint32_t>(std::stoul(intPart.substr(0, static_cast<size_t>(lead)))), kBytes[lead]);
        at = static_cast<size_t>(lead);
    }
    for (; at < intPart.size(); at += 9)
        put(static_cast<uint32_t>(std::stoul(intPart.substr(at, 9))), 4);
    size_t f = 0;
    for (; f + 9 <= frac.size(); f += 9)
        put(static_cast<uint32_t>(std::stoul(frac.substr(f, 9))), 4);
    if (f < frac.size())
        put(static_cast<uint32_t>(std::stoul(frac.substr(f))), kBytes[frac.size() - f]);
    // For "-1.05" at (5, 2), the bytes 00 01 05 invert to FF FE FA, and the flip below gives 7F FE
    // FA. Negatives end up starting with the top bit clear, positives with it set.
    if (negative)
        for (auto &b : out)
            b = static_cast<unsigned char>(~b);
    out[0] ^= 0x80;
    return out;
}

int DecimalLength(int precision, int scale)
{
    // The scale goes in the hundreds and the precision plus the added ones in the rest. (5, 2)
    // gives 200 + 5 + 1 + 1 = 207, (10, 0) gives 10 + 1 + 1 = 12, and (65, 30) gives 3067.
    return 100 * scale + precision + (scale > 0 ? 1 : 0) + 1 + (scale == 0 ? 1 : 0);
}

// The text one rendering appends.
template <typename... Args> std::string Text(void (*render)(std::string &, Args...), Args... args)
{
    // Args is named at each call, as in Text<double>(FormatBlobSize, 1536). Deducing it from both
    // the function pointer and an int or non-const pointer argument would conflict.
    std::string out;
    render(out, args...);
    return out;
}

} // namespace

TEST(ValueTexts, DigitsToBytesFollowsTheDecimalFormat)
{
    // Nine digits fill four bytes and the remainder follows the partial-group sizes: 10 digits is
    // 4 + 1, 18 is 4 + 4, and 20 is 4 + 4 + 1.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {8, 4}, {9, 4}, {10, 5}, {18, 8}, {20, 9}, {-1, 0}};
    for (auto [digits, bytes] : cases)
        EXPECT_EQ(DigitsToBytes(digits), bytes) << digits;
    // (5, 2) takes three integer digits in 2 bytes plus two fraction digits in 1. For (65, 30),
    // the 35 integer digits take 12 + 4 bytes and the 30 fraction digits 12 + 2, so 30 in all.
    EXPECT_EQ(DecimalBinarySize(DecimalLength(5, 2)), 3);
    EXPECT_EQ(DecimalBinarySize(DecimalLength(65, 30)), 30);
}

TEST(ValueTexts, DecimalTextsOfThePartAreKept)
{
    struct Case { std::vector<unsigned char> bytes; int length; const char *text; };
    const Case cases[] = {
        {Bytes({0x80, 0x01, 0x05}), DecimalLength(5, 2), "1.05"},
        {Bytes({0x85}), DecimalLength(2, 2), ".05"},
        {EncodeDecimal("5.00", 11, 2), DecimalLength(11, 2), "5."},
        {EncodeDecimal("10.50", 5, 2), DecimalLength(5, 2), "10.5"},
        {EncodeDecimal("3.00", 5, 2), DecimalLength(5, 2), "3."},
        {EncodeDecimal("0.25", 5, 2), DecimalLength(5, 2), ".25"},
        {EncodeDecimal("0.00", 5, 2), DecimalLength(5, 2), ".00"},
        {EncodeDecimal("1000000005", 10, 0), DecimalLength(10, 0), "1000000005"},
    };
    // The expected texts leave out a zero integer part (.25) and trailing fraction zeros (10.5,
    // 5.), while zero itself keeps its scale's zeros (.00).
    for (const Case &c : cases) {
        std::string out;
        FormatNewDecimal(out, c.bytes.data(), c.length);
        EXPECT_EQ(out, c.text);
    }
}

TEST(ValueTexts, DecimalKeepsSignAndPartialGroups)
{
    // Values the server stores and reads back exactly; the text must give the same value.
    struct Case { const char *value; int precision, scale; const char *text; };
    const Case cases[] = {
        {"-1.05", 5, 2, "-1.05"},
        {"-0.25", 5, 2, "-.25"},
        {"-999.99", 5, 2, "-999.99"},
        {"1.2345678", 10, 7, "1.2345678"},          // a trailing group of 7 digits in 4 bytes
        {"-1.2345678", 10, 7, "-1.2345678"},
        {"12345678.5", 9, 1, "12345678.5"},         // a leading group of 8 digits in 4 bytes
        {"-12345678901234567890.123456789012", 32, 12, "-12345678901234567890.123456789012"},
        {"99999999999999999999999999999999999.999999999999999999999999999999", 65, 30,
         "99999999999999999999999999999999999.999999999999999999999999999999"},
        {"-100", 10, 0, "-100"},
        {"0", 10, 0, "0.00"},
    };
    for (const Case &c : cases) {
        const auto bytes = EncodeDecimal(c.value, c.precision, c.scale);
        // The helper and the decoder must agree on the byte count first; otherwise the text
        // comparison would be reading a value of another layout.
        ASSERT_EQ(static_cast<int>(bytes.size()), DecimalBinarySize(DecimalLength(c.precision, c.scale))) << c.value;
        std::string out;
        FormatNewDecimal(out, bytes.data(), DecimalLength(c.precision, c.scale));
        EXPECT_EQ(out, c.text) << c.value;
    }
}

TEST(ValueTexts, DecimalRejectsImpossibleGroupsAndDefinitions)
{
    // A whole fraction group with its top bit still set after the sign bit is cleared.
    const auto bytes = Bytes({0x80, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF});
    std::string out;
    // With (18, 9), the first four bytes give the integer 1 and the last four the fraction group
    // FFFFFFFF. That group is far above 999999999, and the whole value is expected to give 0.00.
    FormatNewDecimal(out, bytes.data(), DecimalLength(18, 9));
    EXPECT_EQ(out, "0.00");
    out.clear();
    FormatNewDecimal(out, bytes.data(), 505); // scale 5 of 5 digits: no integer digits left
    EXPECT_EQ(out, "0.00");
}

TEST(ValueTexts, FloatAndDoubleKeepThePartsTextWhenItReadsBack)
{
    // 00 00 C0 3F is the IEEE single-precision 1.5 with its low byte first.
    EXPECT_EQ(Text<const unsigned char *>(FormatFloat, Bytes({0x00, 0x00, 0xC0, 0x3F}).data()), "1.500000");
    // The lambdas copy a value's in-memory bytes, so each case can state the number rather than
    // its stored bytes.
    auto dbl = [](double x) {
        unsigned char b[8];
        std::memcpy(b, &x, 8);
        return Text<const unsigned char *>(FormatDouble, b);
    };
    auto flt = [](float x) {
        unsigned char b[4];
        std::memcpy(b, &x, 4);
        return Text<const unsigned char *>(FormatFloat, b);
    };
    EXPECT_EQ(dbl(12.5), "12.500");
    EXPECT_EQ(dbl(3.0), "3.00");
    EXPECT_EQ(dbl(-12.5), "-12.500");
    EXPECT_EQ(dbl(-0.5), "-.500");
    EXPECT_EQ(dbl(0.5), ".500000000000");
    EXPECT_EQ(dbl(0.05), ".050000000000");
    EXPECT_EQ(dbl(0.0), ".000000000000");
    EXPECT_EQ(flt(3.14f), "3.140000");
    EXPECT_EQ(flt(-0.5f), "-0.500000");

    // Where ten (six) decimals would lose the value, the text reads back exactly.
    const double doubles[] = {1e-300, -2.2250738585072014e-308, 1.7976931348623157e308, 0.1 + 0.2, 1.0 / 3.0,
                              -123456.78901234567, 4.9e-324};
    // Each text must parse back with strtod to the identical value, including the largest double
    // and the smallest subnormal, 4.9e-324.
    for (double x : doubles)
        EXPECT_EQ(std::strtod(dbl(x).c_str(), nullptr), x) << dbl(x);
    const float floats[] = {1e-10f, -3.4028235e38f, 1.1754944e-38f, 1.0f / 3.0f, 123456.789f};
    for (float x : floats)
        EXPECT_EQ(std::strtof(flt(x).c_str(), nullptr), x) << flt(x);
}

TEST(ValueTexts, DatesKeepTheirWholeYearRange)
{
    // Three bytes, low byte first, with the day in the low five bits, the month in the next four
    // and the year above. For example, 0x0FB2AC = 1028780 gives year 1028780 >> 9 = 2009, and the
    // 172 left over gives month 172 >> 5 = 5 and day 172 & 31 = 12.
    const struct { std::vector<unsigned char> bytes; const char *text; } cases[] = {
        {Bytes({0xAC, 0xB2, 0x0F}), "2009-05-12"},
        {Bytes({0x0F, 0x17, 0x0F}), "1931-08-15"},
        {Bytes({0x6F, 0xD6, 0x0E}), "1899-03-15"}, // a year the server stores and shows
        {Bytes({0x00, 0x00, 0x00}), "0000-00-00"},
        {Bytes({0x21, 0xD0, 0x07}), "1000-01-01"},
        {Bytes({0x9F, 0x1F, 0x4E}), "9999-12-31"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Text<const unsigned char *>(FormatDate3, c.bytes.data()), c.text);
}

TEST(ValueTexts, IntegersFollowTheirSignedness)
{
    struct Case { int type; std::vector<unsigned char> bytes; bool isUnsigned; const char *text; };
    // INT24 is sign-extended from bit 23: 00 FF FF reads 0xFFFF00, which is -256, and FF FE FF
    // reads 0xFFFEFF, which is -257. YEAR adds 1900 to its byte, except 0, which shows as 0000.
    const Case cases[] = {
        {MYSQL_TYPE_TINY, Bytes({0x80}), false, "-128"},
        {MYSQL_TYPE_TINY, Bytes({0xFF}), true, "255"},
        {MYSQL_TYPE_SHORT, Bytes({0x00, 0x80}), false, "-32768"},
        {MYSQL_TYPE_SHORT, Bytes({0xFF, 0xFF}), true, "65535"},
        {MYSQL_TYPE_INT24, Bytes({0x00, 0x00, 0x80}), false, "-8388608"},
        {MYSQL_TYPE_INT24, Bytes({0x00, 0xFF, 0xFF}), false, "-256"},
        {MYSQL_TYPE_INT24, Bytes({0xFF, 0xFE, 0xFF}), false, "-257"},
        {MYSQL_TYPE_INT24, Bytes({0xFF, 0xFF, 0xFF}), true, "16777215"},
        {MYSQL_TYPE_LONG, Bytes({0x00, 0x00, 0x00, 0x80}), false, "-2147483648"},
        {MYSQL_TYPE_LONG, Bytes({0xFF, 0xFF, 0xFF, 0xFF}), true, "4294967295"},
        {MYSQL_TYPE_LONGLONG, Bytes({0, 0, 0, 0, 0, 0, 0, 0x80}), false, "-9223372036854775808"},
        {MYSQL_TYPE_LONGLONG, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), true, "18446744073709551615"},
        {MYSQL_TYPE_YEAR, Bytes({0}), true, "0000"},
        {MYSQL_TYPE_YEAR, Bytes({1}), true, "1901"},
        {MYSQL_TYPE_YEAR, Bytes({255}), true, "2155"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Scalar(c.type, c.bytes, c.isUnsigned), c.text) << c.text;
}

TEST(ValueTexts, TimesAndDateTimes)
{
    auto time3 = [](int32_t v) {
        // The value is kept as a 24-bit two's complement of HHMMSS, low byte first. So -1 becomes
        // FF FF FF and renders as -00:00:01.
        const uint32_t u = static_cast<uint32_t>(v) & 0xFFFFFF;
        return Scalar(MYSQL_TYPE_TIME, Bytes({int(u & 0xFF), int((u >> 8) & 0xFF), int(u >> 16)}));
    };
    EXPECT_EQ(time3(101010), "10:10:10");
    EXPECT_EQ(time3(0), "00:00:00");
    EXPECT_EQ(time3(8385959), "838:59:59");
    EXPECT_EQ(time3(-8385959), "-838:59:59");
    EXPECT_EQ(time3(-1), "-00:00:01");

    // DATETIME is passed here as one 8-byte integer, low byte first, whose decimal digits are
    // YYYYMMDDhhmmss.
    auto datetime = [](uint64_t v) {
        std::vector<unsigned char> b(8);
        for (int i = 0; i < 8; ++i)
            b[i] = static_cast<unsigned char>(v >> (8 * i));
        return Scalar(MYSQL_TYPE_DATETIME, b);
    };
    EXPECT_EQ(datetime(20090512140307ULL), "2009:05:12  14:03:07");
    EXPECT_EQ(datetime(0), "0000:00:00  00:00:00");
    EXPECT_EQ(datetime(10000101000000ULL), "1000:01:01  00:00:00");
}

// TIMESTAMP texts are UTC whatever this machine's zone (the saved text is loaded through a
// session set to +00:00).
TEST(ValueTexts, TimestampsInUtcAndTheZeroTime)
{
    const char *old = std::getenv("TZ");
    const std::string oldZone = old ? old : "";
    // A zone far from UTC makes a rendering in local time show a different date or hour, so
    // matching the expected texts shows the output is UTC.
    setenv("TZ", "Pacific/Kiritimati", 1);
    tzset();
    EXPECT_EQ(Text<const unsigned char *>(FormatTimestamp, Bytes({0, 0, 0, 0}).data()), "0000:00:00  00:00:00");
    EXPECT_EQ(Text<const unsigned char *>(FormatTimestamp, Bytes({0, 0, 0, 0x80}).data()), ""); // 2^31 reads negative
    const int32_t seconds = 1242137000;
    unsigned char b[4];
    std::memcpy(b, &seconds, 4);
    EXPECT_EQ(Text<const unsigned char *>(FormatTimestamp, b), "2009:05:12  14:03:20");
    // Every check above is an EXPECT, so the test always reaches this restore, even after a failed
    // check.
    if (old)
        setenv("TZ", oldZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(ValueTexts, IntegersAndSizes)
{
    const auto b = Bytes({0x01, 0x02, 0x03, 0x04});
    // Reads the first n bytes, low byte first; a width of 0 or 5 gives 0.
    EXPECT_EQ(ReadLittleEndianInt(1, b.data()), 0x01u);
    EXPECT_EQ(ReadLittleEndianInt(3, b.data()), 0x030201u);
    EXPECT_EQ(ReadLittleEndianInt(4, b.data()), 0x04030201u);
    EXPECT_EQ(ReadLittleEndianInt(0, b.data()), 0u);
    EXPECT_EQ(ReadLittleEndianInt(5, b.data()), 0u);

    // The byte count divided by 1024, to two decimals: 1536 gives 1.50, and 300 gives 0.29.
    EXPECT_EQ(Text<double>(FormatBlobSize, 1536), "BLOB [1.50] KB");
    EXPECT_EQ(Text<double>(FormatBlobSize, 300), "BLOB [0.29] KB");
}

TEST(ValueTexts, ScalarsNeverReadPastTheirBytes)
{
    COLUMNINFO c;
    c.nType = MYSQL_TYPE_LONGLONG;
    const auto b = Bytes({1, 2, 3});
    std::string out;
    // Each call passes fewer bytes than its type needs: LONGLONG needs 8, and DECIMAL(65, 30)
    // needs 30, so false comes back.
    EXPECT_FALSE(AppendScalarText(out, c, b.data(), 3));
    c.nType = MYSQL_TYPE_NEWDECIMAL;
    c.nLength = DecimalLength(65, 30);
    EXPECT_FALSE(AppendScalarText(out, c, b.data(), 3));
    // The STRING case keeps nLength 3067 from the decimal case above.
    c.nType = MYSQL_TYPE_STRING;
    EXPECT_FALSE(AppendScalarText(out, c, b.data(), 3));
    // No refused value appended any text to out.
    EXPECT_TRUE(out.empty());

    const auto text = Bytes({'a', 'b', 0, 'c'});
    // The preview stops at the first zero byte or at the limit, whichever comes first.
    EXPECT_EQ(PreviewStringBytes(text.data(), 4, 10), "ab");
    EXPECT_EQ(PreviewStringBytes(text.data(), 4, 1), "a");
    EXPECT_EQ(PreviewStringBytes(text.data(), 0, 10), "");
}
