#include "platform/page_warmer.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

CPageWarmer::~CPageWarmer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
        m_ranges.clear();
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void CPageWarmer::Warm(const void *begin, size_t bytes) noexcept
{
#ifdef MADV_POPULATE_WRITE
    if (begin == nullptr || bytes == 0)
        return;
    // madvise takes whole pages: the range is widened to the pages it touches.
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(begin) & ~(page - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(begin) + bytes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bUnable)
            return;
        // Warming is only a help: a warmer that cannot queue or start its thread stays idle
        // rather than fail the filling thread.
        try {
            m_ranges.emplace_back(reinterpret_cast<char *>(start), size_t(end - start));
            if (!m_thread.joinable())
                m_thread = std::thread([this] { Run(); });
        } catch (...) {
            m_ranges.clear();
            m_bUnable = true;
            return;
        }
    }
    m_wake.notify_one();
#else
    (void)begin;
    (void)bytes;
#endif
}

void CPageWarmer::Settle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ranges.clear();
    m_idle.wait(lock, [this] { return !m_bBusy; });
}

void CPageWarmer::Run()
{
#ifdef MADV_POPULATE_WRITE
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_bStop || !m_ranges.empty(); });
        if (m_bStop)
            return;
        const std::pair<char *, size_t> range = m_ranges.front();
        m_ranges.pop_front();
        m_bBusy = true;
        lock.unlock();
        // Fails harmlessly where the kernel has no such advice.
        madvise(range.first, range.second, MADV_POPULATE_WRITE);
        lock.lock();
        m_bBusy = false;
        m_idle.notify_all();
    }
#endif
}
