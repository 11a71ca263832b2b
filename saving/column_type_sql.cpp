#include "saving/column_type_sql.h"

#include "saving/sql_quoting.h"
#include "tablefiles/decode/stored_value_output.h"
#include "tablefiles/definition/collation_table.h"
#include "tablefiles/definition/frm_data_types.h"
#include "tablefiles/definition/frm_field_record.h"
#include "tablefiles/values/char_padding.h"
#include "tablefiles/values/value_texts.h"

#include <algorithm>

QString ColumnTypeName(int type)
{
    switch (type) {
    case MYSQL_TYPE_TINY: return QStringLiteral("tinyint");
    case MYSQL_TYPE_SHORT: return QStringLiteral("smallint");
    case MYSQL_TYPE_LONG: return QStringLiteral("int");
    case MYSQL_TYPE_FLOAT: return QStringLiteral("float");
    case MYSQL_TYPE_DOUBLE: return QStringLiteral("double");
    case MYSQL_TYPE_TIMESTAMP: return QStringLiteral("timestamp");
    case MYSQL_TYPE_LONGLONG: return QStringLiteral("BIGINT");
    case MYSQL_TYPE_INT24: return QStringLiteral("MediumInt");
    case MYSQL_TYPE_TIME: return QStringLiteral("time");
    case MYSQL_TYPE_DATETIME: return QStringLiteral("datetime");
    case MYSQL_TYPE_YEAR: return QStringLiteral("year");
    case MYSQL_TYPE_NEWDATE: return QStringLiteral("Date");
    case MYSQL_TYPE_VARCHAR: return QStringLiteral("varchar");
    case MYSQL_TYPE_NEWDECIMAL: return QStringLiteral("decimal");
    case MYSQL_TYPE_ENUM: return QStringLiteral("Enum");
    case MYSQL_TYPE_SET: return QStringLiteral("Set");
    case MYSQL_TYPE_TINY_BLOB: return QStringLiteral("tinytext");
    case MYSQL_TYPE_MEDIUM_BLOB: return QStringLiteral("mediumtext");
    case MYSQL_TYPE_LONG_BLOB: return QStringLiteral("LONGBLOB");
    case MYSQL_TYPE_BLOB: return QStringLiteral("BLOB");
    case MYSQL_TYPE_STRING: return QStringLiteral("char");
    case MYSQL_TYPE_TIMESTAMP2: return QStringLiteral("timestamp");
    case MYSQL_TYPE_DATETIME2: return QStringLiteral("datetime");
    case MYSQL_TYPE_TIME2: return QStringLiteral("time");
    case MYSQL_TYPE_BIT: return QStringLiteral("bit");
    case MYSQL_TYPE_GEOMETRY: return QStringLiteral("geometry");
    case MYSQL_TYPE_DECIMAL: return QStringLiteral("decimal");
    // MySQL's binary JSON values are saved as their JSON text, which a json column takes
    // (MariaDB makes it a LONGTEXT checked by json_valid).
    case MYSQL_TYPE_JSON: return QStringLiteral("json");
    // A code this program does not know: the raw bytes of the column.
    default: return IsKnownType(type) ? QStringLiteral("BLOB") : QStringLiteral("LONGBLOB");
    }
}

