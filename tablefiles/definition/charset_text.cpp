/*
 * Turns stored text bytes into QString or UTF-8 by a character set found from a collation number
 * or a charset name. ReadingOf sorts each charset into byte-per-character, the server's latin1, or
 * a named Qt converter, and Read applies that reading. The UTF-8 path copies bytes unchanged where
 * they already read right: ASCII in narrow charsets, and valid UTF-8 of a UTF-8 charset.
 * Converters are built lazily and cached per thread.
 */
#include "tablefiles/definition/charset_text.h"

#include "tablefiles/definition/collation_table.h"
#include "tablefiles/definition/wide_charset.h"

#include <QStringDecoder>
#include <cstring>
#include <map>

namespace {

// How the text of a character set is read.
enum class Reading
{
    Bytes,    // one character per byte
    Latin1,   // the server's latin1: windows-1252, its five unassigned bytes as C1 controls
    Converter // a converter by name
};

// converter is set only when reading is Converter; the default value reads byte by byte.
struct CharsetReading
{
    Reading reading = Reading::Bytes;
    const char *converter = nullptr;
};

CharsetReading ReadingOf(const char *charset)
{
    struct Entry
    {
        const char *charset;
        const char *converter;
    };
    // A name absent from this table, other than latin1, falls through to byte-by-byte reading.
    static const Entry kConverters[] = {
        {"utf8mb3", "UTF-8"},        {"utf8mb4", "UTF-8"},        {"utf8", "UTF-8"},           {"ucs2", "UTF-16BE"},
        {"utf16", "UTF-16BE"},       {"utf16le", "UTF-16LE"},     {"utf32", "UTF-32BE"},       {"cp1250", "windows-1250"},
        {"cp1251", "windows-1251"},  {"cp1256", "windows-1256"},  {"cp1257", "windows-1257"},  {"latin2", "ISO-8859-2"},
        {"latin5", "ISO-8859-9"},    {"latin7", "ISO-8859-13"},   {"greek", "ISO-8859-7"},     {"hebrew", "ISO-8859-8"},
        {"koi8r", "KOI8-R"},         {"koi8u", "KOI8-U"},         {"cp850", "IBM850"},         {"cp852", "IBM852"},
        {"cp866", "IBM866"},         {"macroman", "macintosh"},   {"macce", "x-mac-centraleurope"}, {"tis620", "TIS-620"},
        {"big5", "Big5"},            {"gbk", "GBK"},              {"gb2312", "GB2312"},        {"sjis", "Shift_JIS"},
        {"cp932", "windows-31j"},    {"ujis", "EUC-JP"},          {"eucjpms", "EUC-JP"},       {"euckr", "EUC-KR"},
        {"gb18030", "GB18030"},
    };
    // A null name comes from an unknown collation or an empty charset name.
    if (!charset)
        return {};
    if (std::strcmp(charset, "latin1") == 0)
        return {Reading::Latin1, nullptr};
    for (const Entry &e : kConverters) {
        if (std::strcmp(charset, e.charset) == 0)
            return {Reading::Converter, e.converter};
    }
    return {}; // binary, ascii and the code pages no converter knows: byte by byte
}

CharsetReading ReadingOfCollation(int collation)
{
    const CCollationInfo *info = FindCollation(collation);
    return ReadingOf(info ? info->charset : nullptr);
}

// The server's latin1 bytes 0x80-0x9F.
const char16_t kLatin1High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Bytes outside 0x80-0x9F keep their code point (0xE9 gives U+00E9); inside it the table decides,
// e.g. 0x80 gives U+20AC, while 0x81 maps to itself.
char16_t Latin1Char(unsigned char b)
{
    return b >= 0x80 && b <= 0x9F ? kLatin1High[b - 0x80] : char16_t(b);
}

// Converters are made once per thread and name: making one costs far more than a cell.
QStringDecoder &ConverterOf(const char *name)
{
    // thread_local lets each thread use its decoders without locking; Stateless keeps one cell's
    // trailing partial sequence from leaking into the next cell.
    thread_local std::map<std::string, QStringDecoder> converters;
    auto it = converters.find(name);
    if (it == converters.end())
        it = converters.emplace(name, QStringDecoder(name, QStringConverter::Flag::Stateless)).first;
    return it->second;
}

QString Read(QByteArrayView bytes, const CharsetReading &r)
{
    switch (r.reading) {
    case Reading::Bytes:
        // Bytes 0x80-0x9F become C1 controls here, not the latin1 table's characters.
        return QString::fromLatin1(bytes);
    case Reading::Latin1: {
        // One UTF-16 unit per byte, so the text has exactly bytes.size() characters.
        QString text(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            text[i] = QChar(Latin1Char(static_cast<unsigned char>(bytes[i])));
        return text;
    }
    case Reading::Converter: {
        QStringDecoder &converter = ConverterOf(r.converter);
        // A name Qt cannot convert leaves the decoder invalid, so the bytes are read one per
        // character instead.
        if (!converter.isValid())
            return QString::fromLatin1(bytes);
        return converter.decode(bytes);
    }
    }
    return QString();
}

} // namespace

bool IsAscii(std::string_view bytes)
{
    for (char c : bytes) {
        // An empty view counts as ASCII.
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

QString CharsetBytesToText(QByteArrayView bytes, int collation)
{
    return Read(bytes, ReadingOfCollation(collation));
}

QString CharsetNameBytesToText(QByteArrayView bytes, const QString &charset)
{
    // The temporary QByteArray from toLatin1 lives until this whole expression ends, so the
    // pointer stays valid through Read.
    return Read(bytes, ReadingOf(charset.isEmpty() ? nullptr : charset.toLatin1().constData()));
}

bool CharsetIsWide(int collation)
{
    return WideCharsetOf(collation).width > 0;
}

void AppendCharsetBytesAsUtf8(std::string &out, std::string_view bytes, int collation)
{
    const CharsetReading r = ReadingOfCollation(collation);
    // ASCII bytes are those characters in every character set but the wide ones.
    if (WideCharsetOf(collation).width == 0 && IsAscii(bytes)) {
        out.append(bytes);
        return;
    }
    // Each byte becomes its U+00xx character, encoded by AppendLatin1AsUtf8.
    if (r.reading == Reading::Bytes) {
        AppendLatin1AsUtf8(out, bytes);
        return;
    }
    // Invalid UTF-8 goes on to the converter, which substitutes for the bad sequences instead of
    // copying them.
    if (r.reading == Reading::Converter && std::strcmp(r.converter, "UTF-8") == 0 &&
        QByteArrayView(bytes.data(), qsizetype(bytes.size())).isValidUtf8()) {
        out.append(bytes);
        return;
    }
    out.append(Read(QByteArrayView(bytes.data(), qsizetype(bytes.size())), r).toStdString());
}

void AppendLatin1AsUtf8(std::string &out, std::string_view bytes)
{
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
        } else {
            // Two-byte UTF-8 of U+0080-U+00FF: 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
            out.push_back(char(0xC0 | (b >> 6)));
            out.push_back(char(0x80 | (b & 0x3F)));
        }
    }
}

QString Utf8NameText(const QString &oneBytePerCharacter)
{
    // A character above U+00FF means the text is not one byte per character, so it is returned as
    // it is.
    for (QChar c : oneBytePerCharacter) {
        if (c.unicode() > 0xFF)
            return oneBytePerCharacter;
    }
    const QByteArray bytes = oneBytePerCharacter.toLatin1();
    // "Ã©" (bytes 0xC3 0xA9) reads as "é"; bytes that are not valid UTF-8 keep the text unchanged.
    return bytes.isValidUtf8() ? QString::fromUtf8(bytes) : oneBytePerCharacter;
}
