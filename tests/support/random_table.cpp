#include "support/random_table.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace {

// splitmix64: the same numbers on every platform and library, unlike the standard
// distributions.
class CRandom
{
public:
    explicit CRandom(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}

    uint64_t Next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // lo..hi, both included.
    int64_t Range(int64_t lo, int64_t hi) { return lo + int64_t(Next() % uint64_t(hi - lo + 1)); }
    bool Chance(int percent) { return int(Next() % 100) < percent; }
    template <class T, size_t N> const T &Pick(const std::array<T, N> &items) { return items[Next() % N]; }

private:
    uint64_t m_state;
};

struct CCharset
{
    const char *name;
    int maxBytes; // bytes of its longest character
};

const std::array<CCharset, 11> kCharsets{{{"latin1", 1},
                                          {"utf8mb3", 3},
                                          {"utf8mb4", 4},
                                          {"ucs2", 2},
                                          {"utf16", 4},
                                          {"utf32", 4},
                                          {"cp1251", 1},
                                          {"sjis", 2},
                                          {"gbk", 2},
                                          {"big5", 2},
                                          {"binary", 1}}};

// Pieces of text, as UTF-8: plain letters, the characters a data line escapes, spaces, and
// characters of one to four bytes (a character set without one stores '?').
const std::array<const char *, 24> kTextPieces{{"a", "Z", "7", " ", ",", "\\", "\n", "\r", "\t", "'", "\"", "N",
                                                "\xC3\xA9", "\xC3\x9F", "\xD0\x96", "\xE6\x97\xA5", "\xE6\x9C\xAC",
                                                "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC3\xBC", "\xEF\xBD\xB1",
                                                "\xE4\xB8\xAD", "abc", "  "}};

enum class Kind
{
    Integer,
    Float,
    Double,
    Decimal,
    Bit,
    Year,
    Date,
    Time,
    DateTime,
    Timestamp,
    Char,
    VarChar,
    Binary,
    VarBinary,
    Text,
    Blob,
    Enum,
    Set,
    Geometry,
    Point,
    Inet6,
    Uuid,
};

struct CColumn
{
    Kind kind = Kind::Integer;
    QString name;
    QString type;          // the type as written in CREATE TABLE, without NULL or comment
    int intBytes = 4;      // Integer
    bool isUnsigned = false;
    int length = 0;        // characters (CHAR, VARCHAR), bytes (BINARY, VARBINARY), bits (BIT),
                           // fraction digits (temporal types), precision (DECIMAL, FLOAT(M,D))
    int scale = 0;         // DECIMAL, FLOAT(M,D), DOUBLE(M,D)
    bool sized = false;    // FLOAT(M,D), DOUBLE(M,D)
    CCharset charset{"latin1", 1};
    int64_t maxBytes = 0;  // TEXT, BLOB: the longest value
    int members = 0;       // ENUM, SET
    bool oddMember = false; // ENUM, SET: one member holds the byte 0xFF in latin1 or cp1251
    bool nullable = true;
    bool inKey = false;
    bool edgeTemporals = false; // a temporal column of a MySQL 5.6-format table: more edges
    bool invisible = false;
    bool autoIncrement = false;
    QString collation;     // a collation other than the character set's default, if any

    bool IsLong() const
    {
        return kind == Kind::Text || kind == Kind::Blob || kind == Kind::Geometry || kind == Kind::Point;
    }
    bool IsVariable() const { return kind == Kind::VarChar || kind == Kind::VarBinary || IsLong(); }
    // The bytes of the column in a row of fixed length (a pointer for the long types).
    int RowBytes() const
    {
        switch (kind) {
        case Kind::Integer: return intBytes;
        case Kind::Float: return 4;
        case Kind::Double: return 8;
        case Kind::Decimal: return length / 9 * 4 + 4 + 4;
        case Kind::Bit: return (length + 7) / 8;
        case Kind::Year: return 1;
        case Kind::Date: return 3;
        case Kind::Time: case Kind::DateTime: case Kind::Timestamp: return 8;
        case Kind::Char: return length * charset.maxBytes;
        case Kind::VarChar: return length * charset.maxBytes + 2;
        case Kind::Binary: return length;
        case Kind::VarBinary: return length + 2;
        case Kind::Enum: return 2;
        case Kind::Set: return 8;
        case Kind::Inet6: case Kind::Uuid: return 16;
        default: return 12;
        }
    }
};

QString Hex(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QStringLiteral("''") : "X'" + QString::fromLatin1(bytes.toHex().toUpper()) + "'";
}

// Text of up to maxChars characters from the pieces, sometimes ending in spaces.
QByteArray RandomText(CRandom &random, int maxChars)
{
    QByteArray text;
    const int chars = int(random.Range(0, std::max(0, maxChars)));
    int i = 0;
    while (i < chars) {
        const char *piece = random.Pick(kTextPieces);
        const int length = int(QString::fromUtf8(piece).toUcs4().size());
        if (i + length > chars)
            break;
        text += piece;
        i += length;
    }
    if (i < chars && random.Chance(15))
        text += ' ';
    return text;
}

QByteArray RandomBytes(CRandom &random, int maxBytes)
{
    QByteArray bytes;
    const int count = int(random.Range(0, std::max(0, maxBytes)));
    for (int i = 0; i < count; ++i) {
        const int kind = int(random.Range(0, 9));
        bytes += char(kind == 0 ? 0 : kind == 1 ? 0x20 : kind == 2 ? 0xFF : int(random.Range(0, 255)));
    }
    return bytes;
}

QString Digits(CRandom &random, int count)
{
    QString digits;
    for (int i = 0; i < count; ++i)
        digits += QChar('0' + int(random.Range(0, 9)));
    return digits;
}

QString Quoted(const QString &text)
{
    return "'" + text + "'";
}

QString IntegerValue(CRandom &random, const CColumn &c)
{
    const int bits = c.intBytes * 8;
    const uint64_t mask = bits == 64 ? ~0ull : (1ull << bits) - 1;
    if (c.isUnsigned) {
        switch (random.Range(0, 4)) {
        case 0: return QString::number(mask);
        case 1: return "0";
        case 2: return QString::number(random.Next() & 0xFF);
        default: return QString::number(random.Next() & mask);
        }
    }
    const int64_t max = int64_t(mask >> 1);
    const int64_t min = -max - 1;
    switch (random.Range(0, 5)) {
    case 0: return QString::number(max);
    case 1: return QString::number(min);
    case 2: return QString::number(random.Range(-2, 2));
    default: {
        int64_t value = int64_t(random.Next() & mask);
        if (value > max)
            value -= int64_t(mask) + 1;
        return QString::number(value);
    }
    }
}