QString ColumnLengthText(const COLUMNINFO &column)
{
    const QString inParens = QLatin1Char('(') + QString::number(column.nLength) + QLatin1Char(')');
    switch (column.nType) {
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP2:
    case MYSQL_TYPE_TIME2:
    case MYSQL_TYPE_DATETIME2: {
        // The fractional digits; none for a column without them.
        const int digits = TemporalFractionDigits(column);
        return digits > 0 ? QStringLiteral("(%1)").arg(digits) : QString();
    }
    case MYSQL_TYPE_DECIMAL: {
        // The old DECIMAL (ASCII digits) carries its precision and decimals as NEWDECIMAL.
        const int d = column.nLength / 100;
        const int m = column.nLength % 100 - 2;
        if (m < 1 || d > m)
            return QString();
        return QStringLiteral("(%1,%2)").arg(m).arg(d);
    }
    case MYSQL_TYPE_GEOMETRY:
    case MYSQL_TYPE_JSON:
        return QString();
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        // Fixed decimals (M,D) round and print the values; without them the type has no length.
        if (column.nFloatDecimals >= 0 && column.nLength >= column.nFloatDecimals && column.nLength >= 1 &&
            column.nLength <= 255)
            return QStringLiteral("(%1,%2)").arg(column.nLength).arg(column.nFloatDecimals);
        return QString();
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        return QString();
    case MYSQL_TYPE_NEWDECIMAL: {
        const int d = column.nLength / 100;
        // The reader already adds the missing sign place for unsigned columns, so the
        // precision is the stored length less two for every column.
        const int m = column.nLength % 100 - 2;
        if (d > m)
            return QString();
        return QStringLiteral("(%1,%2)").arg(m).arg(d);
    }
    default:
        return IsKnownType(column.nType) ? inParens : QString();
    }
}

int TableDefaultCollation(const CTableDefinition &definition)
{
    return FindCollation(definition.m_nTableCollation) ? definition.m_nTableCollation : kLatin1DefaultCollation;
}

namespace {

// " CHARACTER SET x" (with " COLLATE y" when y is not x's default) for a column whose
// collation differs from the table's default; empty otherwise.
QString ColumnCharsetText(const CCollationInfo *collation, int tableDefault)
{
    if (!collation || collation->number == tableDefault)
        return QString();
    QString text = QStringLiteral(" CHARACTER SET ") + QLatin1String(collation->charset);
    if (!collation->isDefault)
        text += QStringLiteral(" COLLATE ") + QLatin1String(collation->collation);
    return text;
}

// The type a GEOMETRY column was declared with, by the subtype its field record keeps.
QString GeometryTypeName(int kind)
{
    switch (kind) {
    case GeometryPoint: return QStringLiteral("point");
    case GeometryLineString: return QStringLiteral("linestring");
    case GeometryPolygon: return QStringLiteral("polygon");
    case GeometryMultiPoint: return QStringLiteral("multipoint");
    case GeometryMultiLineString: return QStringLiteral("multilinestring");
    case GeometryMultiPolygon: return QStringLiteral("multipolygon");
    case GeometryCollection: return QStringLiteral("geometrycollection");
    default: return QStringLiteral("geometry");
    }
}

// The type name of a string column whose collation is known: lengths count characters, a
// binary column gets the binary type and every other one its text type.
QString KnownCharsetTypeName(const COLUMNINFO &column, const CCollationInfo &collation, int *length)
{
    const bool binary = IsBinaryCharset(column.nCharset);
    *length = binary ? column.nLength : column.nLength / std::max(1, collation.maxBytes);
    switch (column.nType) {
    case MYSQL_TYPE_STRING:
        // A BINARY holds at most 255 bytes, as a CHAR holds 255 characters.
        if (binary)
            return *length > 255 ? QStringLiteral("varbinary") : QStringLiteral("binary");
        // A CHAR holds at most 255 characters; a longer one (not made by a server) keeps
        // its characters in a varchar.
        return *length > 255 ? QStringLiteral("varchar") : QStringLiteral("char");
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
        return binary ? QStringLiteral("varbinary") : QStringLiteral("varchar");
    case MYSQL_TYPE_TINY_BLOB:
        return binary ? QStringLiteral("tinyblob") : QStringLiteral("tinytext");
    case MYSQL_TYPE_MEDIUM_BLOB:
        return binary ? QStringLiteral("mediumblob") : QStringLiteral("mediumtext");
    case MYSQL_TYPE_LONG_BLOB:
        return binary ? QStringLiteral("LONGBLOB") : QStringLiteral("longtext");
    default:
        return binary ? QStringLiteral("BLOB") : QStringLiteral("text");
    }
}

// The numeric types, which take UNSIGNED and ZEROFILL.
bool IsNumericType(int type)
{
    return type == MYSQL_TYPE_TINY || type == MYSQL_TYPE_SHORT || type == MYSQL_TYPE_LONG ||
           type == MYSQL_TYPE_LONGLONG || type == MYSQL_TYPE_INT24 || type == MYSQL_TYPE_FLOAT ||
           type == MYSQL_TYPE_DOUBLE || type == MYSQL_TYPE_NEWDECIMAL || type == MYSQL_TYPE_DECIMAL;
}

} // namespace

