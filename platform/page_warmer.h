#pragma once
// Makes the pages of fresh memory that a thread is about to fill present, on a thread of its
// own. On some virtual machines the first write to a page costs far more than filling it;
// the filling thread then finds its pages ready. The contents are not changed (the pages are
// only made present, as a first write would make them), so the filling thread may write to a
// range while it is warmed. Before memory changes hands or is freed, Settle makes sure no
// range in it is left to warm. Where the system cannot do this, Warm does nothing.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

class CPageWarmer
{
public:
    CPageWarmer() = default;
    CPageWarmer(const CPageWarmer &) = delete;
    CPageWarmer &operator=(const CPageWarmer &) = delete;
    // Ranges not yet begun are dropped; the one being warmed is finished.
    ~CPageWarmer();

    // Queues the range and returns at once (the thread starts with the first range). Never
    // throws: where the thread cannot start, nothing is warmed.
    void Warm(const void *begin, size_t bytes) noexcept;
    // Drops the ranges not yet begun and waits for the one being warmed.
    void Settle();

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    bool m_bBusy = false;
    std::deque<std::pair<char *, size_t>> m_ranges;
    bool m_bStop = false;
    bool m_bUnable = false;
    std::thread m_thread;
};
