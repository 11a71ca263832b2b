#include "saving/column_sql.h"

#include "tablefiles/decode/stored_value_output.h"
#include "tablefiles/definition/collation_table.h"
#include "tablefiles/definition/frm_data_types.h"
#include "tablefiles/folder/object_file_name.h"
#include "tablefiles/values/char_padding.h"
#include "tablefiles/values/value_texts.h"

#include <QSet>
#include <algorithm>

namespace {

// Words the server does not take as a bare column name (MariaDB's reserved words, and
// MySQL's where they differ). Names are compared in upper case.
const char *const kReservedWords[] = {
    "ACCESSIBLE", "ADD", "ALL", "ALTER", "ANALYZE", "AND", "AS", "ASC", 
    "ASENSITIVE", "BEFORE", "BETWEEN", "BIGINT", "BINARY", "BLOB", "BOTH", "BY", 
    "CALL", "CASCADE", "CASE", "CHANGE", "CHAR", "CHARACTER", "CHECK", "COLLATE", 
    "COLUMN", "CONDITION", "CONSTRAINT", "CONTINUE", "CONVERT", "CREATE", "CROSS", "CUBE", 
    "CUME_DIST", "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR", "DATABASE", 
    "DATABASES", "DAY_HOUR", "DAY_MICROSECOND", "DAY_MINUTE", "DAY_SECOND", "DEC", "DECIMAL", "DECLARE", 
    "DEFAULT", "DELAYED", "DELETE", "DELETE_DOMAIN_ID", "DENSE_RANK", "DESC", "DESCRIBE", "DETERMINISTIC", 
    "DISTINCT", "DISTINCTROW", "DIV", "DOUBLE", "DO_DOMAIN_IDS", "DROP", "DUAL", "EACH", 
    "ELSE", "ELSEIF", "EMPTY", "ENCLOSED", "ESCAPED", "EXCEPT", "EXISTS", "EXIT", 
    "EXPLAIN", "FALSE", "FETCH", "FIRST_VALUE", "FLOAT", "FLOAT4", "FLOAT8", "FOR", 
    "FORCE", "FOREIGN", "FROM", "FULLTEXT", "FUNCTION", "GENERATED", "GET", "GRANT", 
    "GROUP", "GROUPING", "GROUPS", "HAVING", "HIGH_PRIORITY", "HOUR_MICROSECOND", "HOUR_MINUTE", "HOUR_SECOND", 
    "IF", "IGNORE", "IGNORE_DOMAIN_IDS", "IN", "INDEX", "INFILE", "INNER", "INOUT", 
    "INSENSITIVE", "INSERT", "INT", "INT1", "INT2", "INT3", "INT4", "INT8", 
    "INTEGER", "INTERSECT", "INTERVAL", "INTO", "IO_AFTER_GTIDS", "IO_BEFORE_GTIDS", "IS", "ITERATE", 
    "JOIN", "JSON_TABLE", "KEY", "KEYS", "KILL", "LAG", "LAST_VALUE", "LATERAL", 
    "LEAD", "LEADING", "LEAVE", "LEFT", "LIKE", "LIMIT", "LINEAR", "LINES", 
    "LOAD", "LOCALTIME", "LOCALTIMESTAMP", "LOCK", "LONG", "LONGBLOB", "LONGTEXT", "LOOP", 
    "LOW_PRIORITY", "MASTER_BIND", "MASTER_DEMOTE_TO_REPLICA", "MASTER_DEMOTE_TO_SLAVE", "MASTER_SSL_VERIFY_SERVER_CERT", "MATCH", "MAXVALUE", "MEDIUMBLOB", 
    "MEDIUMINT", "MEDIUMTEXT", "MIDDLEINT", "MINUTE_MICROSECOND", "MINUTE_SECOND", "MOD", "MODIFIES", "NATURAL", 
    "NOT", "NO_WRITE_TO_BINLOG", "NTH_VALUE", "NTILE", "NULL", "NUMERIC", "OF", "OFFSET", 
    "ON", "OPTIMIZE", "OPTIONALLY", "OR", "ORDER", "OUT", "OUTER", "OUTFILE", 
    "OVER", "PAGE_CHECKSUM", "PARSE_VCOL_EXPR", "PARTITION", "PERCENT_RANK", "PORTION", "PRECISION", "PRIMARY", 
    "PROCEDURE", "PURGE", "RANGE", "RANK", "READ", "READS", "READ_WRITE", "REAL", 
    "RECURSIVE", "REFERENCES", "REF_SYSTEM_ID", "REGEXP", "RELEASE", "RENAME", "REPEAT", "REPLACE", 
    "REQUIRE", "RESIGNAL", "RESTRICT", "RETURN", "RETURNING", "REVOKE", "RIGHT", "RLIKE", 
    "ROW", "ROWS", "ROW_NUMBER", "SCHEMA", "SCHEMAS", "SECOND_MICROSECOND", "SELECT", "SENSITIVE", 
    "SEPARATOR", "SET", "SHOW", "SIGNAL", "SMALLINT", "SPATIAL", "SPECIFIC", "SQL", 
    "SQLEXCEPTION", "SQLSTATE", "SQLWARNING", "SQL_BIG_RESULT", "SQL_CALC_FOUND_ROWS", "SQL_SMALL_RESULT", "SSL", "STARTING", 
    "STATS_AUTO_RECALC", "STATS_PERSISTENT", "STATS_SAMPLE_PAGES", "STORED", "STRAIGHT_JOIN", "SYSTEM", "TABLE", "TERMINATED", 
    "THEN", "TINYBLOB", "TINYINT", "TINYTEXT", "TO", "TRAILING", "TRIGGER", "TRUE", 
    "UNDO", "UNION", "UNIQUE", "UNLOCK", "UNSIGNED", "UPDATE", "USAGE", "USE", 
    "USING", "UTC_DATE", "UTC_TIME", "UTC_TIMESTAMP", "VALUES", "VARBINARY", "VARCHAR", "VARCHARACTER", 
    "VARYING", "VIRTUAL", "WHEN", "WHERE", "WHILE", "WINDOW", "WITH", "WRITE", 
    "XOR", "YEAR_MONTH", "ZEROFILL", 
};

const QSet<QString> &ReservedWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char *w : kReservedWords)
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    return words;
}

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// True when the server's lexer would read the bare name as a number: all digits, or digits
// with an exponent ("1e5", "12E3x" is a name, but "1e5" is not), or a hexadecimal/binary
// literal form ("0x1F", "0b101").
bool ReadsAsNumber(const QString &name)
{
    int i = 0;
    const int n = name.size();
    while (i < n && IsAsciiDigit(name[i]))
        ++i;
    if (i == 0)
        return false;
    if (i == n)
        return true;
    if (i == 1 && name[0] == QLatin1Char('0') && n > 2) {
        const QChar x = name[1];
        if (x == QLatin1Char('x')) {
            bool allHex = true;
            for (int k = 2; k < n; ++k)
                allHex = allHex && QString::fromLatin1("0123456789abcdefABCDEF").contains(name[k]);
            if (allHex)
                return true;
        }
        if (x == QLatin1Char('b')) {
            bool allBin = true;
            for (int k = 2; k < n; ++k)
                allBin = allBin && (name[k] == QLatin1Char('0') || name[k] == QLatin1Char('1'));
            if (allBin)
                return true;
        }
    }
    if (name[i] == QLatin1Char('e') || name[i] == QLatin1Char('E')) {
        int j = i + 1;
        if (j < n && (name[j] == QLatin1Char('+') || name[j] == QLatin1Char('-')))
            ++j;
        if (j == n)
            return false;
        while (j < n && IsAsciiDigit(name[j]))
            ++j;
        return j == n && IsAsciiDigit(name[n - 1]);
    }
    return false;
}

