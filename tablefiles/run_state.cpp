/*
 * Holds the retrieval flag and the shown row index, and lets a thread point its decoders at its
 * own counter.
 */
#include "tablefiles/run_state.h"

std::atomic<int> g_bRetrieving{0};
std::atomic<int> g_nRecordIndex{-1};

namespace {
thread_local std::atomic<int> *t_pRecordIndex = nullptr;
}

std::atomic<int> &ThreadRecordIndex()
{
    return t_pRecordIndex ? *t_pRecordIndex : g_nRecordIndex;
}

void SetThreadRecordIndex(std::atomic<int> *own)
{
    t_pRecordIndex = own;
}
