#include "saving/column_sql.h"

#include "saving/column_default_sql.h"
#include "saving/recreated_column.h"

#include "tablefiles/decode/stored_value_output.h"
#include "tablefiles/definition/collation_table.h"
#include "tablefiles/definition/frm_data_types.h"
#include "tablefiles/definition/frm_field_record.h"
#include "tablefiles/folder/object_file_name.h"
#include "tablefiles/values/char_padding.h"
#include "tablefiles/values/value_texts.h"

#include <QSet>
#include <algorithm>

QString QuoteSqlIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}

QString QuoteTypedIdentifier(const QString &name)
{
    return QuoteSqlIdentifier(QString::fromLatin1(name.toUtf8()));
}

QString QuoteObjectName(const QString &fileStem)
{
    return QuoteTypedIdentifier(ObjectNameFromFileName(fileStem));
}

QString EscapeSqlString(const QString &value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (QChar c : value) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString SafeFileNamePart(const QString &name)
{
    QString safe = name;
    for (QChar &c : safe) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0))
            c = QLatin1Char('_');
    }
    return safe;
}

QString ColumnNameSql(const QString &name)
{
    return QuoteTypedIdentifier(name);
}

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

namespace {

// The collation the recreated table gives columns that name none: the .frm header's, or
// latin1's default when the header does not say (the create statement then says latin1).
int TableDefaultCollation(const CTableDefinition &definition)
{
    return FindCollation(definition.m_nTableCollation) ? definition.m_nTableCollation : kLatin1DefaultCollation;
}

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

bool IsTextType(int type)
{
    return type == MYSQL_TYPE_STRING || type == MYSQL_TYPE_VARCHAR || type == MYSQL_TYPE_VAR_STRING ||
           (type >= MYSQL_TYPE_TINY_BLOB && type <= MYSQL_TYPE_BLOB);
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

bool IsIntegerType(int type)
{
    return type == MYSQL_TYPE_TINY || type == MYSQL_TYPE_SHORT || type == MYSQL_TYPE_LONG ||
           type == MYSQL_TYPE_LONGLONG || type == MYSQL_TYPE_INT24 || type == MYSQL_TYPE_FLOAT ||
           type == MYSQL_TYPE_DOUBLE || type == MYSQL_TYPE_NEWDECIMAL || type == MYSQL_TYPE_DECIMAL;
}

} // namespace

// An ENUM or SET value (its bytes, one character each) as SQL: quoted when it is plain
// ASCII, otherwise as a hexadecimal literal, which the server takes as bytes in the column's
// own character set whatever character set the loading session reads text in.
QString ValueLiteralSql(const QString &value)
{
    // Anything but printable ASCII goes as the value's bytes, which the server copies into
    // the column's character set as they are (a zero byte of a UCS-2 value included).
    bool ascii = true;
    for (QChar c : value)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (ascii)
        return QLatin1Char('\'') + EscapeSqlString(value) + QLatin1Char('\'');
    QString hex = QStringLiteral("X'");
    for (QChar c : value)
        hex += QStringLiteral("%1").arg(c.unicode() & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return hex + QLatin1Char('\'');
}

bool HasUnknownCollation(const COLUMNINFO &column)
{
    return IsTextType(column.nType) && IsUnknownCollation(column.nCharset);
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
        (IsTextType(column.nType) || enumOrSet) ? FindCollation(column.nCharset) : nullptr;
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
    if (collation && IsTextType(column.nType)) {
        type = KnownCharsetTypeName(declared, *collation, &sized.nLength);
        if (!IsBinaryCharset(declared.nCharset))
            *charsetText = ColumnCharsetText(collation, tableDefault);
    } else if (collation && !IsBinaryCharset(column.nCharset)) {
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
    if (column.bUnsigned && IsIntegerType(column.nType))
        type += column.bZerofill ? QStringLiteral(" unsigned zerofill") : QStringLiteral(" unsigned");
    return type;
}

QString BuildColumnLines(const CTableDefinition &definition, bool forScript)
{
    const CRecreatedTable table = DescribeRecreatedTable(definition);
    // The keys, the primary key too, are added once the rows are in (the key writer): a key
    // here would refuse rows that damage left duplicated.
    QStringList lines;
    for (const CRecreatedColumn &c : table.columns) {
        if (!c.recreated)
            continue;
        const QString separator = c.enumOrSet ? (forScript ? QStringLiteral("\t\t") : QStringLiteral("\t"))
                                              : QStringLiteral(" ");
        lines << c.quotedName + separator + c.DefinitionText();
    }
    lines << table.checks;
    QString out;
    for (int i = 0; i < lines.size(); ++i)
        out += lines[i] + (i + 1 < lines.size() ? QStringLiteral(",\r\n") : QStringLiteral("\r\n"));
    return out;
}

QString SavedColumnList(const CTableDefinition &definition)
{
    const bool generated = std::any_of(definition.m_columns.begin(), definition.m_columns.end(),
                                       [](const COLUMNINFO &c) { return c.nGenerated != GeneratedNone; });
    if (!generated)
        return QString();
    const QStringList names = definition.RecreatedColumnNames();
    QStringList listed;
    int i = 0;
    for (const COLUMNINFO &c : definition.m_columns) {
        if (IsSavedValue(c))
            listed << ColumnNameSql(names.value(i));
        ++i;
    }
    return QLatin1Char('(') + listed.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString LoadColumnsText(const CTableDefinition &definition)
{
    const bool json = std::any_of(definition.m_columns.begin(), definition.m_columns.end(), [](const COLUMNINFO &c) {
        return c.nType == MYSQL_TYPE_JSON && IsSavedValue(c);
    });
    if (!json)
        return SavedColumnList(definition);
    const QStringList names = definition.RecreatedColumnNames();
    QStringList listed, sets;
    int i = 0;
    for (const COLUMNINFO &c : definition.m_columns) {
        if (IsSavedValue(c)) {
            if (c.nType == MYSQL_TYPE_JSON) {
                const QString variable = QStringLiteral("@json") + QString::number(i);
                listed << variable;
                sets << ColumnNameSql(names.value(i)) + QLatin1Char('=') + QStringLiteral("CONVERT(") + variable +
                            QStringLiteral(" USING utf8mb4)");
            } else {
                listed << ColumnNameSql(names.value(i));
            }
        }
        ++i;
    }
    return QLatin1Char('(') + listed.join(QLatin1Char(',')) + QStringLiteral(") SET ") + sets.join(QLatin1Char(','));
}

QString TableCharsetText(const CTableDefinition &definition)
{
    const CCollationInfo *collation = FindCollation(TableDefaultCollation(definition));
    if (!collation)
        return QStringLiteral("DEFAULT CHARSET=latin1");
    QString text = QStringLiteral("DEFAULT CHARSET=") + QLatin1String(collation->charset);
    if (!collation->isDefault)
        text += QStringLiteral(" COLLATE=") + QLatin1String(collation->collation);
    return text;
}

QString TableOptionsText(const CTableDefinition &definition)
{
    QString text = TableCharsetText(definition);
    if (!definition.m_tableComment.isEmpty())
        text += QStringLiteral(" COMMENT='") + EscapeSqlString(StoredTextSql(definition.m_tableComment)) +
                QLatin1Char('\'');
    return text;
}