bool HasUnknownCollation(const COLUMNINFO &column)
{
    return IsStringOrBlobType(column.nType) && IsUnknownCollation(column.nCharset);
}

QString RecreatedTypeText(const COLUMNINFO &column, const CEnumValueList *values, const CTableDefinition &definition,
                          QString *charsetText)
{
    charsetText->clear();
    QString type = ColumnTypeName(column.nType);
    const int tableDefault = TableDefaultCollation(definition);
    const bool enumOrSet = column.nType == MYSQL_TYPE_ENUM || column.nType == MYSQL_TYPE_SET;
    // Each text column keeps its character set and collation, and its length in characters:
    // a utf8 CHAR(5) stores 15 bytes and is declared char(5) again.
    const CCollationInfo *collation =
        IsCharsetTextType(column.nType) ? FindCollation(column.nCharset) : nullptr;
    // A compressed VARCHAR's length counts the header byte of its stored values; the
    // recreated column is a plain one of the declared length.
    COLUMNINFO declared = column;
    if (column.bCompressed && column.nType == MYSQL_TYPE_VARCHAR)
        declared.nLength = std::max(0, column.nLength - 1);
    // A collation number that no server gave (damage, or a server newer than this program)
    // says nothing about the bytes: they are kept, at their byte length, in the binary type
    // rather than read in a character set they may not be in (the save logs the column).
    if (HasUnknownCollation(column)) {
        declared.nCharset = frm::kBinaryCharset;
        collation = FindCollation(frm::kBinaryCharset);
    }
    COLUMNINFO sized = declared;
    if (collation && IsStringOrBlobType(column.nType)) {
        type = KnownCharsetTypeName(declared, *collation, &sized.nLength);
        if (!IsBinaryCharset(declared.nCharset))
            *charsetText = ColumnCharsetText(collation, tableDefault);
    } else if (collation) {
        // ENUM and SET have no binary type of their own: a binary one says its character set.
        *charsetText = ColumnCharsetText(collation, tableDefault);
    }
    // A column whose .frm names no collation keeps its bytes in the table's character set. A
    // CHAR longer than 255 bytes cannot be declared there; the same bytes fit a VARCHAR.
    if (!collation && column.nType == MYSQL_TYPE_STRING && column.nLength > 255)
        type = QStringLiteral("varchar");
    // In a BINARY column trailing spaces are data; a char column would drop them when the
    // rows are read back, so the binary type is kept.
    else if (!collation && column.nType == MYSQL_TYPE_STRING && IsBinaryCharset(column.nCharset))
        type = QStringLiteral("binary");
    // INET6, UUID and INET4 columns and the geometry subtypes are declared by their own type
    // names, which carry their size and need no character set.
    if (column.nFixedBinary != FixedBinaryNone) {
        charsetText->clear();
        return QLatin1String(FixedBinaryTypeName(column.nFixedBinary));
    }
    if (column.nType == MYSQL_TYPE_GEOMETRY)
        return GeometryTypeName(column.nGeometryType);
    if (enumOrSet) {
        QStringList quoted;
        if (values) {
            for (const QString &v : values->m_arrValues)
                quoted << ValueLiteralSql(v);
        }
        return type + QLatin1Char('(') + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    if (type != QLatin1String("timestamp") || TemporalFractionDigits(column) > 0)
        type += ColumnLengthText(sized);
    // Values above the signed range only fit an UNSIGNED column.
    if (column.bUnsigned && IsNumericType(column.nType))
        type += column.bZerofill ? QStringLiteral(" unsigned zerofill") : QStringLiteral(" unsigned");
    return type;
}
