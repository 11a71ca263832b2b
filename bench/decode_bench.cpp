// Times the retrieval decoding every row of a table into data-line text (the LOAD DATA
// lines a script-mode save writes) against the server's SELECT * INTO OUTFILE of the same
// table, and prints the ratio. The tables are set up by scripts/bench-decode.
//
//   decode_bench <database> <table> [<table> ...]
// The server's connection comes from the test environment (DRAVOLIN_TEST_*); each side is
// measured DRAVOLIN_BENCH_REPEATS times (default 3) and its best time counts.
#include "support/test_env.h"

#include "platform/text_file.h"
#include "saving/data_line_sink.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/preview/record_retrieval.h"
#include "tablefiles/preview/retrieval_pane.h"
#include "tablefiles/run_state.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace {

class BenchPane : public IRetrievalPane
{
public:
    BenchPane(CTableDefinition &list, IRowSink *sink) : m_list(list), m_sink(sink) {}
    void ShowInfoText(const QString &) override {}
    void ClearTextPane() override {}
    void RepaintPreviewList() override {}
    void ShowRecordCountLabel(bool) override {}
    void SetRecordCountText(const QString &) override {}
    const CTableDefinition &PreviewDefinition() const override { return m_list; }
    IRowSink *PreviewSink() override { return m_sink; }

private:
    CTableDefinition &m_list;
    IRowSink *m_sink;
};

// Takes the values and drops them: the walk and the decoders alone.
class CountingSink : public IRowSink
{
public:
    void BeginRow(int) override {}
    void Value(std::string_view saved, std::string_view, CellKind) override { bytes += saved.size(); }
    void Null(std::string_view) override {}
    void NoValue(std::string_view) override {}
    void EndRow() override { ++rows; }
    void AbandonRow() override {}
    long long rows = 0;
    long long bytes = 0;
};

void WarmCache(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    while (!f.read(1 << 20).isEmpty()) {
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: decode_bench <database> <table> [<table> ...]\n");
        return 2;
    }
    if (!TestServer::Available()) {
        std::fprintf(stderr, "no server: source the test environment (DRAVOLIN_TEST_*) first\n");
        return 2;
    }
    const TestServer server = TestServer::FromEnvironment();
    const QString db = QString::fromLocal8Bit(argv[1]);
    // DRAVOLIN_BENCH_REPEATS: how many times each side is measured (default 3).
    const int repeats = std::max(1, qEnvironmentVariableIntValue("DRAVOLIN_BENCH_REPEATS") > 0
                                        ? qEnvironmentVariableIntValue("DRAVOLIN_BENCH_REPEATS")
                                        : 3);
    const QString folder = server.dataDir + QLatin1Char('/') + db;
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        const QString table = QString::fromLocal8Bit(argv[i]);
        CTableDefinition list;
        if (list.LoadTableDefinition(folder + QLatin1Char('/') + table + QStringLiteral(".frm")) != 0) {
            std::fprintf(stderr, "%s: the definition cannot be read\n", qPrintable(table));
            status = 1;
            continue;
        }
        WarmCache(folder + QLatin1Char('/') + table + QStringLiteral(".MYD"));

        // The walk and the decoders alone (no text is written).
        CountingSink counting;
        BenchPane countingPane(list, &counting);
        QElapsedTimer decodeTimer;
        decodeTimer.start();
        g_bRetrieving = 1;
        RetrieveTableRecords(countingPane, folder + QLatin1Char('/') + table + QStringLiteral(".MYI"));
        g_bRetrieving = 0;
        const double decodeOnly = decodeTimer.nsecsElapsed() / 1e9;

        // Ours (every row decoded and written as a data line) alternating with the server's
        // export of the same table; the best time of each side counts, so a busy machine
        // weighs on neither alone.
        double ours = 1e300, theirs = 1e300;
        long long rows = 0;
        qint64 ourBytes = 0, serverBytes = 0;
        bool ok = true;
        QString error;
        for (int r = 0; r < repeats && ok; ++r) {
            const QString ourFile = QDir::tempPath() + QStringLiteral("/dravolin-bench-") + table + QStringLiteral(".isql");
            COneByteFile out;
            if (!out.Open(ourFile, COneByteFile::Binary)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(ourFile));
                return 1;
            }
            CDataLineSink sink(&out);
            BenchPane pane(list, &sink);
            QElapsedTimer timer;
            timer.start();
            g_bRetrieving = 1;
            RetrieveTableRecords(pane, folder + QLatin1Char('/') + table + QStringLiteral(".MYI"));
            g_bRetrieving = 0;
            out.Close();
            ours = std::min(ours, timer.nsecsElapsed() / 1e9);
            rows = sink.linesWritten();
            ourBytes = QFileInfo(ourFile).size();
            QFile::remove(ourFile);

            const QString serverFile = QStringLiteral("/tmp/dravolin-bench-server-%1-%2.txt").arg(table).arg(QCoreApplication::applicationPid());
            QFile::remove(serverFile);
            timer.restart();
            ok = server.Exec(QStringLiteral("SELECT * INTO OUTFILE '%1' FROM `%2`").arg(serverFile, table), db, &error);
            theirs = std::min(theirs, timer.nsecsElapsed() / 1e9);
            serverBytes = QFileInfo(serverFile).size();
            QFile::remove(serverFile);
        }
        if (!ok) {
            std::fprintf(stderr, "%s: the server's export failed: %s\n", qPrintable(table), qPrintable(error));
            status = 1;
            continue;
        }
        std::printf("%-12s rows %9lld  data lines %7.3f s (%6.1f MB)  server OUTFILE %7.3f s (%6.1f MB)  "
                    "ratio %.2fx%s\n",
                    qPrintable(table), rows, ours, ourBytes / 1e6, theirs, serverBytes / 1e6, theirs / ours,
                    theirs / ours >= 2.0 ? "" : "  (goal 2x)");
        std::printf("%-12s decoding alone (rows %lld, %.1f MB of values) %7.3f s  ratio %.2fx\n", qPrintable(table),
                    counting.rows, counting.bytes / 1e6, decodeOnly, theirs / decodeOnly);
        std::fflush(stdout);
    }
    return status;
}
