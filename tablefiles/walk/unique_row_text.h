#pragma once
// How rows that break a unique key are told to the user: the same findings in a save's
// error log and in the preview.
#include "tablefiles/walk/unique_row_filter.h"

#include <QString>
#include <QStringList>

// The error-log lines of report for table: one for the copies left out, one per key value
// held by several rows (none when nothing was found).
QStringList UniqueRowLines(const QString &table, const CUniqueRowReport &report);

// The preview's line of the report (empty when nothing was found).
QString UniqueRowPreviewLine(const CUniqueRowReport &report);
