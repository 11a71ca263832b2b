#pragma once
// How a skipped stretch of a data file is told to the user: the same words in a save's
// error log and in the preview.
#include "tablefiles/datafile/row_block_walker.h"

#include <QString>
#include <vector>

// "<table> : <n> bytes at data-file position <p> hold no readable row and were skipped".
QString SkippedStretchText(const QString &table, const CSkippedStretch &stretch);

// The preview's line for a walk that skipped stretches (empty when it skipped none).
QString SkippedStretchesLine(const std::vector<CSkippedStretch> &skipped);
