#pragma once
// The first rows of a table read for one question: are the values of its Unicode text
// columns text of the character set their collation names? A flipped byte in a column's
// collation number (a utf8mb4 TEXT read as utf32) leaves every value garbage while the rows
// still read whole, so nothing else notices. Only the first rows are read, which is enough
// to tell a wrong character set (nearly every value fails) and costs little beside the save.
#include <QString>
#include <cstdint>
#include <vector>

class CTableDefinition;

struct CColumnCharsetTally
{
    int column = 0;      // index into the definition's columns
    int collation = 0;
    int64_t checked = 0; // values read whole
    int64_t failed = 0;  // of them, not text of the character set
};

struct CColumnCharsetSample
{
    // One tally per checked column (text columns of a checked character set), in column order.
    std::vector<CColumnCharsetTally> columns;
    int64_t rowsRead = 0;
    // The sample ended before the last row.
    bool cut = false;
};

// How many rows the sample reads at most.
inline constexpr int64_t kCharsetSampleRows = 2000;

// Reads up to maxRows rows of the table of indexPath (its .MYI path; the .MYD beside it) with
// definition, and tallies its checked columns' values. No row is read for a table without a
// checked column.
CColumnCharsetSample SampleColumnCharsets(const QString &indexPath, const CTableDefinition &definition,
                                          int64_t maxRows = kCharsetSampleRows);
