/*
 * Turns a unique-key report into text: error-log lines for a table, and one summary line for the
 * preview. UniquePositionList formats the data-file positions for both the copy line and each
 * clash line, so a long list is cut the same way in both.
 */
#include "tablefiles/walk/unique_row_text.h"

namespace {

// "p1, p2, ..." and, when the list was cut, "and n more".
QString UniquePositionList(const std::vector<int64_t> &positions, int64_t total)
{
    QString text;
    for (int64_t p : positions) {
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        // A negative position is unknown and prints as "?".
        text += p < 0 ? QStringLiteral("?") : QString::number(p);
    }
    // total counts every row while positions may hold fewer; for example, 5 listed positions of 8
    // rows end with "and 3 more".
    if (total > static_cast<int64_t>(positions.size()))
        text += QStringLiteral(" and ") + QString::number(total - static_cast<int64_t>(positions.size())) +
                QStringLiteral(" more");
    return text;
}

} // namespace

QStringList UniqueRowLines(const QString &table, const CUniqueRowReport &report)
{
    QStringList lines;
    if (report.copies > 0)
        lines << table + QStringLiteral(" : ") + QString::number(report.copies) +
                     (report.copies == 1 ? QStringLiteral(" row is an exact copy") : QStringLiteral(" rows are exact copies")) +
                     QStringLiteral(" of an earlier row with the same unique key, left by damage; each was saved once. "
                                    "The copies are at data-file positions ") +
                     UniquePositionList(report.copyPositions, report.copies);
    // The key is read as UTF-8 and the value as Latin-1, one character per byte, so any value
    // bytes show.
    for (const CKeyClash &clash : report.clashes)
        lines << table + QStringLiteral(" : key `") + QString::fromUtf8(clash.key) + QStringLiteral("` holds the value (") +
                     QString::fromLatin1(clash.value.data(), static_cast<qsizetype>(clash.value.size())) +
                     QStringLiteral(") in ") + QString::number(clash.rows) +
                     QStringLiteral(" rows that differ elsewhere, at data-file positions ") +
                     UniquePositionList(clash.positions, clash.rows) +
                     QStringLiteral("; all were saved, and the server will refuse the key");
    // clashValues counts every key value held by several rows, and those beyond the listed clashes
    // get one line of their own.
    if (report.clashValues > static_cast<int64_t>(report.clashes.size()))
        lines << table + QStringLiteral(" : ") +
                     QString::number(report.clashValues - static_cast<int64_t>(report.clashes.size())) +
                     QStringLiteral(" more unique key values are held by several rows");
    return lines;
}

QString UniqueRowPreviewLine(const CUniqueRowReport &report)
{
    if (!report.Any())
        return QString();
    // The line begins with a line break, so the preview shows it on a line of its own.
    QString line = QStringLiteral("\r\nDamaged, key : \t");
    if (report.copies > 0)
        line += QString::number(report.copies) + QStringLiteral(" copied rows shown once");
    if (report.clashValues > 0) {
        // The comma only goes in when both counts are present.
        if (report.copies > 0)
            line += QStringLiteral(", ");
        line += QString::number(report.clashValues) + QStringLiteral(" key values in several rows");
    }
    return line;
}
