/*
 * Wakes one waiting thread per Set through a mutex-guarded flag and a condition variable. Setting
 * several times before anyone waits still lets only one Wait through, since m_set is a bool.
 */
#pragma once
// An auto-reset event: Set lets exactly one waiter through and then resets itself.
#include <condition_variable>
#include <mutex>

class CAutoResetEvent
{
public:
    explicit CAutoResetEvent(bool initiallySet = false) : m_set(initiallySet) {}

    void Set()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_set = true;
        }
        // Notified after the lock is released, so the woken thread need not block on the mutex.
        m_cv.notify_one();
    }

    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate rechecks m_set, so a spurious wake-up keeps waiting.
        m_cv.wait(lock, [this] { return m_set; });
        m_set = false;
    }

    // False on timeout.
    bool Wait(int milliseconds)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // On timeout m_set is left as it was.
        if (!m_cv.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_set; }))
            return false;
        m_set = false;
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_set;
};