QString FloatValue(CRandom &random, bool isDouble)
{
    static const std::array<const char *, 12> floats{{"0", "-0", "1.5", "-3.4028234e38", "3.4028234e38",
                                                      "1.17549435e-38", "1e-45", "123456.789", "0.1", "-7",
                                                      "16777217", "2.5e-10"}};
    static const std::array<const char *, 10> doubles{{"0", "-0", "1.7976931348623157e308", "-2.2250738585072014e-308",
                                                       "4.9e-324", "0.1", "123456789012345678", "-1.5", "1e100",
                                                       "3.141592653589793"}};
    if (random.Chance(35))
        return isDouble ? random.Pick(doubles) : random.Pick(floats);
    const int exponent = isDouble ? int(random.Range(-300, 300)) : int(random.Range(-38, 37));
    return (random.Chance(30) ? "-" : "") + Digits(random, 1) + "." + Digits(random, int(random.Range(0, 17))) + "e" +
           QString::number(exponent);
}

QString DecimalValue(CRandom &random, const CColumn &c)
{
    const int whole = c.length - c.scale;
    const QString sign = (!c.isUnsigned && random.Chance(30)) ? "-" : "";
    if (random.Chance(20)) {
        return sign + (whole == 0 ? QStringLiteral("0") : QString(whole, '9')) +
               (c.scale ? "." + QString(c.scale, '9') : QString());
    }
    if (random.Chance(10))
        return c.scale ? "0." + QString(c.scale - 1, '0') + "1" : "0";
    const QString w = Digits(random, int(random.Range(0, whole)));
    const QString f = Digits(random, int(random.Range(0, c.scale)));
    return sign + (w.isEmpty() ? "0" : w) + (f.isEmpty() ? QString() : "." + f);
}

QString Fraction(CRandom &random, int digits)
{
    return digits ? "." + Digits(random, int(random.Range(1, digits))) : QString();
}

QString TwoDigits(int64_t value)
{
    return QString::number(value).rightJustified(2, '0');
}

QString DateText(CRandom &random)
{
    switch (random.Range(0, 9)) {
    case 0: return "0000-00-00";
    case 1: return "1000-01-01";
    case 2: return "9999-12-31";
    case 3: return "2000-02-29";
    case 4: return "0001-01-01";
    case 5: return QString::number(random.Range(1990, 2030)) + "-00-" + TwoDigits(random.Range(0, 28));
    default:
        return QString::number(random.Range(1, 9999)).rightJustified(4, '0') + "-" + TwoDigits(random.Range(1, 12)) +
               "-" + TwoDigits(random.Range(1, 28));
    }
}

QString ClockText(CRandom &random)
{
    return TwoDigits(random.Range(0, 23)) + ":" + TwoDigits(random.Range(0, 59)) + ":" + TwoDigits(random.Range(0, 59));
}

// A value at an edge of TIME, DATETIME or TIMESTAMP, of up to six fraction digits (the
// server cuts those the column has no room for): the limits, negative times under one hour
// (a MySQL 5.6 TIME keeps the fraction of a negative time apart from its whole seconds),
// times past a day, zero dates and parts, and fractions that are all zeros.
QString TemporalEdgeValue(CRandom &random, const CColumn &c)
{
    static const std::array<const char *, 14> times{
        {"-838:59:59", "838:59:59", "-838:59:58.999999", "838:59:58.999999", "-00:00:00.5", "-00:00:00.000001",
         "-00:00:01.000001", "-00:59:59.99", "00:00:00.000000", "24:00:00", "-24:00:00.5", "100:00:00.000001",
         "12:34:56.000", "-1:00:00.123456"}};
    static const std::array<const char *, 12> dateTimes{
        {"0000-00-00 00:00:00", "1000-01-01 00:00:00", "1000-01-01 00:00:00.000000", "9999-12-31 23:59:59.999999",
         "9999-12-31 23:59:59", "0000-00-00 12:34:56.5", "2000-00-00 00:00:00.000001", "2000-01-00 23:59:59.9",
         "0001-01-01 00:00:00.000001", "2020-02-29 23:59:59.000", "1970-01-01 00:00:00", "0000-00-00 00:00:00.000001"}};
    static const std::array<const char *, 8> timestamps{
        {"1970-01-01 00:00:01", "1970-01-01 00:00:01.000001", "2038-01-19 03:14:07.999999", "2038-01-19 03:14:07",
         "0000-00-00 00:00:00", "2000-01-01 00:00:00.000000", "2001-09-09 01:46:40.5", "1999-12-31 23:59:59.99"}};
    switch (c.kind) {
    case Kind::Time: return Quoted(random.Pick(times));
    case Kind::DateTime: return Quoted(random.Pick(dateTimes));
    default: return Quoted(random.Pick(timestamps));
    }
}

QString TemporalValue(CRandom &random, const CColumn &c)
{
    if (c.edgeTemporals && c.kind != Kind::Year && c.kind != Kind::Date && random.Chance(40))
        return TemporalEdgeValue(random, c);
    switch (c.kind) {
    case Kind::Year: {
        static const std::array<const char *, 6> years{{"0", "1901", "2155", "1970", "2000", "'0000'"}};
        return random.Chance(50) ? QString(random.Pick(years)) : QString::number(random.Range(1901, 2155));
    }
    case Kind::Date: return Quoted(DateText(random));
    case Kind::Time:
        switch (random.Range(0, 5)) {
        case 0: return Quoted("-838:59:59");
        case 1: return Quoted("838:59:59");
        case 2: return Quoted("00:00:00");
        default:
            return Quoted((random.Chance(30) ? "-" : "") + QString::number(random.Range(0, 837)) + ":" +
                          TwoDigits(random.Range(0, 59)) + ":" + TwoDigits(random.Range(0, 59)) +
                          Fraction(random, c.length));
        }
    case Kind::DateTime:
        switch (random.Range(0, 5)) {
        case 0: return Quoted("0000-00-00 00:00:00");
        case 1: return Quoted("1000-01-01 00:00:00");
        case 2: return Quoted("9999-12-31 23:59:59" + QString(c.length ? "." : "") + QString(c.length, '9'));
        default: return Quoted(DateText(random) + " " + ClockText(random) + Fraction(random, c.length));
        }
    default: // TIMESTAMP
        switch (random.Range(0, 5)) {
        case 0: return Quoted("0000-00-00 00:00:00");
        case 1: return Quoted("1970-01-01 00:00:01");
        case 2: return Quoted("2038-01-19 03:14:07" + QString(c.length ? "." : "") + QString(c.length, '9'));
        default:
            return Quoted(QString::number(random.Range(1971, 2037)) + "-" + TwoDigits(random.Range(1, 12)) + "-" +
                          TwoDigits(random.Range(1, 28)) + " " + ClockText(random) + Fraction(random, c.length));
        }
    }
}