// Step 4 of the cleaning (script only): when the character after the last `letter` is a
// digit, every occurrence of that digit goes.
void DropDigitAfterLast(QString &name, QChar letter)
{
    const int at = name.lastIndexOf(letter);
    if (at >= 0 && at + 1 < name.size() && IsAsciiDigit(name[at + 1]))
        name.remove(name[at + 1]);
}

} // namespace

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

QString MakeSafeIdentifier(const QString &name)
{
    // The readers clean column names by the same rule; one cleaner serves both.
    return SanitizeColumnName(name);
}

QString CleanColumnName(const QString &name, int index, bool forScript)
{
    static const char kRemoved[] = {'!', '@', '#', '%', '^', '&', '*', '(', ')', '-',
                                    '+', '<', '>', '.', '{', '}', '?', ',', '\\', '|'};
    QString out = name;
    for (char c : kRemoved)
        out.remove(QLatin1Char(c));
    out.replace(QStringLiteral("condition"), QStringLiteral("condition_Temp"));
    if (forScript) {
        DropDigitAfterLast(out, QLatin1Char('E'));
        DropDigitAfterLast(out, QLatin1Char('e'));
    }
    out = MakeSafeIdentifier(out);
    if (out.isEmpty())
        out = QStringLiteral("Temp_Field") + QString::number(index);
    return out;
}

