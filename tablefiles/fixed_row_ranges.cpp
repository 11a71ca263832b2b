#include "tablefiles/fixed_row_ranges.h"

#include "tablefiles/counting_sink.h"
#include "tablefiles/fixed_row_decoder.h"
#include "tablefiles/raw_file.h"
#include "tablefiles/run_state.h"
#include "tablefiles/table_walk.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

QString DroppedRowText(const QString &why, int64_t position)
{
    return why + QStringLiteral(" (the row at data-file position ") + QString::number(position) + QLatin1Char(')');
}

namespace {

// What became of one row of a range.
enum RowEvent : unsigned char {
    kDeleted = 0,     // found, passed over by its width
    kBegun = 1,       // decoding began
    kEnded = 2,       // its line was kept
    kAbandoned = 4,   // given up after it began
};

struct CRangeSlot
{
    std::unique_ptr<IKeptRowSink> sink;
    std::vector<unsigned char> bytes;
    std::vector<unsigned char> events;
    int64_t start = 0;       // file position of the range's first row
    int64_t irregularAt = -1; // the row the one-thread walk must take over at
    bool done = false;
};

class CRangeRun
{
public:
    CRangeRun(const CFixedRangeSetup &setup, int64_t rows) : m_setup(setup)
    {
        m_nRangeRows = std::max<int64_t>(1, setup.rangeBytes / setup.width);
        m_nRanges = (rows + m_nRangeRows - 1) / m_nRangeRows;
        m_nRows = rows;
        const int slotCount = std::max(2, 2 * setup.threads);
        m_slots.resize(static_cast<size_t>(slotCount));
        for (CRangeSlot &slot : m_slots)
            slot.sink = setup.makeSink();
    }

    CFixedRangeOutcome Run(ITableWalkHooks *hooks)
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
        CFixedRangeOutcome outcome;
        for (int i = 0; i < m_setup.threads; ++i) {
            try {
                workers.emplace_back([this] { Work(); });
            } catch (const std::system_error &) {
                break; // the threads there are do the work
            }
        }
        // No thread at all: nothing was walked, and the one-thread walk takes every row.
        if (workers.empty())
            return outcome;
        for (int64_t r = 0; r < m_nRanges; ++r) {
            CRangeSlot &slot = SlotOf(r);
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_done.wait(lock, [&] { return slot.done; });
            }
            const bool goOn = Replay(slot, hooks, outcome);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                slot.done = false;
                m_nConsumed = r + 1;
            }
            m_work.notify_all();
            if (!goOn)
                break;
        }
        return outcome;
    }