QString InText(const QByteArray &utf8, const CCharset &charset)
{
    if (utf8.isEmpty())
        return "''";
    return "CONVERT(_utf8mb4 " + Hex(utf8) + " USING " + charset.name + ")";
}

// A value of 10 to 200 KB (as long as the column takes).
QString LongValue(CRandom &random, const CColumn &c)
{
    const int64_t want = random.Range(10000, 200000);
    const int64_t bytes = std::min<int64_t>(want, c.maxBytes);
    if (c.kind == Kind::Blob || c.charset.maxBytes == 1 || QString(c.charset.name) == "binary") {
        const QByteArray piece = RandomBytes(random, 40) + "x";
        return "REPEAT(" + Hex(piece) + "," + QString::number(bytes / piece.size()) + ")";
    }
    const QByteArray piece = RandomText(random, 20) + "\xC3\xA9";
    return "REPEAT(" + InText(piece, c.charset) + "," + QString::number(bytes / (piece.size() + c.charset.maxBytes)) +
           ")";
}

QString StringValue(CRandom &random, const CColumn &c)
{
    switch (c.kind) {
    case Kind::Binary:
    case Kind::VarBinary: return Hex(RandomBytes(random, c.length));
    case Kind::Blob:
        if (random.Chance(4))
            return LongValue(random, c);
        return Hex(RandomBytes(random, int(std::min<int64_t>(c.maxBytes, 300))));
    case Kind::Text:
        if (random.Chance(4))
            return LongValue(random, c);
        [[fallthrough]];
    default: {
        const int chars = c.kind == Kind::Text ? int(std::min<int64_t>(c.maxBytes / c.charset.maxBytes, 300))
                                               : c.length;
        if (QString(c.charset.name) == "binary")
            return Hex(RandomBytes(random, chars));
        return InText(RandomText(random, chars), c.charset);
    }
    }
}

QString MemberName(int index)
{
    // Members of one to a few characters; one with a space, one not ASCII.
    if (index == 2)
        return QStringLiteral("a b");
    if (index == 3)
        return QStringLiteral("\u00e9t\u00e9");
    return "m" + QString::number(index);
}

// The .frm separates a column's members by 0xFF unless a member holds that byte: then by
// another byte that none holds. U+00FF is 0xFF in latin1, U+044F in cp1251.
const QString kOddMember = QStringLiteral("\u00ff\u044f");

QString MemberName(const CColumn &c, int index)
{
    return c.oddMember && index == 4 ? kOddMember : MemberName(index);
}

QString ChoiceValue(CRandom &random, const CColumn &c)
{
    if (c.kind == Kind::Enum) {
        if (random.Chance(5))
            return "''";
        const int index = int(random.Range(1, c.members));
        return random.Chance(30) ? QString::number(index) : Quoted(MemberName(c, index));
    }
    if (random.Chance(10))
        return "''";
    if (random.Chance(20)) {
        const uint64_t mask = c.members == 64 ? ~0ull : (1ull << c.members) - 1;
        return QString::number(random.Next() & mask);
    }
    QStringList names;
    for (int i = 1; i <= c.members; ++i) {
        if (random.Chance(30))
            names << MemberName(c, i);
    }
    return Quoted(names.join(','));
}

QString SpatialValue(CRandom &random, const CColumn &c)
{
    const auto coordinate = [&] { return QString::number(double(random.Range(-100000, 100000)) / 8); };
    if (c.kind == Kind::Point || random.Chance(40))
        return "POINT(" + coordinate() + "," + coordinate() + ")";
    if (random.Chance(50)) {
        QStringList points;
        for (int i = 0, n = int(random.Range(2, 30)); i < n; ++i)
            points << coordinate() + " " + coordinate();
        return "ST_GeomFromText('LINESTRING(" + points.join(',') + ")')";
    }
    const QString a = coordinate(), b = coordinate();
    return "ST_GeomFromText('POLYGON((" + a + " " + b + ",1 1,2 5," + a + " " + b + "))')";
}

QString FixedBinaryValue(CRandom &random, const CColumn &c)
{
    if (c.kind == Kind::Inet6) {
        static const std::array<const char *, 5> addresses{{"::", "::1", "::ffff:1.2.3.4", "fe80::1", "1:0:0:2::"}};
        if (random.Chance(40))
            return Quoted(random.Pick(addresses));
        QStringList groups;
        for (int i = 0; i < 8; ++i)
            groups << QString::number(random.Chance(30) ? 0 : random.Range(0, 0xFFFF), 16);
        return Quoted(groups.join(':'));
    }
    if (random.Chance(15))
        return Quoted("00000000-0000-0000-0000-000000000000");
    QString hex;
    for (int i = 0; i < 32; ++i)
        hex += QString::number(random.Range(0, 15), 16);
    if (random.Chance(60))
        hex[12] = QChar('1' + int(random.Range(0, 4))); // versions 1 to 5 are stored reordered
    return Quoted(hex.mid(0, 8) + "-" + hex.mid(8, 4) + "-" + hex.mid(12, 4) + "-" + hex.mid(16, 4) + "-" +
                  hex.mid(20));
}

