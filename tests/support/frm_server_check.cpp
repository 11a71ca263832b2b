/*
 * Checks a CTableDefinition against the test server's view of the same table. ServerKeyString
 * turns SHOW KEYS into the reader's key-string form, and CompareDefinitionWithServer reads
 * information_schema.COLUMNS in column order, walking it alongside the definition's columns. Each
 * mismatch in name, type code, key flag, signedness, zerofill or length becomes one problem line.
 * Quote and QuoteName build the literals and identifiers the queries need.
 */
#include "support/frm_server_check.h"

#include "saving/column_type_sql.h"
#include "support/test_env.h"
#include "tablefiles/definition/table_definition.h"

#include <QRegularExpression>
#include <set>

namespace {

QString Quote(QString v)
{
    // Backslashes are doubled before quotes are escaped, so a quote's added backslash is not
    // doubled again: O'Brien becomes 'O\'Brien'.
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

QString QuoteName(QString v)
{
    return QLatin1Char('`') + v.replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
}

// The type codes a .frm may hold for a server data type.
std::set<int> CodesFor(const QString &dataType)
{
    // Temporal types accept either of two codes, varchar and varbinary 15 or 253; every spatial
    // type maps to 255.
    static const QHash<QString, std::set<int>> map = {
        {QStringLiteral("tinyint"), {1}},      {QStringLiteral("smallint"), {2}},
        {QStringLiteral("int"), {3}},          {QStringLiteral("float"), {4}},
        {QStringLiteral("double"), {5}},       {QStringLiteral("timestamp"), {7, 17}},
        {QStringLiteral("bigint"), {8}},       {QStringLiteral("mediumint"), {9}},
        {QStringLiteral("date"), {10, 14}},    {QStringLiteral("time"), {11, 19}},
        {QStringLiteral("datetime"), {12, 18}}, {QStringLiteral("year"), {13}},
        {QStringLiteral("bit"), {16}},         {QStringLiteral("geometry"), {255}},
        {QStringLiteral("point"), {255}},      {QStringLiteral("linestring"), {255}},
        {QStringLiteral("polygon"), {255}},    {QStringLiteral("multipoint"), {255}},
        {QStringLiteral("multilinestring"), {255}}, {QStringLiteral("multipolygon"), {255}},
        {QStringLiteral("geometrycollection"), {255}},
        {QStringLiteral("varchar"), {15, 253}}, {QStringLiteral("varbinary"), {15, 253}},
        {QStringLiteral("decimal"), {246}},    {QStringLiteral("enum"), {247}},
        {QStringLiteral("set"), {248}},        {QStringLiteral("tinytext"), {249}},
        {QStringLiteral("tinyblob"), {249}},   {QStringLiteral("mediumtext"), {250}},
        {QStringLiteral("mediumblob"), {250}}, {QStringLiteral("longtext"), {251}},
        {QStringLiteral("longblob"), {251}},   {QStringLiteral("text"), {252}},
        {QStringLiteral("blob"), {252}},       {QStringLiteral("char"), {254}},
        {QStringLiteral("binary"), {254}},
    };
    // An unknown data type yields an empty set, so any type code is reported for it.
    return map.value(dataType);
}

} // namespace

QString ServerKeyString(const TestServer &server, const QString &db, const QString &table, std::vector<int> *positions,
                        QString *error)
{
    // Cleared first so a caller never sees positions from an earlier call.
    if (positions)
        positions->clear();
    const QStringList keys = server.Query(QStringLiteral("SHOW KEYS FROM %1.%2;").arg(QuoteName(db), QuoteName(table)),
                                          QString(), error);
    // An empty result, from an error or a table without keys, gives an empty key string.
    if (keys.isEmpty())
        return QString();
    // Errors here go unreported; the names only map SHOW KEYS column names to positions.
    const QStringList columns =
        server.Query(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=%1 AND "
                                    "TABLE_NAME=%2 ORDER BY ORDINAL_POSITION;")
                         .arg(Quote(db), Quote(table)));
    // SHOW KEYS rows are tab-separated, Key_name in cell 2 and Column_name in cell 4; only a
    // primary key listed first yields a string.
    const QString firstKey = keys[0].split(QLatin1Char('\t')).value(2);
    if (firstKey != QStringLiteral("PRIMARY"))
        return QString();
    QString result;
    // A key's rows are consecutive, so reading stops at another key's first row; positions are
    // joined without separators, so columns 1 and 3 give 13.
    for (const QString &row : keys) {
        const QStringList cells = row.split(QLatin1Char('\t'));
        if (cells.value(2) != firstKey)
            break;
        // A column not found gives indexOf -1 and so position 0.
        const int position = int(columns.indexOf(cells.value(4))) + 1;
        result += QString::number(position);
        if (positions)
            positions->push_back(position);
    }
    return result;
}

