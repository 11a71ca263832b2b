#include "tablefiles/walk/row_ranges.h"

#include "tablefiles/run_state.h"
#include "tablefiles/walk/walk_hooks.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

int DecodeThreads()
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("DRAVOLIN_DECODE_THREADS", &ok);
    if (ok && asked >= 1)
        return std::min(asked, 64);
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 1, 8);
}

QString DroppedRowText(const QString &why, int64_t position)
{
    return why + QStringLiteral(" (the row at data-file position ") + QString::number(position) + QLatin1Char(')');
}

namespace {

struct CRangeSlot
{
    CRangeRows rows;
    bool done = false;
};

class CRangeRun
{
public:
    CRangeRun(const CRangeSetup &setup) : m_setup(setup)
    {
        m_llWalkAt.store(setup.starts.empty() ? 0 : setup.starts.front());
        m_nRanges = static_cast<int64_t>(setup.starts.size());
        const int slotCount = std::max(2, 2 * setup.threads);
        m_slots.resize(static_cast<size_t>(slotCount));
        for (CRangeSlot &slot : m_slots)
            slot.rows.sink = setup.makeSink();
    }

    CRangeOutcome Run(ITableWalkHooks *hooks, IGapWalk &gaps)
    {
        std::vector<std::thread> workers;
        workers.reserve(static_cast<size_t>(m_setup.threads));
        // The workers end and are joined however the hand-over ends (a hook may throw).
        struct CJoin
        {
            CRangeRun &run;
            std::vector<std::thread> &workers;
            ~CJoin()
            {
                {
                    std::lock_guard<std::mutex> lock(run.m_mutex);
                    run.m_bQuit = true;
                }
                run.m_bQuitNow.store(true, std::memory_order_relaxed);
                run.m_work.notify_all();
                for (std::thread &t : workers)
                    t.join();
            }
        } join{*this, workers};
        CRangeOutcome outcome;
        outcome.resumeAt = m_setup.starts.empty() ? 0 : m_setup.starts.front();
        for (int i = 0; i < m_setup.threads; ++i) {
            try {
                workers.emplace_back([this] { Work(); });
            } catch (const std::system_error &) {
                break; // the threads there are do the work
            }
        }
        // No thread at all: the one-thread walk takes every row from where it stands.
        if (workers.empty())
            return outcome;
        // Where the true walk stands: the start, then after each range handed on.
        int64_t at = outcome.resumeAt;
        for (int64_t r = 0; r < m_nRanges && at != kWalkEnded; ++r) {
            CRangeSlot &slot = SlotOf(r);
            m_llWalkAt.store(at, std::memory_order_relaxed);
            if (!WaitFor(slot)) {
                outcome.resumeAt = at;
                return outcome;
            }
            const bool goOn = HandOn(r, slot.rows, hooks, gaps, at, outcome);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                slot.done = false;
                m_nConsumed = r + 1;
            }
            // One slot came free, so one range more may be taken: waking every idle worker
            // for it would cost the walk's thread a wake-up per worker per range.
            m_work.notify_one();
            if (!goOn)
                return outcome;
        }
        outcome.resumeAt = at;
        return outcome;
    }

private:
    // Waits until the slot's range is read; false when the poll flag is cleared meanwhile.
    bool WaitFor(CRangeSlot &slot)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!slot.done) {
            if (m_setup.pollFlag && m_setup.pollFlag->load() == 0)
                return false;
            m_done.wait_for(lock, std::chrono::milliseconds(20));
        }
        return true;
    }

    CRangeSlot &SlotOf(int64_t range) { return m_slots[static_cast<size_t>(range % static_cast<int64_t>(m_slots.size()))]; }
    int64_t EndOf(int64_t range) const
    {
        return range + 1 < m_nRanges ? m_setup.starts[static_cast<size_t>(range + 1)] : m_setup.lastEnd;
    }

    void Work()
    {
        std::atomic<int> ownIndex{-1};
        SetThreadRecordIndex(&ownIndex);
        // Without a reader (no memory for it) the worker's ranges are read by the walk's
        // own thread.
        std::unique_ptr<IRangeReader> reader;
        try {
            reader = m_setup.makeReader();
        } catch (...) {
        }
        for (;;) {
            int64_t range = 0;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_work.wait(lock, [&] {
                    return m_bQuit || m_nNext >= m_nRanges ||
                           m_nNext < m_nConsumed + static_cast<int64_t>(m_slots.size());
                });
                if (m_bQuit || m_nNext >= m_nRanges) {
                    SetThreadRecordIndex(nullptr);
                    return;
                }
                range = m_nNext++;
            }
            CRangeSlot &slot = SlotOf(range);
            slot.rows.Clear();
            const int64_t begin = m_setup.starts[static_cast<size_t>(range)];
            if (!reader) {
                slot.rows.irregularAt = begin;
            } else {
                try {
                    reader->Read(begin, EndOf(range), slot.rows, m_watch);
                } catch (...) {
                    // Out of memory for the range: the walk's own thread reads it.
                    slot.rows.Clear();
                    slot.rows.irregularAt = begin;
                }
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                slot.done = true;
            }
            m_done.notify_all();
        }
    }

    // Hands on the rows of range r from where the true walk stands (at), then lets the
    // one-thread walk read what the range could not stand for, up to the next range. False
    // when the walk ends here.
    bool HandOn(int64_t r, CRangeRows &rows, ITableWalkHooks *hooks, IGapWalk &gaps, int64_t &at,
                CRangeOutcome &outcome)
    {
        // The row the worker read from where the true walk stands; none when it did not
        // stand there (a guessed start, or its rows ended before).
        const auto found = std::lower_bound(rows.resting.begin(), rows.resting.end(), at);
        bool agreed = found != rows.resting.end() && *found == at;
        size_t first = static_cast<size_t>(found - rows.resting.begin());
        if (!agreed && (at == rows.irregularAt || (rows.irregularAt < 0 && at == rows.stopAt))) {
            agreed = true;
            first = rows.events.size();
        }
        if (agreed) {
            if (!Replay(rows, first, hooks, outcome))
                return false;
            at = rows.irregularAt >= 0 ? rows.irregularAt : rows.stopAt;
            if (rows.irregularAt < 0)
                return true;
        }
        // The one-thread walk reads from where the true walk stands to the next range.
        const int64_t limit = r + 1 < m_nRanges ? m_setup.starts[static_cast<size_t>(r + 1)] : kWalkEnded;
        int64_t reached = at;
        switch (gaps.WalkTo(at, limit, reached)) {
        case IGapWalk::Outcome::Reached:
            at = reached;
            return true;
        case IGapWalk::Outcome::Ended:
            at = kWalkEnded;
            outcome.resumeAt = kWalkEnded;
            return false;
        case IGapWalk::Outcome::Stopped:
            outcome.stoppedByHook = true;
            outcome.resumeAt = kWalkEnded;
            return false;
        }
        return false;
    }

    // Hands the rows of a range on in file order, from its row first; false when a hook
    // ends the walk.
    bool Replay(CRangeRows &rows, size_t first, ITableWalkHooks *hooks, CRangeOutcome &outcome)
    {
        // Rows kept before the first one handed on belong to a start the true walk did not
        // take.
        const unsigned char keptRows = rows.sink->KeepsAbandonedRows() ? (kRowEnded | kRowAbandoned) : kRowEnded;
        size_t kept = 0;
        for (size_t i = 0; i < first; ++i)
            if (rows.events[i] & keptRows)
                ++kept;
        for (size_t i = first; i < rows.events.size(); ++i) {
            if (hooks && !hooks->BeforeRow()) {
                outcome.stoppedByHook = true;
                outcome.resumeAt = kWalkEnded;
                return false;
            }
            const unsigned char event = rows.events[i];
            ++outcome.rowsFound;
            if (event & kRowBegun) {
                // The row index moves as the row frame moves it on the one-thread walk.
                if (event & kRowAtFileStart)
                    g_nRecordIndex.store(0);
                else
                    g_nRecordIndex.fetch_add(1);
            }
            if (event & keptRows)
                rows.sink->PassKeptRowFrom(kept++, rows.rowStart[i]);
            if (event & kRowEnded)
                ++outcome.rowsEnded;
            if (event & kRowAbandoned) {
                ++outcome.rowsAbandoned;
                if (m_setup.firstError && m_setup.firstError->isEmpty())
                    *m_setup.firstError =
                        DroppedRowText(QStringLiteral("The row's bytes do not hold its columns"), rows.rowStart[i]);
            }
            if (hooks)
                hooks->AfterRow();
        }
        return true;
    }

    const CRangeSetup &m_setup;
    int64_t m_nRanges = 0;
    std::vector<CRangeSlot> m_slots;

    std::mutex m_mutex;
    std::condition_variable m_work; // a slot came free, or the run ends
    std::condition_variable m_done; // a range is read
    int64_t m_nNext = 0;     // the next range a worker takes
    int64_t m_nConsumed = 0; // ranges handed on (their slots are free again)
    bool m_bQuit = false;
    std::atomic<bool> m_bQuitNow{false};
    std::atomic<int64_t> m_llWalkAt{0}; // where the true walk stands
    const CRangeWatch m_watch{m_bQuitNow, m_llWalkAt};
};

} // namespace

CRangeOutcome WalkRanges(const CRangeSetup &setup, ITableWalkHooks *hooks, IGapWalk &gaps)
{
    if (setup.starts.empty() || !setup.makeSink || !setup.makeReader || setup.threads < 1) {
        CRangeOutcome outcome;
        outcome.resumeAt = setup.starts.empty() ? 0 : setup.starts.front();
        return outcome;
    }
    CRangeRun run(setup);
    return run.Run(hooks, gaps);
}
