#pragma once
// A row sink that keeps the rows it ends instead of writing them, so it can run on a worker
// thread; the walk's own thread later hands each kept row on to the real output, in file
// order.
#include "tablefiles/decode/row_sink.h"

#include <cstddef>
#include <cstdint>

class IKeptRowSink : public IRowSink
{
public:
    // Forgets every kept row (the sink takes a new range).
    virtual void ClearKept() = 0;
    // Hands the index-th row kept since ClearKept to the real output (walk's thread only).
    virtual void PassKeptRow(size_t index) = 0;
    // The same, told where the row starts in the data file (a sink that reports rows by
    // their place wants it).
    virtual void PassKeptRowFrom(size_t index, int64_t) { PassKeptRow(index); }
    // Whether a row given up is kept too (as the preview shows what it got of it), or
    // dropped (as a save writes no part of it).
    virtual bool KeepsAbandonedRows() const { return false; }
};