private:
    CRangeSlot &SlotOf(int64_t range) { return m_slots[static_cast<size_t>(range % static_cast<int64_t>(m_slots.size()))]; }

    void Work()
    {
        std::atomic<int> ownIndex{-1};
        SetThreadRecordIndex(&ownIndex);
        // The worker's own context; its sink is the range's each time. Without one (no
        // memory for it) the worker's ranges go to the one-thread walk.
        std::unique_ptr<CRowDecodeContext> context;
        try {
            context = std::make_unique<CRowDecodeContext>(*m_setup.previewList, *m_setup.definition, RowUse::Save,
                                                          *m_setup.entries, *m_setup.base, m_setup.fileSize, nullptr);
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
            Decode(context.get(), slot, range);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                slot.done = true;
            }
            m_done.notify_all();
        }
    }

    // Decodes the rows of one range into its slot. Anything unusual hands the rest of the
    // table, from the row it happened at, to the one-thread walk.
    void Decode(CRowDecodeContext *context, CRangeSlot &slot, int64_t range)
    {
        const int64_t width = m_setup.width;
        const int64_t first = range * m_nRangeRows;
        const int64_t count = std::min(m_nRangeRows, m_nRows - first);
        slot.start = first * width;
        slot.irregularAt = -1;
        slot.events.clear();
        slot.sink->ClearKept();
        if (!context) {
            slot.irregularAt = slot.start;
            return;
        }
        try {
            const int64_t size = count * width;
            slot.bytes.resize(static_cast<size_t>(size));
            if (m_setup.file->ReadAt(slot.start, slot.bytes.data(), size) != size) {
                slot.irregularAt = slot.start;
                return;
            }
            slot.events.reserve(static_cast<size_t>(count));
            // Counts the worker's rows the way the one-thread walk counts them.
            CCountingSink sink(slot.sink.get());
            context->sink = &sink;
            const unsigned char *window = slot.bytes.data();
            for (int64_t i = 0; i < count; ++i) {
                const int64_t offset = i * width;
                const int64_t position = slot.start + offset;
                if (m_bQuitNow.load(std::memory_order_relaxed)) {
                    slot.irregularAt = position;
                    return;
                }
                // A row whose deleted mark (bit 0 of its first byte) is clear is passed over.
                if ((window[offset] & 1) == 0) {
                    slot.events.push_back(kDeleted);
                    continue;
                }
                const int64_t endedBefore = sink.ended;
                const int64_t abandonedBefore = sink.abandoned;
                CDecodedRow decoded;
                try {
                    decoded = DecodeFixedRow(*context, window, size, offset, position);
                } catch (...) {
                    decoded.result = RowDecodeResult::GivenUp;
                }
                const bool regular = decoded.result == RowDecodeResult::Ended;
                // The row's columns are followed by what makes up its stride, as in the
                // one-thread walk.
                const int64_t rowLength = std::max<int64_t>(decoded.length, width);
                const int ended = static_cast<int>(sink.ended - endedBefore);
                if (!regular || rowLength != width || ended > 1) {
                    slot.irregularAt = position;
                    return;
                }
                unsigned char event = kBegun;
                if (ended == 1)
                    event |= kEnded;
                if (sink.abandoned > abandonedBefore)
                    event |= kAbandoned;
                slot.events.push_back(event);
            }
        } catch (...) {
            // Out of memory for the range: the one-thread walk reads it instead.
            slot.events.clear();
            slot.irregularAt = slot.start;
        }
    }

    // Hands a decoded range on in row order; false when the ranges end here.
    bool Replay(CRangeSlot &slot, ITableWalkHooks *hooks, CFixedRangeOutcome &outcome)
    {
        size_t kept = 0;
        const int64_t width = m_setup.width;
        for (size_t i = 0; i < slot.events.size(); ++i) {
            if (hooks && !hooks->BeforeRow()) {
                outcome.stoppedByHook = true;
                return false;
            }
            const unsigned char event = slot.events[i];
            const int64_t position = slot.start + static_cast<int64_t>(i) * width;
            ++outcome.rowsFound;
            if (event & kBegun) {
                ++outcome.rowsBegun;
                if (position == 0)
                    outcome.firstRowBegun = true;
            }
            if (event & kEnded) {
                slot.sink->PassKeptRow(kept++);
                ++outcome.rowsEnded;
            }
            if (event & kAbandoned) {
                ++outcome.rowsAbandoned;
                if (outcome.firstError.isEmpty())
                    outcome.firstError = DroppedRowText(QStringLiteral("The row's bytes do not hold its columns"), position);
            }
            if (hooks)
                hooks->AfterRow();
        }
        if (slot.irregularAt >= 0) {
            outcome.resumeAt = slot.irregularAt;
            return false;
        }
        outcome.resumeAt = slot.start + static_cast<int64_t>(slot.events.size()) * width;
        return true;
    }

    const CFixedRangeSetup &m_setup;
    int64_t m_nRangeRows = 1;
    int64_t m_nRanges = 0;
    int64_t m_nRows = 0;
    std::vector<CRangeSlot> m_slots;

    std::mutex m_mutex;
    std::condition_variable m_work; // a slot came free, or the run ends
    std::condition_variable m_done; // a range is decoded
    int64_t m_nNext = 0;     // the next range a worker takes
    int64_t m_nConsumed = 0; // ranges handed on (their slots are free again)
    bool m_bQuit = false;
    std::atomic<bool> m_bQuitNow{false};
};

// Whole rows that the ranges walk: each fits in the file, and starts before its last byte
// (the one-thread walk ends at a row start there).
int64_t WholeRows(int64_t fileSize, int64_t width)
{
    if (width <= 0 || fileSize <= 1)
        return 0;
    int64_t rows = fileSize / width;
    while (rows > 0 && (rows - 1) * width >= fileSize - 1)
        --rows;
    return rows;
}

} // namespace

bool FixedRangesPay(int64_t fileSize, int64_t width, int threads, int64_t rangeBytes)
{
    if (threads < 2 || width <= 0)
        return false;
    const int64_t rangeRows = std::max<int64_t>(1, rangeBytes / width);
    return WholeRows(fileSize, width) >= 2 * rangeRows;
}

CFixedRangeOutcome WalkFixedRanges(const CFixedRangeSetup &setup, ITableWalkHooks *hooks)
{
    const int64_t rows = WholeRows(setup.fileSize, setup.width);
    if (rows == 0 || !setup.makeSink || setup.threads < 1)
        return CFixedRangeOutcome();
    CRangeRun run(setup, rows);
    return run.Run(hooks);
}