// A FLOAT(M,D) or DOUBLE(M,D) value in range, of at most D decimals. The server rounds a
// value to D decimals as it stores it, and that rounding does not always give back the same
// double for its own printed result: a value clipped to the column's maximum, stored again
// from its text, can come back one step lower. That is the server's, not the reader's.
QString SizedFloatValue(CRandom &random, const CColumn &c)
{
    const int whole = std::min(c.length - c.scale, c.kind == Kind::Float ? 6 : 15);
    const QString sign = (!c.isUnsigned && random.Chance(30)) ? "-" : "";
    const QString w = Digits(random, int(random.Range(0, std::max(0, whole - 1))));
    const QString f = Digits(random, int(random.Range(0, std::min(c.scale, 6))));
    return sign + (w.isEmpty() ? "0" : w) + (f.isEmpty() ? QString() : "." + f);
}

QString Value(CRandom &random, const CColumn &c)
{
    if (c.nullable && random.Chance(15))
        return "NULL";
    switch (c.kind) {
    case Kind::Integer: return IntegerValue(random, c);
    case Kind::Float: return c.sized ? SizedFloatValue(random, c) : FloatValue(random, false);
    case Kind::Double: return c.sized ? SizedFloatValue(random, c) : FloatValue(random, true);
    case Kind::Decimal: return DecimalValue(random, c);
    case Kind::Bit: {
        const uint64_t mask = c.length == 64 ? ~0ull : (1ull << c.length) - 1;
        const uint64_t value = random.Chance(20) ? mask : random.Chance(20) ? 0 : (random.Next() & mask);
        return QString::number(value);
    }
    case Kind::Year: case Kind::Date: case Kind::Time: case Kind::DateTime: case Kind::Timestamp:
        return TemporalValue(random, c);
    case Kind::Enum: case Kind::Set: return ChoiceValue(random, c);
    case Kind::Geometry: case Kind::Point: return SpatialValue(random, c);
    case Kind::Inet6: case Kind::Uuid: return FixedBinaryValue(random, c);
    default: return StringValue(random, c);
    }
}

// Letters and spaces, with quotes, a backslash and letters outside ASCII (of two and three
// bytes in UTF-8) among them; each of those stands for one letter, so a comment takes the
// draws a plain one would.
QString Comment(CRandom &random, int maxLength)
{
    QString text;
    const int length = int(random.Range(1, maxLength));
    for (int i = 0; i < length; ++i) {
        if (random.Chance(15)) {
            text += QLatin1Char(' ');
            continue;
        }
        const char letter = char('a' + int(random.Range(0, 25)));
        switch (letter) {
        case 'q': text += QStringLiteral("''"); break;
        case 'j': text += QLatin1Char('"'); break;
        case 'k': text += QStringLiteral("\\\\"); break;
        case 'x': text += QChar(0xE9); break;
        case 'z': text += QChar(0x65E5); break;
        default: text += QLatin1Char(letter);
        }
    }
    return text;
}

CColumn RandomColumn(CRandom &random, int index, int64_t bytesLeft, bool temporal56)
{
    CColumn c;
    c.name = "c" + QString::number(index);
    c.edgeTemporals = temporal56;
    static const std::array<Kind, 22> kinds{{Kind::Integer, Kind::Float, Kind::Double, Kind::Decimal, Kind::Bit,
                                             Kind::Year, Kind::Date, Kind::Time, Kind::DateTime, Kind::Timestamp,
                                             Kind::Char, Kind::VarChar, Kind::Binary, Kind::VarBinary, Kind::Text,
                                             Kind::Blob, Kind::Enum, Kind::Set, Kind::Geometry, Kind::Point,
                                             Kind::Inet6, Kind::Uuid}};
    // Integers and strings are the common columns.
    c.kind = random.Chance(20) ? Kind::Integer : random.Chance(15) ? Kind::VarChar : random.Pick(kinds);
    if (temporal56 && random.Chance(30)) {
        static const std::array<Kind, 3> temporals{{Kind::Time, Kind::DateTime, Kind::Timestamp}};
        c.kind = random.Pick(temporals);
    }
    const int textCharsetIndex = int(random.Range(0, int(kCharsets.size()) - 1));
    c.charset = kCharsets[size_t(textCharsetIndex)];
    const auto charsetClause = [&] { return QStringLiteral(" CHARACTER SET ") + c.charset.name; };
    switch (c.kind) {
    case Kind::Integer: {
        static const std::array<std::pair<const char *, int>, 5> ints{
            {{"TINYINT", 1}, {"SMALLINT", 2}, {"MEDIUMINT", 3}, {"INT", 4}, {"BIGINT", 8}}};
        const auto &[name, bytes] = random.Pick(ints);
        c.intBytes = bytes;
        c.type = name;
        if (random.Chance(20))
            c.type += "(" + QString::number(random.Range(1, 20)) + ")";
        c.isUnsigned = random.Chance(40);
        if (c.isUnsigned)
            c.type += " UNSIGNED";
        if (random.Chance(10)) {
            c.isUnsigned = true;
            c.type += c.type.endsWith("UNSIGNED") ? " ZEROFILL" : " UNSIGNED ZEROFILL";
        }
        break;
    }
    case Kind::Float:
    case Kind::Double:
        c.type = c.kind == Kind::Float ? "FLOAT" : "DOUBLE";
        if (random.Chance(40)) {
            c.sized = true;
            c.length = int(random.Range(1, c.kind == Kind::Float ? 30 : 60));
            c.scale = int(random.Range(0, std::min(c.length, 30)));
            c.type += "(" + QString::number(c.length) + "," + QString::number(c.scale) + ")";
        }
        if (random.Chance(15)) {
            c.isUnsigned = true;
            c.type += " UNSIGNED";
        }
        break;
    case Kind::Decimal:
        c.length = int(random.Range(1, 65));
        c.scale = int(random.Range(0, std::min(c.length, 30)));
        c.type = "DECIMAL(" + QString::number(c.length) + "," + QString::number(c.scale) + ")";
        if (random.Chance(20)) {
            c.isUnsigned = true;
            c.type += " UNSIGNED";
        }
        break;
    case Kind::Bit:
        c.length = int(random.Range(1, 64));
        c.type = "BIT(" + QString::number(c.length) + ")";
        break;
    case Kind::Year: c.type = "YEAR"; break;
    case Kind::Date: c.type = "DATE"; break;
    case Kind::Time:
    case Kind::DateTime:
    case Kind::Timestamp:
        c.length = int(random.Range(0, 6));
        c.type = c.kind == Kind::Time ? "TIME" : c.kind == Kind::DateTime ? "DATETIME" : "TIMESTAMP";
        if (c.length || random.Chance(30))
            c.type += "(" + QString::number(c.length) + ")";
        break;
    case Kind::Char:
    case Kind::VarChar: {
        const int cap = c.kind == Kind::Char ? 255 : random.Chance(10) ? 5000 : random.Chance(25) ? 400 : 60;
        const int64_t fits = (bytesLeft - 2) / c.charset.maxBytes;
        c.length = int(std::max<int64_t>(1, std::min<int64_t>(random.Range(1, cap), fits)));
        c.type = QString(c.kind == Kind::Char ? "CHAR(" : "VARCHAR(") + QString::number(c.length) + ")" + charsetClause();
        break;
    }
    case Kind::Binary:
    case Kind::VarBinary: {
        const int cap = c.kind == Kind::Binary ? 255 : random.Chance(20) ? 3000 : 60;
        c.length = int(std::max<int64_t>(1, std::min<int64_t>(random.Range(1, cap), bytesLeft - 2)));
        c.type = QString(c.kind == Kind::Binary ? "BINARY(" : "VARBINARY(") + QString::number(c.length) + ")";
        break;
    }
    case Kind::Text:
    case Kind::Blob: {
        static const std::array<std::pair<const char *, int64_t>, 4> sizes{
            {{"TINY", 255}, {"", 65535}, {"MEDIUM", 16777215}, {"LONG", 4294967295}}};
        const auto &[prefix, bytes] = random.Pick(sizes);
        c.maxBytes = bytes;
        c.type = QString(prefix) + (c.kind == Kind::Text ? "TEXT" + charsetClause() : QStringLiteral("BLOB"));
        break;
    }
    case Kind::Enum:
    case Kind::Set: {
        c.members = c.kind == Kind::Set ? (random.Chance(20) ? 64 : int(random.Range(1, 12)))
                                        : (random.Chance(10) ? int(random.Range(256, 300)) : int(random.Range(1, 12)));
        QStringList names;
        for (int i = 1; i <= c.members; ++i)
            names << Quoted(MemberName(i));
        c.type = QString(c.kind == Kind::Enum ? "ENUM(" : "SET(") + names.join(',') + ")";
        if (random.Chance(30) && QString(c.charset.name) != "binary")
            c.type += charsetClause();
        break;
    }
    case Kind::Geometry: c.type = "GEOMETRY"; break;
    case Kind::Point: c.type = "POINT"; break;
    case Kind::Inet6: c.type = "INET6"; break;
    case Kind::Uuid: c.type = "UUID"; break;
    }
    if (c.RowBytes() > bytesLeft) {
        c.kind = Kind::Integer;
        c.intBytes = 1;
        c.isUnsigned = false;
        c.type = "TINYINT";
    }
    // An ENUM or SET column is recreated without a NULL clause, by design: it stays nullable
    // here.
    c.nullable = c.kind == Kind::Timestamp || c.kind == Kind::Enum || c.kind == Kind::Set || random.Chance(70);
    return c;
}

