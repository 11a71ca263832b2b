// A deterministic mutation sweep over every real table of the fixtures: truncations at many
// points and byte flips with fixed seeds, of the .frm, the .MYI and the .MYD. For every
// mutant the definition is read and the preview retrieval runs over the files; it must end
// within a time bound without a crash or a sanitizer report, and leave every file as it was.
#include "support/file_bytes.h"
#include "support/row_capture.h"
#include "support/test_env.h"

#include "platform/file_names.h"
#include "platform/message_box.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/preview/record_retrieval.h"
#include "tablefiles/run_state.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

namespace {

// Bound for a single retrieval run. The watchdog clears the flag once it is passed, and the timer
// check in the test allows 5000 ms more before it fails.
constexpr int kRunBoundMs = 20000;

// One table per .frm found under the fixtures. An empty myi or myd is left out of the checksums
// and is read as an empty byte array, so its mutants are empty files.
struct FixtureTable
{
    QString frm, myi, myd; // paths in the fixtures (myi/myd may be empty)
};

// Walks the fixtures recursively for both .frm spellings and sorts the paths, so the tables, and
// with them every seeded mutant, come in the same order on each run.
std::vector<FixtureTable> FixtureTables()
{
    std::vector<FixtureTable> tables;
    QDirIterator it(FixturesDir(), QStringList{QStringLiteral("*.frm"), QStringLiteral("*.FRM")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList frms;
    while (it.hasNext())
        frms << it.next();
    frms.sort();
    for (const QString &frm : frms) {
        // Drops the four-character extension, so the .MYI and .MYD are looked up with
        // FindFileNoCase beside the .frm under the same stem.
        const QString stem = frm.left(frm.size() - 4);
        FixtureTable t;
        t.frm = frm;
        t.myi = FindFileNoCase(stem + QStringLiteral(".MYI"));
        t.myd = FindFileNoCase(stem + QStringLiteral(".MYD"));
        tables.push_back(t);
    }
    return tables;
}

// Fixed small offsets, the seven eighths and cuts just short of the end are filtered to [0, size)
// without duplicates, keeping first-seen order. For size 10 this gives 0,1,2,3,4,5,7,8,6,9. The
// whole file is never kept, and a file of zero bytes gives no cuts.
std::vector<qint64> TruncationPoints(qint64 size)
{
    std::vector<qint64> points{0, 1, 2, 3, 4, 5, 7, 8, 13, 18, 19, 20, 21, 60, 100, 176, 200, 500, 1024, 4096};
    for (int i = 1; i < 8; ++i)
        points.push_back(size * i / 8);
    for (qint64 back : {1, 4, 5, 6, 20})
        points.push_back(size - back);
    std::vector<qint64> out;
    for (qint64 p : points)
        if (p >= 0 && p < size && std::find(out.begin(), out.end(), p) == out.end())
            out.push_back(p);
    return out;
}

// Only the first min(size, limit) bytes can change, and an empty range returns an unchanged copy.
// Each flip toggles one random bit, and one time in four it then overwrites the byte entirely.
// mt19937 is deterministic, so a seed always yields the same mutant.
QByteArray Flip(const QByteArray &bytes, unsigned seed, int flips, qint64 limit)
{
    QByteArray out = bytes;
    const qint64 n = std::min<qint64>(out.size(), limit);
    if (n <= 0)
        return out;
    std::mt19937 rng(seed);
    for (int i = 0; i < flips; ++i) {
        const qint64 at = static_cast<qint64>(rng() % static_cast<unsigned>(n));
        out[at] = static_cast<char>(out[at] ^ static_cast<char>(1u << (rng() % 8)));
        if (rng() % 4 == 0)
            out[at] = static_cast<char>(rng() % 256); // sometimes a whole new byte
    }
    return out;
}

// Clears the retrieving flag if a run outlives the bound, so a hang shows as a failure.
class Watchdog
{
public:
    // The thread holds the mutex except while inside wait_for, so Arm and Disarm can get in. It
    // wakes at least every 50 ms, so a firing can come up to about 50 ms after the deadline.
    Watchdog()
        : m_thread([this] {
              std::unique_lock<std::mutex> lock(m_mutex);
              while (!m_quit) {
                  if (m_armed && std::chrono::steady_clock::now() > m_deadline) {
                      m_fired = true;
                      m_armed = false;
                      g_bRetrieving = 0;
                  }
                  m_cv.wait_for(lock, std::chrono::milliseconds(50));
              }
          })
    {
    }
    // m_quit is set under the lock and then notified, so the thread leaves its wait at once. join
    // runs before any member is destroyed.
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    void Arm()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fired = false;
        m_armed = true;
        m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRunBoundMs);
    }
    // Returns whether the watchdog fired since the last Arm. After this returns it cannot fire
    // again until it is re-armed.
    bool Disarm()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = false;
        return m_fired;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_quit = false;
    bool m_armed = false;
    bool m_fired = false;
    std::chrono::steady_clock::time_point m_deadline;
    // Declared last, so the thread starts only after the mutex, the flags and the deadline are
    // initialized.
    std::thread m_thread;
};

} // namespace

