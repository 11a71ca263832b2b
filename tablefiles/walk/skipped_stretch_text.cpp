/*
 * Builds the user-facing text for data-file stretches that held no readable row: one line per
 * stretch, and one summary line for a whole walk.
 */
#include "tablefiles/walk/skipped_stretch_text.h"

QString SkippedStretchText(const QString &table, const CSkippedStretch &stretch)
{
    return table + QStringLiteral(" : ") + QString::number(stretch.length) +
           QStringLiteral(" bytes at data-file position ") + QString::number(stretch.start) +
           QStringLiteral(" hold no readable row and were skipped");
}

QString SkippedStretchesLine(const std::vector<CSkippedStretch> &skipped)
{
    if (skipped.empty())
        return QString();
    int64_t bytes = 0;
    for (const CSkippedStretch &s : skipped)
        bytes += s.length;
    // Starts with CR LF; two stretches of 100 and 28 bytes, the first at 4096, give "2 stretches,
    // 128 bytes from position 4096".
    return QStringLiteral("\r\nDamaged, skipped : \t") + QString::number(skipped.size()) +
           (skipped.size() == 1 ? QStringLiteral(" stretch, ") : QStringLiteral(" stretches, ")) +
           QString::number(bytes) + QStringLiteral(" bytes from position ") + QString::number(skipped.front().start);
}