QStringList CleanColumnNames(const CTableDefinition &definition, bool forScript)
{
    QStringList names;
    QSet<QString> used;
    const int count = static_cast<int>(definition.m_columns.size());
    for (int i = 0; i < count; ++i) {
        const QString raw = i < definition.m_arrColumnNames.size() ? definition.m_arrColumnNames[i] : QString();
        QString name = CleanColumnName(raw, i, forScript);
        if (used.contains(name.toLower())) {
            const QString base = name + QLatin1Char('_') + QString::number(i);
            name = base;
            while (used.contains(name.toLower()))
                name += QLatin1Char('_');
        }
        used.insert(name.toLower());
        names << name;
    }
    return names;
}

QString ColumnNameSql(const QString &cleanedName)
{
    if (ReservedWords().contains(cleanedName.toUpper()) || ReadsAsNumber(cleanedName))
        return QuoteSqlIdentifier(cleanedName);
    return cleanedName;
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
        if (binary)
            return QStringLiteral("binary");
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

// An ENUM or SET value (its bytes, one character each) as SQL: quoted when it is plain
// ASCII, otherwise as a hexadecimal literal, which the server takes as bytes in the column's
// own character set whatever character set the loading session reads text in.
QString EnumValueSql(const QString &value)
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

// " AS (expression) VIRTUAL" (or PERSISTENT, or STORED for a MySQL table) for a column
// recreated as a generated one. The expression is SQL the server wrote into the .frm and
// goes back as it was read, byte for byte, like a view's query.
// The expression with each quoted column name replaced by the name the column is recreated
// with (names cleaned here would otherwise leave the expression naming columns the table
// no longer has). Everything else, string literals included, stays as it was read.
QString RenamedExpression(const QByteArray &expression, const CTableDefinition &definition, const QStringList &names)
{
    const QString text = QString::fromLatin1(expression);
    QString out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A string literal: up to its closing quote (a doubled or escaped one goes on).
            qsizetype j = i + 1;
            while (j < n) {
                if (text[j] == QLatin1Char('\\')) {
                    j += 2;
                } else if (text[j] == c) {
                    if (j + 1 < n && text[j + 1] == c)
                        j += 2;
                    else
                        break;
                } else {
                    ++j;
                }
            }
            j = std::min(j + 1, n);
            out += text.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('`')) {
            QString name;
            qsizetype j = i + 1;
            while (j < n) {
                if (text[j] == QLatin1Char('`')) {
                    if (j + 1 < n && text[j + 1] == QLatin1Char('`')) {
                        name += QLatin1Char('`');
                        j += 2;
                        continue;
                    }
                    break;
                }
                name += text[j++];
            }
            const int column = int(definition.m_arrColumnNames.indexOf(SanitizeColumnName(name)));
            if (j < n && column >= 0 && column < names.size())
                out += QuoteSqlIdentifier(names[column]);
            else
                out += text.mid(i, std::min(j + 1, n) - i);
            i = j + 1;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// " AS (expression) VIRTUAL" (or PERSISTENT, or STORED for a MySQL table) for a column
// recreated as a generated one. The expression is SQL the server wrote into the .frm and
// goes back as it was read, byte for byte, like a view's query, but for the names of
// columns this program cleaned.
QString GeneratedClause(const COLUMNINFO &column, const CTableDefinition &definition, const QStringList &names)
{
    if (!IsRecreatedGenerated(column))
        return QString();
    const QString kind = column.nGenerated == GeneratedVirtual ? QStringLiteral("VIRTUAL")
                         : definition.m_bMySqlGeneratedColumns ? QStringLiteral("STORED")
                                                               : QStringLiteral("PERSISTENT");
    return QStringLiteral(" AS (") + RenamedExpression(column.generatedExpression, definition, names) +
           QStringLiteral(") ") + kind;
}

bool IsIntegerType(int type)
{
    return type == MYSQL_TYPE_TINY || type == MYSQL_TYPE_SHORT || type == MYSQL_TYPE_LONG ||
           type == MYSQL_TYPE_LONGLONG || type == MYSQL_TYPE_INT24 || type == MYSQL_TYPE_FLOAT ||
           type == MYSQL_TYPE_DOUBLE || type == MYSQL_TYPE_NEWDECIMAL || type == MYSQL_TYPE_DECIMAL;
}

} // namespace

QString BuildColumnLines(const CTableDefinition &definition, bool forScript)
{
    const QStringList names = CleanColumnNames(definition, forScript);
    const int count = static_cast<int>(definition.m_columns.size());
    // A virtual column whose expression cannot be read is left out (it has no value to
    // keep); the last column written takes no comma.
    int lastRecreated = -1;
    {
        int k = 0;
        for (const COLUMNINFO &c : definition.m_columns) {
            if (IsRecreated(c))
                lastRecreated = k;
            ++k;
        }
    }
    (void)count;

    QString out;
    const CEnumValueList *node = definition.m_pEnumLists;
    int enumColumns = 0;
    int i = 0;
    const int tableDefault = TableDefaultCollation(definition);
    for (const COLUMNINFO &column : definition.m_columns) {
        const bool last = i == lastRecreated;
        const bool isEnum = column.nType == MYSQL_TYPE_ENUM || column.nType == MYSQL_TYPE_SET;
        if (!IsRecreated(column)) {
            // Its ENUM/SET list is passed over all the same.
            if (isEnum) {
                if (enumColumns > 0 && node)
                    node = node->m_pNext;
                ++enumColumns;
            }
            ++i;
            continue;
        }
        QString line = ColumnNameSql(names[i]);
        QString type = ColumnTypeName(column.nType);
        // Each text column keeps its character set and collation, and its length in
        // characters: a utf8 CHAR(5) stores 15 bytes and is declared char(5) again.
        const CCollationInfo *collation =
            (IsTextType(column.nType) || column.nType == MYSQL_TYPE_ENUM || column.nType == MYSQL_TYPE_SET)
                ? FindCollation(column.nCharset)
                : nullptr;
        // A compressed VARCHAR's length counts the header byte of its stored values; the
        // recreated column is a plain one of the declared length.
        COLUMNINFO declared = column;
        if (column.bCompressed && column.nType == MYSQL_TYPE_VARCHAR)
            declared.nLength = std::max(0, column.nLength - 1);
        COLUMNINFO sized = declared;
        QString charsetText;
        if (collation && IsTextType(column.nType)) {
            type = KnownCharsetTypeName(declared, *collation, &sized.nLength);
            if (!IsBinaryCharset(column.nCharset))
                charsetText = ColumnCharsetText(collation, tableDefault);
        } else if (collation && !IsBinaryCharset(column.nCharset)) {
            charsetText = ColumnCharsetText(collation, tableDefault);
        }
        // A column whose character set is unknown keeps its bytes in latin1. A CHAR longer
        // than 255 bytes cannot be declared there; the same bytes fit a VARCHAR.
        if (!collation && column.nType == MYSQL_TYPE_STRING && column.nLength > 255)
            type = QStringLiteral("varchar");
        // In a BINARY column trailing spaces are data; a char column would drop them when
        // the rows are read back, so the binary type is kept.
        else if (!collation && column.nType == MYSQL_TYPE_STRING && IsBinaryCharset(column.nCharset))
            type = QStringLiteral("binary");
        // INET6, UUID and INET4 columns and the geometry subtypes are declared by their own
        // type names, which carry their size and need no character set.
        const bool ownTypeName = column.nFixedBinary != FixedBinaryNone;
        if (ownTypeName) {
            type = QLatin1String(FixedBinaryTypeName(column.nFixedBinary));
            charsetText.clear();
        } else if (column.nType == MYSQL_TYPE_GEOMETRY) {
            type = GeometryTypeName(column.nGeometryType);
        }
        if (column.nType == MYSQL_TYPE_ENUM || column.nType == MYSQL_TYPE_SET) {
            if (enumColumns > 0 && node)
                node = node->m_pNext;
            ++enumColumns;
            QString list = QStringLiteral("(");
            if (node) {
                QStringList quoted;
                for (const QString &v : node->m_arrValues)
                    quoted << EnumValueSql(v);
                list += quoted.join(QLatin1Char(','));
            }
            list += QLatin1Char(')') + charsetText + GeneratedClause(column, definition, names);
            if (!last)
                list += QLatin1Char(',');
            line += (forScript ? QStringLiteral("\t\t") : QStringLiteral("\t")) + type + list;
        } else {
            line += QLatin1Char(' ') + type;
            if (!ownTypeName && (type != QLatin1String("timestamp") || TemporalFractionDigits(column) > 0))
                line += ColumnLengthText(sized);
            line += charsetText;
            // Values above the signed range only fit an UNSIGNED column.
            if (column.bUnsigned && IsIntegerType(column.nType))
                line += column.bZerofill ? QStringLiteral(" unsigned zerofill") : QStringLiteral(" unsigned");
            line += GeneratedClause(column, definition, names);
            // A column of an unknown type holds raw bytes that may not fit its key: nullable.
            // A generated column takes its values from its expression: no NULL clause.
            switch (IsRecreatedGenerated(column) ? 3
                    : IsKnownType(column.nType)   ? column.nKeyFlag
                                                  : 0) {
            case 0:
                line += QStringLiteral("  DEFAULT NULL");
                break;
            case 1:
            case 2:
                // The keys, the primary key too, are added once the rows are in (the key
                // writer): a key here would refuse rows that damage left duplicated.
                line += QStringLiteral("  not null");
                break;
            default:
                break;
            }
            if (!last)
                line += QLatin1Char(',');
        }
        out += line + QStringLiteral("\r\n");
        ++i;
    }
    return out;
}

QString SavedColumnList(const CTableDefinition &definition, bool forScript)
{
    const bool generated = std::any_of(definition.m_columns.begin(), definition.m_columns.end(),
                                       [](const COLUMNINFO &c) { return c.nGenerated != GeneratedNone; });
    if (!generated)
        return QString();
    const QStringList names = CleanColumnNames(definition, forScript);
    QStringList listed;
    int i = 0;
    for (const COLUMNINFO &c : definition.m_columns) {
        if (IsSavedValue(c))
            listed << QuoteSqlIdentifier(names.value(i));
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
        return SavedColumnList(definition, true);
    const QStringList names = CleanColumnNames(definition, true);
    QStringList listed, sets;
    int i = 0;
    for (const COLUMNINFO &c : definition.m_columns) {
        if (IsSavedValue(c)) {
            if (c.nType == MYSQL_TYPE_JSON) {
                const QString variable = QStringLiteral("@json") + QString::number(i);
                listed << variable;
                sets << QuoteSqlIdentifier(names.value(i)) + QLatin1Char('=') + QStringLiteral("CONVERT(") + variable +
                            QStringLiteral(" USING utf8mb4)");
            } else {
                listed << QuoteSqlIdentifier(names.value(i));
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
