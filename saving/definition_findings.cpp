/*
 * Checks a table's loaded definition against its .frm, its index and a sample of its rows, and
 * turns each disagreement into a log line prefixed with the table name. CheckTableDefinition runs
 * the .frm checks first, then lets the index check mend the definition in place, then samples the
 * column text. MendTableDefinition runs only the mending step, with the same choice of index.
 */
#include "saving/definition_findings.h"

#include "tablefiles/decode/frm_row_widths_check.h"
#include "tablefiles/definition/collation_table.h"
#include "tablefiles/definition/frm_names_check.h"
#include "tablefiles/definition/frm_sections.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/folder/partition_files.h"
#include "tablefiles/walk/column_charset_sample.h"
#include "tablefiles/walk/index_column_check.h"
#include "tablefiles/walk/row_format.h"

namespace {

QString CharsetLine(const CColumnCharsetSample &sample, const CColumnCharsetTally &tally, const QStringList &names)
{
    const CCollationInfo *collation = FindCollation(tally.collation);
    // Example: the third column (zero-based 2) with 3 failures out of 40 values, in a sample cut
    // after 40 rows, reads "column c (column 3): 3 of 40 values read (the first 40 rows) ...". An
    // unknown collation number shows its character set as "?".
    return QStringLiteral("column %1 (column %2): %3 of %4 values read%5 are not text of its character set %6 "
                          "(collation %7); its collation number in the .frm, or the values, are damaged")
        .arg(names.value(tally.column))
        .arg(tally.column + 1)
        .arg(tally.failed)
        .arg(tally.checked)
        .arg(sample.cut ? QStringLiteral(" (the first %1 rows)").arg(sample.rowsRead) : QString())
        .arg(collation ? QString::fromLatin1(collation->charset) : QStringLiteral("?"))
        .arg(tally.collation);
}

// The index whose column records the table's rows are read by: a partitioned table's first
// partition's.
QString RowsIndexPath(const QString &indexPath)
{
    const QStringList partitions = PartitionIndexPaths(indexPath);
    // An unpartitioned table has no partition paths, so its own index is used.
    return partitions.isEmpty() ? indexPath : partitions.front();
}

} // namespace

void MendTableDefinition(const QString &indexPath, CTableDefinition &definition)
{
    CheckColumnsAgainstIndex(RowsIndexPath(indexPath), definition, true);
}

QStringList CheckTableDefinition(const QString &indexPath, const QString &table, CTableDefinition &definition)
{
    const QByteArray frm = ReadWholeFrm(FrmPathBeside(indexPath));
    QStringList findings = CheckFrmNames(frm, definition);
    // Before the index mends anything: the .frm is held against itself as it is.
    findings << CheckFrmRowWidths(frm, definition);
    const QString rowsIndex = RowsIndexPath(indexPath);
    findings << CheckColumnsAgainstIndex(rowsIndex, definition, true).findings;
    // The sample runs after the mending step, so the values are tested against the corrected
    // columns.
    const CColumnCharsetSample sample = SampleColumnCharsets(rowsIndex, definition);
    // The names come from the mended definition, which the tally's zero-based column number
    // indexes.
    const QStringList names = definition.RecreatedColumnNames();
    for (const CColumnCharsetTally &tally : sample.columns) {
        // Only columns with at least one failed value add a line, so a clean sample adds nothing.
        if (tally.failed > 0)
            findings << CharsetLine(sample, tally, names);
    }
    // Every finding gets the table prefix, so an empty result means the table passed every check.
    QStringList lines;
    for (const QString &finding : findings)
        lines << table + QStringLiteral(" : ") + finding;
    return lines;
}
