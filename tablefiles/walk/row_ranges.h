#pragma once
// A table's rows decoded ahead on several threads. The data file is cut into ranges; each
// worker thread decodes a range into a sink of its own that keeps the range's rows, and
// the walk's own thread hands the rows on in file order, running the caller's hooks before
// and after each row exactly as the one-thread walk does.
//
// The ranges never decide which rows there are. A worker records, for every row it read,
// the place the walk stood before it (its resting position: where the one-thread walk asks
// the hooks before the row). The walk's thread knows where the true walk stands: at the
// start, and after each range it handed on. A range's rows count only from that place on,
// and only when the worker stood there too; where it did not (a range start guessed inside
// a row, a damaged stretch, a row a worker must not hold), the walk's own one-thread walk
// reads the rows up to the next range and the ranges take over again where they agree. So
// the rows, their bytes, the counts and the stops are the one-thread walk's whatever the
// file holds.
#include "tablefiles/decode/kept_row_sink.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

// The walk is over: no row follows (a stop position, never a file position).
inline constexpr int64_t kWalkEnded = std::numeric_limits<int64_t>::max();

// What became of one row of a range.
enum RangeRowEvent : unsigned char {
    kRowDeleted = 0,    // found and passed over (a deleted fixed row)
    kRowBegun = 1,      // decoding began
    kRowEnded = 2,      // its row was kept
    kRowAbandoned = 4,  // given up after it began
    kRowAtFileStart = 8 // the row starts at position 0 (the row index starts again)
};

// One range's rows as a worker read them.
struct CRangeRows
{
    std::unique_ptr<IKeptRowSink> sink;
    std::vector<unsigned char> events;
    std::vector<int64_t> resting;  // where the walk stood before each row (increasing)
    std::vector<int64_t> rowStart; // where each row starts
    // Where the worker's walk stopped after its last row: a resting position at or past
    // the range's end, the resting position before the end of the file, or kWalkEnded.
    int64_t stopAt = -1;
    // A resting position the worker could not read on from (-1: none); its rows end there.
    int64_t irregularAt = -1;

    // Notes a row a reader read: what became of it (from its counts), where the walk stood
    // before it and where it starts.
    void Record(bool begun, int64_t ended, bool abandoned, int64_t restingAt, int64_t startsAt)
    {
        unsigned char event = begun ? kRowBegun : kRowDeleted;
        if (ended == 1)
            event |= kRowEnded;
        if (abandoned)
            event |= kRowAbandoned;
        if (startsAt == 0)
            event |= kRowAtFileStart;
        events.push_back(event);
        resting.push_back(restingAt);
        rowStart.push_back(startsAt);
    }

    void Clear()
    {
        events.clear();
        resting.clear();
        rowStart.clear();
        stopAt = -1;
        irregularAt = -1;
        if (sink)
            sink->ClearKept();
    }
};

// What a reader watches while it reads a range: the end of the run, and where the true walk
// stands (a range that ends there or before is of no more use, as when the walk's own
// thread read past it through a long row).
struct CRangeWatch
{
    const std::atomic<bool> &quit;
    const std::atomic<int64_t> &walkAt;
    bool GiveUp(int64_t end) const
    {
        return quit.load(std::memory_order_relaxed) || walkAt.load(std::memory_order_relaxed) >= end;
    }
};

// The reading of ranges on one worker thread (made on that thread).
class IRangeReader
{
public:
    virtual ~IRangeReader() = default;
    // Reads the rows from begin up to end (a resting position at or past end stops it;
    // kWalkEnded: the end of the file) into rows.sink, recording each row in rows. A reader
    // that gives up as watch says leaves rows as they are: they are not used.
    virtual void Read(int64_t begin, int64_t end, CRangeRows &rows, const CRangeWatch &watch) = 0;
};

// The walk's own one-thread walk, which reads what the ranges cannot stand for.
class IGapWalk
{
public:
    enum class Outcome { Reached, Ended, Stopped };
    virtual ~IGapWalk() = default;
    // Walks from the resting position from (after the rows handed on so far) until it rests
    // at or past limit (kWalkEnded: to the end), telling where in reached.
    virtual Outcome WalkTo(int64_t from, int64_t limit, int64_t &reached) = 0;
};

class ITableWalkHooks;

struct CRangeSetup
{
    // Range i reads from starts[i] to starts[i + 1], the last one to lastEnd. starts[0] is
    // where the true walk stands at the start.
    std::vector<int64_t> starts;
    int64_t lastEnd = kWalkEnded;
    int threads = 1;
    std::function<std::unique_ptr<IRangeReader>()> makeReader;
    std::function<std::unique_ptr<IKeptRowSink>()> makeSink;
    // The walk's poll flag (null: none): while it waits for a reader the walk's thread
    // still sees a Stop, and hands the rest to the one-thread walk, which ends there.
    const std::atomic<int> *pollFlag = nullptr;
    // The walk's first-error text: the first row given up, in file order, whether the
    // ranges or the one-thread walk read it.
    QString *firstError = nullptr;
};

struct CRangeOutcome
{
    int64_t rowsFound = 0;
    int64_t rowsEnded = 0;
    int64_t rowsAbandoned = 0;
    bool stoppedByHook = false;
    // Where the one-thread walk goes on after the ranges (kWalkEnded: nothing is left).
    int64_t resumeAt = 0;
};

// Threads that decode a table's rows ahead: one less than the cores, at most 8;
// DRAVOLIN_DECODE_THREADS sets the count (1: every row on the walk's own thread).
int DecodeThreads();

// The first-error text of a row given up at a data-file position.
QString DroppedRowText(const QString &why, int64_t position);

// Walks the ranges; gaps goes over what they do not stand for.
CRangeOutcome WalkRanges(const CRangeSetup &setup, ITableWalkHooks *hooks, IGapWalk &gaps);
