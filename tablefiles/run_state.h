#pragma once
// The process-wide state of the table-files layer: the flag that runs a retrieval and the
// row index the decoders advance. The flag is polled across threads; the index is written
// by one walk at a time (the record worker and the saving thread never run together).
#include <atomic>

// A retrieval runs while this (and the pane's own flag) is set; clearing it stops the loop.
extern std::atomic<int> g_bRetrieving;

// Index of the row being decoded: -1 before the first row of a table.
extern std::atomic<int> g_nRecordIndex;
// The row index the decoders on this thread advance: g_nRecordIndex, unless the thread
// keeps its own (a worker decoding rows ahead of the walk must not move the shown index,
// and threads sharing one counter would fight over it).
std::atomic<int> &ThreadRecordIndex();
// Gives this thread a counter of its own (null: back to g_nRecordIndex).
void SetThreadRecordIndex(std::atomic<int> *own);
