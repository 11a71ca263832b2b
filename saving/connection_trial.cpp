#include "saving/connection_trial.h"

#include "platform/ui_thread.h"
#include "saving/ado_connection.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

struct CConnectionTrial::State
{
    // Set by the trial's owner on the UI thread; read by the attempt's thread too.
    std::atomic<bool> abandoned{false};
    // UI thread only: cleared when the answer has run.
    bool running = true;
    Answer answer;
};

namespace {

// The attempts' threads. An abandoned attempt cannot be cut short (the driver's connect
// does not return before its time), so its thread is kept here and joined later: when the
// next attempt starts, on WaitForAll, and at the latest when the process ends.
class CTrialThreads
{
public:
    ~CTrialThreads() { JoinAll(); }

    void Add(std::thread thread, std::shared_ptr<std::atomic<bool>> ended)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_threads.begin(); it != m_threads.end();) {
            if (it->ended->load()) {
                it->thread.join();
                it = m_threads.erase(it);
            } else {
                ++it;
            }
        }
        m_threads.push_back({std::move(thread), std::move(ended)});
    }

    void JoinAll()
    {
        std::vector<Entry> threads;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            threads.swap(m_threads);
        }
        for (Entry &entry : threads)
            entry.thread.join();
    }

private:
    struct Entry
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_threads;
};

CTrialThreads &TrialThreads()
{
    static CTrialThreads threads;
    return threads;
}

} // namespace

CConnectionTrial::~CConnectionTrial()
{
    if (m_state) {
        m_state->abandoned = true;
        m_state->answer = nullptr;
    }
}

bool CConnectionTrial::IsRunning() const
{
    return m_state && m_state->running;
}

bool CConnectionTrial::Start(const QString &connection, const QString &user, const QString &password, Answer answer)
{
    if (IsRunning())
        return false;
    auto state = std::make_shared<State>();
    state->answer = std::move(answer);
    m_state = state;
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([state, ended, connection, user, password] {
        bool opened = false;
        QString error;
        {
            CADOConnection attempt;
            // The message is shown by the answer, on the UI thread, and only while the
            // window that asked is still there.
            attempt.m_bShowFailure = false;
            opened = attempt.Open(connection, user, password) != FALSE;
            error = attempt.GetLastError();
            attempt.Close();
        }
        if (!state->abandoned) {
            PostToUiThread([state, opened, error] {
                state->running = false;
                if (!state->abandoned && state->answer) {
                    const Answer answer = std::move(state->answer);
                    state->answer = nullptr;
                    answer(opened, error);
                }
            });
        }
        *ended = true;
    });
    TrialThreads().Add(std::move(thread), std::move(ended));
    return true;
}

void CConnectionTrial::WaitForAll()
{
    TrialThreads().JoinAll();
}