bool KeyWorthy(const CColumn &c)
{
    switch (c.kind) {
    case Kind::Integer: case Kind::Decimal: case Kind::Year: case Kind::Date: case Kind::Time: case Kind::DateTime:
    case Kind::Inet6: case Kind::Uuid:
        return true;
    case Kind::Char: case Kind::VarChar: case Kind::Binary: case Kind::VarBinary: return c.RowBytes() <= 300;
    default: return false;
    }
}

// Secondary keys, for tables made with keys: plain and unique keys of one to four parts
// (prefix parts on strings), FULLTEXT and SPATIAL keys, unique keys on long values (which
// MariaDB keeps as a hash in a hidden column), sometimes with a comment, a key block size or
// a name that needs quoting.
bool Indexable(const CColumn &c)
{
    return c.kind != Kind::Geometry && c.kind != Kind::Point;
}

bool Prefixable(const CColumn &c)
{
    switch (c.kind) {
    case Kind::Char: case Kind::VarChar: case Kind::Binary: case Kind::VarBinary: case Kind::Text: case Kind::Blob:
        return true;
    default: return false;
    }
}

// Bytes of one character of a column's values (1 for the binary types).
int CharBytes(const CColumn &c)
{
    return (c.kind == Kind::Binary || c.kind == Kind::VarBinary || c.kind == Kind::Blob) ? 1 : c.charset.maxBytes;
}

bool FulltextWorthy(const CColumn &c)
{
    static const std::array<const char *, 4> refused{{"binary", "ucs2", "utf16", "utf32"}};
    if (c.kind != Kind::Char && c.kind != Kind::VarChar && c.kind != Kind::Text)
        return false;
    return std::none_of(refused.begin(), refused.end(), [&](const char *name) { return QString(name) == c.charset.name; });
}

QString QuotedName(const QString &name)
{
    return "`" + QString(name).replace("`", "``") + "`";
}

// A key name: plain, or one that needs quoting (spaces, punctuation, a reserved word,
// letters outside ASCII, a backquote), numbered to stay unique in the table.
QString KeyName(CRandom &random, int index, QStringList &used)
{
    static const std::array<const char *, 9> names{{"idx", "key", "order", "my key", "k-ey", "k`q", "cl\xC3\xA9",
                                                    "\xE6\x97\xA5\xE6\x9C\xAC", "PRIMARY_not"}};
    QString name = QString::fromUtf8(random.Pick(names));
    if (used.contains(name, Qt::CaseInsensitive) || !random.Chance(30))
        name += QString::number(index);
    used << name;
    return name;
}

QString KeyOptions(CRandom &random, int &commentBytesLeft)
{
    QString options;
    if (random.Chance(15))
        options += " KEY_BLOCK_SIZE=" + QString::number(1024 << random.Range(0, 3));
    if (random.Chance(20) && commentBytesLeft > 0) {
        QString comment = Comment(random, std::min(commentBytesLeft, 200));
        if (random.Chance(20))
            comment = "PRIMARY " + comment;
        commentBytesLeft -= int(comment.size());
        options += " COMMENT '" + comment + "'";
    }
    return options;
}