TEST(MutationSweep, EveryFixtureSurvivesTruncationsAndFlips)
{
    REQUIRE_FIXTURES();
    const std::vector<FixtureTable> tables = FixtureTables();
    ASSERT_FALSE(tables.empty());

    // Checksums of every original before the sweep.
    QStringList originals;
    // Kept in the same order as originals, so the final list comparison pairs each file with its
    // own checksum.
    QStringList before;
    for (const FixtureTable &t : tables)
        for (const QString &p : {t.frm, t.myi, t.myd})
            if (!p.isEmpty()) {
                originals << p;
                before << FileSha256(p);
            }

    Watchdog watchdog;
    CScriptedMessageBoxes boxes; // a reader that asks something gets its answer at once
    ScopedTempDir tmp;
    // Every mutant is written to these fixed names in a temporary folder, so the fixture files are
    // only ever read. The run is handed the .MYI path, with the .frm and .MYD beside it under the
    // same stem.
    const QString frmPath = tmp.path() + QStringLiteral("/t.frm");
    const QString myiPath = tmp.path() + QStringLiteral("/t.MYI");
    const QString mydPath = tmp.path() + QStringLiteral("/t.MYD");
    int runs = 0;

    for (const FixtureTable &t : tables) {
        SCOPED_TRACE(t.frm.toStdString());
        const QByteArray frm = ReadFileBytes(t.frm);
        const QByteArray myi = t.myi.isEmpty() ? QByteArray() : ReadFileBytes(t.myi);
        const QByteArray myd = t.myd.isEmpty() ? QByteArray() : ReadFileBytes(t.myd);

        // The definition of the unharmed .frm serves the mutants of the data files when the
        // mutated .frm itself cannot be read.
        CTableDefinition base;
        WriteFileBytes(frmPath, frm);
        // The base counts as loaded only if loading succeeds and yields at least one column.
        const bool baseLoaded = base.LoadTableDefinition(frmPath) == 0 && !base.m_columns.empty();

        struct Mutant
        {
            QByteArray frm, myi, myd;
            std::string what;
        };
        std::vector<Mutant> mutants;
        for (qint64 p : TruncationPoints(frm.size()))
            mutants.push_back({frm.left(p), myi, myd, "frm cut at " + std::to_string(p)});
        // Seeds 1 to 6 give 9, 17, 1, 9, 17 and 1 flips, spread over the whole .frm.
        for (unsigned seed = 1; seed <= 6; ++seed)
            mutants.push_back({Flip(frm, seed, 1 + int(seed % 3) * 8, frm.size()), myi, myd,
                               "frm flips seed " + std::to_string(seed)});
        if (!myi.isEmpty() || !myd.isEmpty()) {
            for (qint64 p : TruncationPoints(myi.size()))
                mutants.push_back({frm, myi.left(p), myd, "MYI cut at " + std::to_string(p)});
            for (qint64 p : TruncationPoints(myd.size()))
                mutants.push_back({frm, myi, myd.left(p), "MYD cut at " + std::to_string(p)});
            // The .MYI flips stay within its first 4096 bytes, at 5, 9, 13 or 1 flips per seed.
            // The .MYD flips reach the whole file, at 17, 33, 49 or 1.
            for (unsigned seed = 1; seed <= 8; ++seed) {
                mutants.push_back({frm, Flip(myi, seed, 1 + int(seed % 4) * 4, 4096), myd,
                                   "MYI flips seed " + std::to_string(seed)});
                mutants.push_back({frm, myi, Flip(myd, seed, 1 + int(seed % 4) * 16, myd.size()),
                                   "MYD flips seed " + std::to_string(seed)});
            }
        }

        for (const Mutant &m : mutants) {
            SCOPED_TRACE(m.what);
            boxes.clear();
            ASSERT_TRUE(WriteFileBytes(frmPath, m.frm));
            ASSERT_TRUE(WriteFileBytes(myiPath, m.myi));
            ASSERT_TRUE(WriteFileBytes(mydPath, m.myd));
            // The checksums are taken after writing, so the check below compares each file with
            // the mutant itself and proves that the run only read it.
            const QString sums = FileSha256(frmPath) + FileSha256(myiPath) + FileSha256(mydPath);

            CTableDefinition list;
            CTableDefinition *use = &list;
            // When the mutated .frm gives no columns, the unharmed definition is used instead. If
            // that failed too, the mutant is skipped and not counted in runs.
            if (list.LoadTableDefinition(frmPath) != 0 || list.m_columns.empty()) {
                if (!baseLoaded)
                    continue;
                use = &base;
            }
            CCapturePane pane(*use);
            pane.sink.keepAbandoned = false;
            QElapsedTimer timer;
            // The timer is a second check, for a run that goes past the bound even though the
            // watchdog cleared the flag.
            timer.start();
            watchdog.Arm();
            g_bRetrieving = 1;
            RetrieveTableRecords(pane, myiPath);
            g_bRetrieving = 0;
            const bool fired = watchdog.Disarm();
            ++runs;
            EXPECT_FALSE(fired) << "the run did not end within " << kRunBoundMs << " ms";
            EXPECT_LT(timer.elapsed(), kRunBoundMs + 5000);
            EXPECT_EQ(FileSha256(frmPath) + FileSha256(myiPath) + FileSha256(mydPath), sums) << "a mutant changed";
        }
    }

    QStringList after;
    for (const QString &p : originals)
        after << FileSha256(p);
    EXPECT_EQ(after, before) << "a fixture changed";
    std::printf("mutation sweep: %d runs over %zu tables\n", runs, tables.size());
}