QStringList CompareDefinitionWithServer(const TestServer &server, const QString &db, const QString &table,
                                        const CTableDefinition &definition, const QString &keyString)
{
    QStringList problems;
    QString error;
    const QStringList rows = server.Query(
        QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, IS_NULLABLE, IFNULL(CHARACTER_OCTET_LENGTH,''), "
                       "IFNULL(NUMERIC_PRECISION,''), IFNULL(NUMERIC_SCALE,'') FROM information_schema.COLUMNS "
                       "WHERE TABLE_SCHEMA=%1 AND TABLE_NAME=%2 ORDER BY ORDINAL_POSITION;")
            .arg(Quote(db), Quote(table)),
        QString(), &error);
    // A failed or empty column query is the only problem reported, since nothing else can be
    // compared.
    if (!error.isEmpty() || rows.isEmpty())
        return {QStringLiteral("server reports no columns: ") + error};
    std::vector<int> keyColumns;
    const QString serverKey = ServerKeyString(server, db, table, &keyColumns);
    if (serverKey != keyString)
        problems << QStringLiteral("key string %1, server %2").arg(keyString, serverKey);
    // Counts are compared once here; the loop below stops at the shorter list.
    if (definition.m_arrColumnNames.size() != rows.size() || int(definition.m_columns.size()) != rows.size())
        problems << QStringLiteral("%1 names and %2 columns, server %3")
                        .arg(definition.m_arrColumnNames.size())
                        .arg(definition.m_columns.size())
                        .arg(rows.size());
    int nullable = 0;
    auto col = definition.m_columns.begin();
    for (int i = 0; i < rows.size() && col != definition.m_columns.end(); ++i, ++col) {
        const QStringList c = rows[i].split(QLatin1Char('\t'));
        const QString name = c.value(0), dataType = c.value(1), columnType = c.value(2);
        const bool isNullable = c.value(3) == QStringLiteral("YES");
        const QString where = QStringLiteral("column %1 (%2 %3): ").arg(i + 1).arg(name, columnType);
        // The server's name is turned into Latin-1 bytes and decoded as UTF-8 before the
        // comparison.
        if (definition.m_arrColumnNames.value(i) != QString::fromUtf8(name.toLatin1()))
            problems << where + QStringLiteral("name ") + definition.m_arrColumnNames.value(i);
        if (!CodesFor(dataType).count(col->nType))
            problems << where + QStringLiteral("type %1").arg(col->nType);
        // Key flag 0 must mean exactly a nullable column; such columns are also counted for the
        // nullable count check.
        if ((col->nKeyFlag == 0) != isNullable)
            problems << where + QStringLiteral("key flag %1").arg(col->nKeyFlag);
        if (col->nKeyFlag == 0)
            ++nullable;
        const bool inKey = std::find(keyColumns.begin(), keyColumns.end(), i + 1) != keyColumns.end();
        // For NOT NULL columns, flag 2 must match membership in the primary key, so a NOT NULL
        // column outside the key with flag 2 is reported.
        if (!isNullable && (col->nKeyFlag == 2) != inKey)
            problems << where + QStringLiteral("key flag %1").arg(col->nKeyFlag);
        // Numeric means the server reports a precision; YEAR is left out of the unsigned check.
        const bool numeric = !c.value(5).isEmpty();
        const bool isUnsigned = columnType.contains(QStringLiteral("unsigned"));
        if (numeric && dataType != QStringLiteral("year") && col->bUnsigned != isUnsigned)
            problems << where + QStringLiteral("unsigned %1").arg(col->bUnsigned);
        if (col->bZerofill != columnType.contains(QStringLiteral("zerofill")))
            problems << where + QStringLiteral("zerofill %1").arg(col->bZerofill);
        if (dataType == QStringLiteral("char") || dataType == QStringLiteral("varchar") ||
            dataType == QStringLiteral("binary") || dataType == QStringLiteral("varbinary")) {
            // Compared with CHARACTER_OCTET_LENGTH, in bytes: VARCHAR(20) in utf8mb4 is 80.
            if (col->nLength != c.value(4).toInt())
                problems << where + QStringLiteral("length %1, server %2").arg(col->nLength).arg(c.value(4));
        } else if (dataType == QStringLiteral("float") || dataType == QStringLiteral("double")) {
            // Fixed decimals come back in the recreated type: float(7,3), or float alone.
            const QString recreated = dataType + ColumnLengthText(*col);
            // Only COLUMN_TYPE's first word is compared, so float(7,3) unsigned matches
            // float(7,3).
            if (columnType.section(QLatin1Char(' '), 0, 0) != recreated)
                problems << where + QStringLiteral("recreated as ") + recreated;
        } else if (dataType == QStringLiteral("decimal")) {
            // nLength holds the scale in the hundreds and precision + 2 below: DECIMAL(10,2) is
            // 212, giving scale 2 and precision 12 - 2 = 10.
            const int scale = col->nLength / 100;
            const int precision = col->nLength % 100 - 2;
            if (scale != c.value(6).toInt() || precision != c.value(5).toInt())
                problems << where + QStringLiteral("length %1").arg(col->nLength);
        } else if (numeric || dataType == QStringLiteral("year")) {
            // Display widths: int(11) gives 11, year(4) gives 4; a type shown without a width is
            // not checked.
            static const QRegularExpression width(QStringLiteral("^[a-z]+int\\((\\d+)\\)|^year\\((\\d+)\\)"));
            const QRegularExpressionMatch m = width.match(columnType);
            if (m.hasMatch()) {
                const int w = (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toInt();
                if (col->nLength != w)
                    problems << where + QStringLiteral("length %1").arg(col->nLength);
            }
        }
    }
    // Compared with the flag-0 columns seen, counted only over columns both lists have.
    if (definition.m_nNullableCount != nullable)
        problems << QStringLiteral("nullable count %1, expected %2").arg(definition.m_nNullableCount).arg(nullable);
    return problems;
}