// A key part of column c: the whole column, or a prefix where the column needs one or the
// key would pass the longest MyISAM key; bytes is what it adds to the key.
QString KeyPart(CRandom &random, const CColumn &c, int bytesLeft, int &bytes)
{
    const bool needsPrefix = c.kind == Kind::Text || c.kind == Kind::Blob || c.RowBytes() > bytesLeft;
    if (Prefixable(c) && (needsPrefix || random.Chance(25))) {
        const int64_t longest = c.kind == Kind::Text || c.kind == Kind::Blob ? c.maxBytes : int64_t(c.length) * CharBytes(c);
        const int64_t most = std::min<int64_t>({longest / CharBytes(c), (bytesLeft - 2) / CharBytes(c), 300});
        if (most < 1) {
            bytes = bytesLeft + 1;
            return QString();
        }
        const int chars = int(random.Range(1, most));
        bytes = chars * CharBytes(c) + 2;
        return c.name + "(" + QString::number(chars) + ")";
    }
    bytes = c.RowBytes() + 1;
    return c.name;
}

QStringList RandomKeys(CRandom &random, std::vector<CColumn> &columns, bool hasPrimary, int &commentBytesLeft,
                       bool &hashKey)
{
    hashKey = false;
    QStringList keys, names;
    // A table whose only key is unique over NOT NULL columns (the server takes it for the
    // primary key where a table has none).
    if (!hasPrimary && random.Chance(15)) {
        for (int tries = 0; tries < 10; ++tries) {
            CColumn &c = columns[random.Next() % columns.size()];
            if (!KeyWorthy(c) || c.RowBytes() > 900)
                continue;
            c.nullable = false;
            keys << "UNIQUE " + QuotedName(KeyName(random, 0, names)) + " (" + c.name + ")" + KeyOptions(random, commentBytesLeft);
            return keys;
        }
    }
    const int count = random.Chance(15) ? int(random.Range(30, 63)) : int(random.Range(1, 8));
    for (int k = 1; k <= count && keys.size() < 63; ++k) {
        const QString name = random.Chance(50) ? " " + QuotedName(KeyName(random, k, names)) : QString();
        const int kind = int(random.Range(0, 99));
        if (kind < 10) { // FULLTEXT over one to three text columns of one character set
            std::vector<const CColumn *> text;
            for (const CColumn &c : columns) {
                if (FulltextWorthy(c))
                    text.push_back(&c);
            }
            if (text.empty())
                continue;
            const CColumn &first = *text[random.Next() % text.size()];
            QStringList parts{first.name};
            for (const CColumn *c : text) {
                if (parts.size() < 3 && c != &first && QString(c->charset.name) == first.charset.name &&
                    random.Chance(40) && c->collation == first.collation)
                    parts << c->name;
            }
            keys << "FULLTEXT" + name + " (" + parts.join(',') + ")" + KeyOptions(random, commentBytesLeft);
            continue;
        }
        if (kind < 20) { // SPATIAL over a geometry column, which must be NOT NULL
            std::vector<CColumn *> spatial;
            for (CColumn &c : columns) {
                if (!Indexable(c))
                    spatial.push_back(&c);
            }
            if (spatial.empty())
                continue;
            CColumn &c = *spatial[random.Next() % spatial.size()];
            c.nullable = false;
            keys << "SPATIAL" + name + " (" + c.name + ")" + KeyOptions(random, commentBytesLeft);
            continue;
        }
        if (kind < 35) { // unique over long values: a hash in a hidden column
            std::vector<const CColumn *> longOnes;
            for (const CColumn &c : columns) {
                if (c.kind == Kind::Text || c.kind == Kind::Blob || (c.kind == Kind::VarChar && c.RowBytes() > 1000))
                    longOnes.push_back(&c);
            }
            if (longOnes.empty())
                continue;
            QStringList parts{longOnes[random.Next() % longOnes.size()]->name};
            if (random.Chance(30)) {
                const CColumn &other = columns[random.Next() % columns.size()];
                if (Indexable(other) && !parts.contains(other.name))
                    parts << other.name;
            }
            keys << "UNIQUE" + name + " (" + parts.join(',') + ")" + KeyOptions(random, commentBytesLeft);
            hashKey = true;
            continue;
        }
        // A plain or unique key of one to four parts, NULLable ones too.
        const bool unique = random.Chance(35);
        QStringList parts;
        int bytesLeft = 900;
        for (int tries = 0, want = int(random.Range(1, 4)); tries < 12 && parts.size() < want; ++tries) {
            const CColumn &c = columns[random.Next() % columns.size()];
            if (!Indexable(c))
                continue;
            int bytes = 0;
            const QString part = KeyPart(random, c, bytesLeft, bytes);
            if (part.isEmpty() || bytes > bytesLeft || parts.contains(part))
                continue;
            bool sameColumn = false;
            for (const QString &p : parts)
                sameColumn = sameColumn || p.section('(', 0, 0) == c.name;
            if (sameColumn)
                continue;
            bytesLeft -= bytes;
            parts << part;
        }
        if (parts.isEmpty())
            continue;
        const QString hash = unique && random.Chance(20) ? QStringLiteral(" USING HASH") : QString();
        hashKey = hashKey || !hash.isEmpty();
        keys << QString(unique ? "UNIQUE" : "INDEX") + name + " (" + parts.join(',') + ")" + hash +
                    KeyOptions(random, commentBytesLeft);
    }
    return keys;
}

QString ColumnDefinition(const CColumn &c, const QString &comment)
{
    QString text = c.name + " " + c.type;
    if (c.kind == Kind::Timestamp)
        text += " NULL DEFAULT NULL";
    else if (!c.nullable)
        text += " NOT NULL";
    if (c.autoIncrement)
        text += " AUTO_INCREMENT";
    if (c.invisible)
        text += " INVISIBLE";
    if (!comment.isEmpty())
        text += " COMMENT '" + comment + "'";
    return text;
}

QString InsertStatement(CRandom &random, const QString &table, const std::vector<CColumn> &columns)
{
    // The columns are named: an INVISIBLE one takes no value otherwise.
    QStringList names, values;
    for (const CColumn &c : columns) {
        names << c.name;
        values << Value(random, c);
    }
    return "INSERT IGNORE INTO " + table + " (" + names.join(',') + ") VALUES (" + values.join(',') + ")";
}

