/*
 * Turns the table options that the .frm header keeps in CTableDefinition into CREATE TABLE clause
 * texts. The character set clause comes first, looked up through the collation table. The other
 * options follow in a fixed order, each only when the header sets it.
 */
#include "saving/table_options_sql.h"

#include "saving/column_type_sql.h"
#include "saving/sql_quoting.h"
#include "tablefiles/definition/collation_table.h"

QString TableCharsetText(const CTableDefinition &definition)
{
    const CCollationInfo *collation = FindCollation(TableDefaultCollation(definition));
    // When the collation id is not in the table, it falls back to latin1.
    if (!collation)
        return QStringLiteral("DEFAULT CHARSET=latin1");
    QString text = QStringLiteral("DEFAULT CHARSET=") + QLatin1String(collation->charset);
    // For the set's default collation, only the charset is printed.
    if (!collation->isDefault)
        text += QStringLiteral(" COLLATE=") + QLatin1String(collation->collation);
    return text;
}

QStringList TableOptionClauses(const CTableDefinition &definition)
{
    const CFrmTableOptions &o = definition.m_tableOptions;
    QStringList clauses{TableCharsetText(definition)};
    // Zero means unset, so a zero option such as MAX_ROWS=0 is never printed.
    const auto number = [&clauses](const char *name, qulonglong value) {
        if (value != 0)
            clauses << QLatin1String(name) + QLatin1Char('=') + QString::number(value);
    };
    const auto flag = [&clauses, &o](int bit, const char *clause) {
        if (o.optionBits & bit)
            clauses << QLatin1String(clause);
    };
    number("MIN_ROWS", o.minRows);
    number("MAX_ROWS", o.maxRows);
    number("AVG_ROW_LENGTH", o.avgRowLength);
    flag(kTableOptionPackKeys, "PACK_KEYS=1");
    flag(kTableOptionNoPackKeys, "PACK_KEYS=0");
    flag(kTableOptionStatsPersistent, "STATS_PERSISTENT=1");
    flag(kTableOptionNoStatsPersistent, "STATS_PERSISTENT=0");
    // This is a three-way choice; any value other than on or off prints nothing.
    if (o.statsAutoRecalc == kStatsAutoRecalcOn)
        clauses << QStringLiteral("STATS_AUTO_RECALC=1");
    else if (o.statsAutoRecalc == kStatsAutoRecalcOff)
        clauses << QStringLiteral("STATS_AUTO_RECALC=0");
    number("STATS_SAMPLE_PAGES", qulonglong(o.statsSamplePages));
    flag(kTableOptionChecksum, "CHECKSUM=1");
    if (o.pageChecksum == kTableChoiceYes)
        clauses << QStringLiteral("PAGE_CHECKSUM=1");
    else if (o.pageChecksum == kTableChoiceNo)
        clauses << QStringLiteral("PAGE_CHECKSUM=0");
    flag(kTableOptionDelayKeyWrite, "DELAY_KEY_WRITE=1");
    // A null name means this row format gets no clause.
    if (const char *rowFormat = RowFormatName(o.rowFormat))
        clauses << QStringLiteral("ROW_FORMAT=") + QLatin1String(rowFormat);
    number("KEY_BLOCK_SIZE", qulonglong(o.keyBlockSize));
    // The comment is converted by StoredTextSql, then escaped for the quoted literal.
    if (!definition.m_tableComment.isEmpty())
        clauses << QStringLiteral("COMMENT='") + EscapeSqlString(StoredTextSql(definition.m_tableComment)) +
                       QLatin1Char('\'');
    return clauses;
}
