/*
 * Turns a column's stored default into the SQL text of a DEFAULT clause, or an empty text when
 * none should be written. The entry point decides by precedence: generated and auto-increment
 * columns get none, an expression is wrapped in parentheses, a now-default becomes
 * CURRENT_TIMESTAMP, a nullable column with no stored bytes becomes NULL. Otherwise the record's
 * default bytes are decoded by column type into a literal, quoted for strings and temporals and
 * bare for numbers.
 */
#include "saving/column_default_sql.h"

#include "saving/sql_quoting.h"
#include "tablefiles/values/char_padding.h"
#include "tablefiles/values/value_texts.h"

#include <algorithm>
#include <string_view>

namespace {

QString Latin1(const std::string &text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

QString Quoted(const QString &text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }

// An empty result means the bytes could not be read, and the caller then writes no default.
QString TemporalDefault(const COLUMNINFO &column, const unsigned char *p, int64_t size)
{
    std::string text;
    // Old-format DATETIME packs its parts as one decimal number: repeated %100 and /100 peel
    // seconds, minutes, hours, day and month from the right, and what remains is the year.
    if (TemporalFractionDigits(column) == 0 && column.nType == MYSQL_TYPE_DATETIME && size >= 8) {
        // YYYYMMDDhhmmss as one number.
        uint64_t v = ReadLittleEndian64(8, p);
        CTemporalParts parts;
        parts.second = unsigned(v % 100), v /= 100;
        parts.minute = unsigned(v % 100), v /= 100;
        parts.hour = unsigned(v % 100), v /= 100;
        parts.day = unsigned(v % 100), v /= 100;
        parts.month = unsigned(v % 100), v /= 100;
        parts.year = unsigned(v);
        AppendServerDateTime(text, parts, 0);
        return Quoted(Latin1(text));
    }
    if (TemporalFractionDigits(column) == 0 && column.nType == MYSQL_TYPE_TIMESTAMP && size >= 4) {
        CTemporalParts parts;
        // A TIMESTAMP the conversion cannot turn into parts yields no default.
        if (!TimestampParts(int32_t(ReadLittleEndianInt(4, p)), parts))
            return QString();
        AppendServerDateTime(text, parts, 0);
        return Quoted(Latin1(text));
    }
    // Every other temporal type, including the fractional ones, goes through the shared scalar
    // text and is quoted the same way.
    if (!AppendScalarText(text, column, p, size))
        return QString();
    return Quoted(Latin1(text));
}

bool IsTemporal(int type)
{
    switch (type) {
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_TIMESTAMP2:
    case MYSQL_TYPE_DATETIME2:
    case MYSQL_TYPE_TIME2:
        return true;
    default:
        return false;
    }
}

QString RecordDefault(const COLUMNINFO &column, const CEnumValueList *values)
{
    const QByteArray &bytes = column.defaultBytes;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const int64_t size = bytes.size();
    if (size == 0)
        return QString();
    switch (column.nType) {
    case MYSQL_TYPE_STRING: {
        // CHAR pads with spaces, which a CHAR value never keeps: one byte each, or one whole
        // character of two or four bytes in a wide character set. BINARY pads with zeros,
        // which are its value.
        const std::string_view stored(bytes.constData(), size_t(std::min<int64_t>(size, std::max(0, column.nLength))));
        const std::string_view value = CharPaddingIsSpaceBytes(column.nCharset)
                                           ? WithoutTrailingSpaces(stored)
                                           : WithoutTrailingWideSpaces(stored, column.nCharset);
        return BytesLiteralSql(QByteArray(value.data(), qsizetype(value.size())));
    }
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING: {
        // The length prefix is one byte for declared lengths under 256, else two little-endian
        // bytes; a length past the end gives only the bytes present.
        const int prefix = column.nLength < 256 ? 1 : 2;
        if (size < prefix)
            return QString();
        const int length = int(ReadLittleEndianInt(prefix, p));
        return BytesLiteralSql(bytes.mid(prefix, length));
    }
    case MYSQL_TYPE_ENUM: {
        // Fewer than 256 values fit the index in one byte, otherwise two; index 0 is the error
        // value written as an empty string, and an index past the list gives no default.
        const int count = values ? int(values->m_arrValues.size()) : 0;
        const int index = int(ReadLittleEndianInt(count < 256 ? 1 : 2, p));
        if (index == 0)
            return QStringLiteral("''");
        return index <= count ? ValueLiteralSql(values->m_arrValues[index - 1]) : QString();
    }
    case MYSQL_TYPE_SET: {
        const int count = values ? int(values->m_arrValues.size()) : 0;
        // Up to 8 little-endian bytes form the bit mask; bit k selects value k, so bits 101 pick
        // the first and third members.
        const uint64_t bits = ReadLittleEndian64(int(std::min<int64_t>(size, 8)), p);
        QStringList members;
        for (int k = 0; k < count && k < 64; ++k) {
            if (bits >> k & 1)
                members << values->m_arrValues[k];
        }
        // Members are joined by the comma of the column's character set.
        const std::string comma = values ? values->m_memberSeparator : std::string(",");
        return ValueLiteralSql(members.join(QString::fromLatin1(comma.data(), qsizetype(comma.size()))));
    }
    case MYSQL_TYPE_BIT: {
        uint64_t v = 0;
        // BIT bytes are read big-endian: bytes 01 02 give 258.
        for (char c : bytes)
            v = v << 8 | uchar(c);
        return QString::number(v);
    }
    default:
        break;
    }
    // Types not handled above become temporal or plain scalar text; the plain text is left
    // unquoted.
    if (IsTemporal(column.nType))
        return TemporalDefault(column, p, size);
    std::string text;
    if (!AppendScalarText(text, column, p, size))
        return QString();
    return Latin1(text);
}

} // namespace

QString ColumnDefaultSql(const COLUMNINFO &column, const CEnumValueList *values)
{
    // These columns never take a DEFAULT clause, so the check comes before any stored default is
    // looked at.
    if (column.nGenerated != GeneratedNone || IsAutoIncrement(column))
        return QString();
    if (!column.defaultExpression.isEmpty())
        return QLatin1Char('(') + QString::fromLatin1(column.defaultExpression) + QLatin1Char(')');
    if (DefaultsToNow(column)) {
        const int digits = TemporalFractionDigits(column);
        return digits > 0 ? QStringLiteral("CURRENT_TIMESTAMP(%1)").arg(digits) : QStringLiteral("CURRENT_TIMESTAMP");
    }
    // This comes before the bHasDefault check, so a nullable column with no stored bytes still
    // gets NULL.
    if (column.nKeyFlag == KeyFlagNullable && (column.bDefaultNull || column.defaultBytes.isEmpty()))
        return QStringLiteral("NULL");
    if (!column.bHasDefault)
        return QString();
    return RecordDefault(column, values);
}