// An update that lengthens rows: a variable column gets a longer value.
QString LengtheningUpdate(CRandom &random, const QString &table, const std::vector<CColumn> &columns)
{
    std::vector<const CColumn *> variable;
    for (const CColumn &c : columns) {
        if (c.IsVariable() && c.kind != Kind::Geometry && c.kind != Kind::Point)
            variable.push_back(&c);
    }
    if (variable.empty())
        return QString();
    const CColumn &c = *variable[random.Next() % variable.size()];
    return "UPDATE IGNORE " + table + " SET " + c.name + " = CONCAT(IFNULL(" + c.name + ",''), " +
           (random.Chance(50) && c.IsLong() ? LongValue(random, c) : StringValue(random, c)) + ") ORDER BY RAND(" +
           QString::number(random.Range(1, 1000000)) + ") LIMIT " + QString::number(random.Range(1, 5));
}

QString RandomDelete(CRandom &random, const QString &table)
{
    return "DELETE FROM " + table + " ORDER BY RAND(" + QString::number(random.Range(1, 1000000)) + ") LIMIT " +
           QString::number(random.Range(1, 6));
}

// Collations other than the default: binary, case-sensitive, of a language, of newer UCA
// rules, and NO PAD ones (those of numbers past 255 keep their high byte apart in the .frm).
void PickCollations(CRandom &more, std::vector<CColumn> &columns)
{
    static const std::array<std::pair<const char *, const char *>, 11> collations{
        {{"latin1", "latin1_bin latin1_general_cs latin1_german2_ci latin1_nopad_bin"},
         {"utf8mb3", "utf8mb3_bin utf8mb3_unicode_ci utf8mb3_croatian_ci utf8mb3_general_nopad_ci"},
         {"utf8mb4", "utf8mb4_bin utf8mb4_unicode_520_ci utf8mb4_croatian_ci utf8mb4_nopad_bin"},
         {"ucs2", "ucs2_bin ucs2_unicode_ci ucs2_croatian_ci ucs2_general_nopad_ci"},
         {"utf16", "utf16_bin utf16_unicode_520_ci utf16_croatian_ci"},
         {"utf32", "utf32_bin utf32_unicode_ci"},
         {"cp1251", "cp1251_bin cp1251_ukrainian_ci"},
         {"sjis", "sjis_bin"},
         {"gbk", "gbk_bin"},
         {"big5", "big5_bin"},
         {"binary", ""}}};
    for (CColumn &c : columns) {
        const QString clause = QStringLiteral(" CHARACTER SET ") + c.charset.name;
        if (!c.type.endsWith(clause) || !more.Chance(25))
            continue;
        for (const auto &[charset, names] : collations) {
            const QStringList choices = QString::fromLatin1(names).split(' ', Qt::SkipEmptyParts);
            if (QString(charset) == c.charset.name && !choices.isEmpty()) {
                c.collation = choices[qsizetype(more.Next() % uint64_t(choices.size()))];
                c.type += " COLLATE " + c.collation;
            }
        }
    }
}

// What real tables have and the first tables made here lacked: AUTO_INCREMENT in a key of
// more than one column, INVISIBLE columns, ENUM/SET members holding the byte 0xFF. They are
// drawn from more, so random draws what it drew before.
void AddLaterFeatures(CRandom &more, std::vector<CColumn> &columns, const QStringList &key, QStringList &keys,
                      bool withKeys, bool hashKey)
{
    for (CColumn &c : columns) {
        if ((c.kind == Kind::Enum || c.kind == Kind::Set) && c.members >= 4 && more.Chance(25)) {
            c.oddMember = true;
            c.type.replace(Quoted(MemberName(4)), Quoted(kOddMember));
        }
    }
    // MyISAM counts an AUTO_INCREMENT that is not a key's first part within each group of
    // the parts before it. The server refuses one in a key kept as a hash.
    if (more.Chance(25) && !hashKey) {
        if (withKeys && keys.size() + (key.isEmpty() ? 0 : 1) < 63) {
            for (int tries = 0; tries < 10; ++tries) {
                CColumn &c = columns[more.Next() % columns.size()];
                const CColumn &first = columns[more.Next() % columns.size()];
                if (c.kind != Kind::Integer || &c == &first || !KeyWorthy(first))
                    continue;
                c.autoIncrement = true;
                c.nullable = false;
                keys << "INDEX (" + first.name + "," + c.name + ")";
                break;
            }
        } else {
            for (CColumn &c : columns) {
                if (c.kind == Kind::Integer && c.inKey && key.size() > 1 && key.first() != c.name) {
                    c.autoIncrement = true;
                    break;
                }
            }
        }
    }
    if (columns.size() > 1 && more.Chance(15)) {
        int visible = int(columns.size());
        for (int i = 0, n = int(more.Range(1, 3)); i < n && visible > 1; ++i) {
            CColumn &c = columns[more.Next() % columns.size()];
            if (c.nullable && !c.inKey && !c.invisible) {
                c.invisible = true;
                --visible;
            }
        }
    }
}

