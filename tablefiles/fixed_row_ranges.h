#pragma once
// Rows of fixed length decoded on several threads. A table whose rows all have one width
// is cut into ranges of whole rows; worker threads decode the ranges ahead, each into a
// sink of its own that keeps the range's lines, and the walk's own thread hands the rows
// on in file order, running the caller's hooks before and after each row exactly as the
// one-thread walk does. The result is the same bytes, counts and stops as that walk.
//
// A row the ranges cannot stand for (one the decoder reports with another width, or gives
// up on the table for) ends the ranges at that row: the caller's one-thread walk takes
// over from its start, so every odd case keeps the one-thread behaviour.
#include "tablefiles/myi_header.h"
#include "tablefiles/row_sink.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CTableDefinition;
class CRawFile;
class ITableWalkHooks;

// A row sink that keeps the rows it ends instead of writing them, so it can run on a
// worker thread; the walk's thread later hands each kept row on to the real output.
class IKeptRowSink : public IRowSink
{
public:
    // Forgets every kept row (the sink takes a new range).
    virtual void ClearKept() = 0;
    // Hands the index-th row kept since ClearKept to the real output (walk's thread only).
    virtual void PassKeptRow(size_t index) = 0;
};

struct CFixedRangeSetup
{
    const std::vector<MYICOLUMNINFO> *entries = nullptr;
    const MYIBASEINFO *base = nullptr;
    const CTableDefinition *previewList = nullptr;
    const CTableDefinition *definition = nullptr;
    const CRawFile *file = nullptr;
    int64_t fileSize = 0;
    int64_t width = 0;   // every row's stride (its columns and what MyISAM adds after them)
    int threads = 1;     // worker threads
    int64_t rangeBytes = 1 << 20; // about this many file bytes per range (whole rows)
    std::function<std::unique_ptr<IKeptRowSink>()> makeSink;
};

struct CFixedRangeOutcome
{
    int64_t rowsFound = 0;
    int64_t rowsEnded = 0;
    int64_t rowsAbandoned = 0;
    QString firstError;
    bool stoppedByHook = false;
    // Where the one-thread walk goes on (0: nothing was walked here).
    int64_t resumeAt = 0;
    // Rows whose decoding began (not deleted ones), and whether the row at position 0 is one.
    int64_t rowsBegun = 0;
    bool firstRowBegun = false;
};

// The first-error text of a row given up at a data-file position.
QString DroppedRowText(const QString &why, int64_t position);

// True when a walk with these figures gains from the ranges (enough rows for two ranges).
bool FixedRangesPay(int64_t fileSize, int64_t width, int threads, int64_t rangeBytes);

// Walks the whole rows of the file from position 0 through the ranges.
CFixedRangeOutcome WalkFixedRanges(const CFixedRangeSetup &setup, ITableWalkHooks *hooks);
