#pragma once
// What a walk over a table's rows reports, and the hooks its callers run around each row.
// The one-thread walk, the range readers and the compressed walk all speak these.
#include "tablefiles/datafile/row_block_walker.h"
#include "tablefiles/walk/unique_row_filter.h"

#include <QString>
#include <cstdint>
#include <vector>

// What one walk did with the table's rows.
struct CTableWalkResult
{
    int64_t rowsFound = 0;     // row starts handed to a decoder
    int64_t rowsDelivered = 0; // rows the sink received whole (its row end)
    int64_t rowsDropped = 0;   // rows a decoder gave up or failed on (nothing of them saved)
    QString firstError;        // what happened to the first dropped row
    bool stoppedByHook = false;
    bool fixedRowFailed = false; // the fixed-row decoder gave up on the table's layout
    // Stretches of the data file that hold neither a row nor a deleted block the walk
    // could read, in file order.
    std::vector<CSkippedStretch> skipped;
    // Rows that break a unique key: copies left out, key values held by several rows.
    CUniqueRowReport uniqueRows;
    int64_t SkippedBytes() const
    {
        int64_t bytes = 0;
        for (const CSkippedStretch &s : skipped)
            bytes += s.length;
        return bytes;
    }
};

class ITableWalkHooks
{
public:
    virtual ~ITableWalkHooks() = default;
    // Before each row start is looked for; false ends the walk here.
    virtual bool BeforeRow() { return true; }
    // After each row a decoder was given.
    virtual void AfterRow() {}
    // Asked now and then during a long search for the next row (through a damaged stretch
    // of a compressed table); false ends the walk there.
    virtual bool KeepSearching() { return true; }
};