CRandomTable RandomTable(CRandom &random, CRandom &more, int number, bool withKeys, bool temporal56)
{
    CRandomTable table;
    table.name = "t" + QString::number(number);
    table.temporal56 = temporal56;
    const bool wide = random.Chance(withKeys ? 25 : 12);
    const int columnCount = wide ? int(random.Range(200, 300)) : int(random.Range(1, 40));
    int64_t bytesLeft = 60000;
    int commentBytesLeft = wide ? 12000 : 8000;
    std::vector<CColumn> columns;
    for (int i = 1; i <= columnCount; ++i) {
        CColumn c = RandomColumn(random, i, bytesLeft, temporal56);
        bytesLeft -= c.RowBytes() + 1;
        columns.push_back(c);
    }

    // A primary key of one to three columns that may be keys (of 1000 bytes at most).
    QStringList key;
    if (random.Chance(50)) {
        int keyBytes = 0;
        for (int tries = 0, parts = int(random.Range(1, 3)); tries < 10 && key.size() < parts; ++tries) {
            CColumn &c = columns[random.Next() % columns.size()];
            if (!KeyWorthy(c) || c.inKey || keyBytes + c.RowBytes() > 900)
                continue;
            c.inKey = true;
            c.nullable = false;
            keyBytes += c.RowBytes();
            key << c.name;
        }
    }

    PickCollations(more, columns);
    QStringList keys;
    bool hashKey = false;
    if (withKeys)
        keys = RandomKeys(random, columns, !key.isEmpty(), commentBytesLeft, hashKey);
    AddLaterFeatures(more, columns, key, keys, withKeys, hashKey);

    bool anyLong = false;
    for (const CColumn &c : columns) {
        const QString comment =
            random.Chance(wide ? 20 : 8) && commentBytesLeft > 0
                ? Comment(random, std::min(commentBytesLeft, wide ? 100 : 1024))
                : QString();
        commentBytesLeft -= int(comment.size());
        table.columns << ColumnDefinition(c, comment);
        anyLong = anyLong || c.IsLong();
    }
    if (!key.isEmpty())
        table.columns << "PRIMARY KEY (" + key.join(',') + ")";
    table.columns << keys;

    QStringList options;
    if (!anyLong && random.Chance(40))
        options << "ROW_FORMAT=FIXED";
    else if (random.Chance(30))
        options << "ROW_FORMAT=DYNAMIC";
    if (random.Chance(30))
        options << "CHECKSUM=1";
    if (random.Chance(withKeys ? 60 : 25))
        options << (random.Chance(50) ? "PACK_KEYS=1" : "PACK_KEYS=0");
    if (random.Chance(20)) {
        static const std::array<const char *, 4> maxRows{{"1000", "100000000", "4294967296", "1099511627776"}};
        options << QString("MAX_ROWS=") + random.Pick(maxRows);
        if (random.Chance(50))
            options << "AVG_ROW_LENGTH=" + QString::number(random.Range(10, 5000));
    }
    if (random.Chance(30))
        options << QString("DEFAULT CHARSET=") + random.Pick(kCharsets).name;
    // A table comment past 180 bytes is kept apart from the short ones in the .frm.
    if (more.Chance(25))
        options << "COMMENT='" + Comment(more, more.Chance(50) ? 60 : 2048) + "'";
    table.options = options.join(' ');

    static const std::array<RandomTableState, 5> states{{RandomTableState::Usable, RandomTableState::DeletedRows,
                                                          RandomTableState::MyiMissing, RandomTableState::Compressed,
                                                          RandomTableState::CompressedMyiMissing}};
    table.state = random.Pick(states);
    // myisampack refuses a table whose key is on a hidden hash column.
    if (hashKey && IsCompressedState(table.state))
        table.state = table.state == RandomTableState::Compressed ? RandomTableState::DeletedRows : RandomTableState::MyiMissing;
    bool fixedBinary = false;
    for (const CColumn &c : columns)
        fixedBinary = fixedBinary || c.kind == Kind::Inet6 || c.kind == Kind::Uuid;
    // MySQL 5, whose layout the classic copy has, never made hidden hash columns.
    table.classicFrm = !fixedBinary && random.Chance(50) && !hashKey;

    // Some tables of MySQL 5.6's format keep columns of the old one, where both take the same
    // bytes and the .MYI describes them alike: no key has the column (a key's type is the
    // format's own), and a TIMESTAMP only in fixed rows (packed rows pack the two formats of
    // it differently).
    const bool fixedRows = options.contains("ROW_FORMAT=FIXED");
    if (temporal56 && random.Chance(25)) {
        QStringList keyParts;
        for (const QString &k : keys)
            keyParts << k.section('(', 1);
        const QString keyed = key.join(',') + "," + keyParts.join(',');
        for (const CColumn &c : columns) {
            const bool sameBytes = (c.kind == Kind::Timestamp && fixedRows) || (c.kind == Kind::Time && c.length != 5) ||
                                   (c.kind == Kind::DateTime && c.length != 0 && c.length != 5);
            const bool inKey = keyed.contains(QRegularExpression("\\b" + c.name + "\\b"));
            if (sameBytes && !inKey && random.Chance(50))
                table.oldTemporalColumns << c.name;
        }
    }

    const int rows = wide ? int(random.Range(0, 8)) : random.Chance(5) ? int(random.Range(150, 300))
                                                                       : int(random.Range(0, 40));
    for (int i = 0; i < rows; ++i)
        table.statements << InsertStatement(random, table.name, columns);
    // The churn of a table in use. A usable header must see no row deleted; rows lengthened
    // in place keep it usable.
    const bool deletes = table.state != RandomTableState::Usable && rows > 0 &&
                         (table.state == RandomTableState::DeletedRows || random.Chance(60));
    for (int round = 0, rounds = int(random.Range(0, 4)); round < rounds || (deletes && round == 0); ++round) {
        if (deletes)
            table.statements << RandomDelete(random, table.name);
        const QString update = LengtheningUpdate(random, table.name, columns);
        if (!update.isEmpty() && random.Chance(60))
            table.statements << update;
        for (int i = 0, n = int(random.Range(0, 4)); i < n; ++i)
            table.statements << InsertStatement(random, table.name, columns);
    }
    table.fallbackRow = InsertStatement(random, table.name, columns);
    return table;
}

} // namespace

bool IsCompressedState(RandomTableState state)
{
    return state == RandomTableState::Compressed || state == RandomTableState::CompressedMyiMissing;
}

bool IsMyiMissingState(RandomTableState state)
{
    return state == RandomTableState::MyiMissing || state == RandomTableState::CompressedMyiMissing;
}

std::string StateName(RandomTableState state)
{
    switch (state) {
    case RandomTableState::Usable: return "as written";
    case RandomTableState::DeletedRows: return "with deleted rows";
    case RandomTableState::MyiMissing: return ".MYI missing";
    case RandomTableState::Compressed: return "compressed";
    case RandomTableState::CompressedMyiMissing: return "compressed, .MYI missing";
    }
    return "?";
}

QString CRandomTable::CreateStatement() const
{
    return "SET NAMES utf8mb4; CREATE TABLE " + name + " (" + columns.join(", ") + ") ENGINE=MyISAM " + options;
}

bool IsKeysSeed(uint64_t seed)
{
    return seed >= kFirstKeysSeed;
}

bool IsTemporal56Seed(uint64_t seed)
{
    // A stream of its own, so that the seeds of MariaDB's format make the tables they always made.
    return CRandom(~seed).Chance(50);
}

std::vector<CRandomTable> MakeRandomTables(uint64_t seed)
{
    CRandom random(seed);
    // Consecutive seeds start the generator one step apart; the other draws start apart.
    CRandom more(CRandom(seed ^ 0xD1B54A32D192ED03ull).Next());
    std::vector<CRandomTable> tables;
    for (int i = 1, count = int(random.Range(1, 3)); i <= count; ++i)
        tables.push_back(RandomTable(random, more, i, IsKeysSeed(seed), IsTemporal56Seed(seed)));
    return tables;
}
