/*
 * Turns one table's row tally into its error-log lines and its summary status. Losses, drops and a
 * header count mismatch each give a separate line.
 */
#include "saving/table_row_tally.h"

QStringList CTableRowTally::LossLines(const QString &table, bool script) const
{
    QStringList lines;
    // The refusal wording follows the mode: data-file writes in script mode, server refusals
    // otherwise.
    if (refused > 0) {
        QString line = table + QStringLiteral(" : ") + QString::number(refused) + QStringLiteral(" of ") +
                       QString::number(found) +
                       (script ? QStringLiteral(" rows could not be written to the data files")
                               : QStringLiteral(" rows were refused by the server"));
        if (!firstError.isEmpty())
            line += QStringLiteral("; the first error: ") + firstError;
        lines << line;
    }
    if (dropped > 0) {
        QString line = table + QStringLiteral(" : ") + QString::number(dropped) + QStringLiteral(" of ") +
                       QString::number(found) + QStringLiteral(" rows could not be decoded and were dropped");
        if (!firstDropError.isEmpty())
            line += QStringLiteral("; the first error: ") + firstDropError;
        lines << line;
    }
    // This reports a mismatch in either direction, for example a header of 100 with 98 saved. The
    // outcome below counts only a shortfall.
    if (headerRecords >= 0 && headerRecords != written)
        lines << table + QStringLiteral(" : the index header counts ") + QString::number(headerRecords) +
                     QStringLiteral(" rows; ") + QString::number(written) + QStringLiteral(" rows were saved");
    return lines;
}

QString TableOutcomeText(const CTableRowTally &tally, const QString &savedText)
{
    // Fewer rows than a usable header counts were found: rows the walk could not reach are
    // lost as surely as refused ones.
    const bool shortOfHeader = tally.headerRecords >= 0 && tally.written < tally.headerRecords;
    // Example: nothing lost, but a header of 100 with 90 written gives the partly-saved text.
    // Nothing written gives "Table not Saved".
    if (tally.lost() == 0 && !shortOfHeader && tally.skippedStretches == 0 && tally.uniqueKeyBreaks == 0)
        return savedText;
    if (tally.written == 0)
        return QStringLiteral("Table not Saved");
    return kPartlySavedText;
}
