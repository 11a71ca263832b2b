#pragma once
// What became of the rows of one saved table: found by the walk, written (a data line on
// disk, or an INSERT the server took), refused (a line the disk did not take, an INSERT the
// server refused) and dropped (a row the decoders gave up). The saver reports every loss.
#include <QString>
#include <QStringList>

struct CTableRowTally
{
    long long found = 0;
    long long written = 0;
    long long refused = 0;
    long long dropped = 0;
    // The first refusal's text (the server's message, or what the disk said), and what
    // happened to the first dropped row.
    QString firstError;
    QString firstDropError;
    // The record count of an index header whose count can be trusted; -1 when none is.
    long long headerRecords = -1;
    // Stretches of the data files that held no readable row and were passed over (damage):
    // rows may have been there, so the table is not reported whole.
    long long skippedStretches = 0;
    // Copies of rows left out and key values held by several rows: the server refuses the
    // table's unique key, so the table is not reported whole.
    long long uniqueKeyBreaks = 0;

    long long lost() const { return refused + dropped; }
    void NoteError(const QString &text)
    {
        if (firstError.isEmpty())
            firstError = text;
    }
    // The error-log lines of the table's losses (none when nothing was lost and the
    // header's count, when known, equals the rows written).
    QStringList LossLines(const QString &table, bool script) const;
};

// The summary text of a table whose walk ended normally: savedText when no row was lost, no
// stretch of the data file was skipped, and at least the header's count (when known) was
// written, "Table not Saved" when none was
// written, and kPartlySavedText when some were written and some lost or missing.
inline const QString kPartlySavedText = QStringLiteral("Table Partly Saved, Rows Lost");
QString TableOutcomeText(const CTableRowTally &tally, const QString &savedText);
