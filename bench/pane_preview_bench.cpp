// The table preview through the real pane: a click on a table's label until its last row is
// in the list, against the server's SELECT * of the same table; the peak memory of the
// preview against the decoded text it holds; and the longest stall of the UI thread's
// event loop while the rows arrive.
//
//   pane_preview_bench DB TABLE...   (the tables of scripts/bench-decode, e.g. dyn_bench db
//                                     help_topic; the server's folder is read in place)
// Run one table per process for a true peak-memory figure. PANE_BENCH_GAPS=1 lists every
// stall over 30 ms.
#include "bench/bench_pane.h"
#include "bench/process_memory.h"
#include "support/test_env.h"
#include "tablefiles/preview/preview_row_model.h"
#include "ui/main_pane_dlg.h"
#include "ui/object_tree_ctrl.h"
#include "ui/record_worker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QTreeWidgetItem>
#include <cstdio>
#include <vector>

namespace {

double ServerSelectSeconds(const TestServer &server, const QString &db, const QString &table)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MYSQL_PWD", server.password);
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start("mariadb", {"--no-defaults", "--protocol=TCP", "-h", server.host, "-P", QString::number(server.port), "-u",
                        server.user, "-B", "-N", "--quick", "-e", QString("SELECT * FROM `%1`.`%2`").arg(db, table)});
    p.waitForFinished(-1);
    return t.elapsed() / 1000.0;
}

// Reads a file once, so the timed steps find it in the page cache whichever runs first (the
// server's SELECT, run after the preview, would otherwise find it warmed by the preview).
void ReadOnce(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    std::vector<char> chunk(1 << 20);
    while (f.read(chunk.data(), static_cast<qint64>(chunk.size())) > 0) {
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (argc < 3 || !TestServer::Available()) {
        std::fprintf(stderr, "usage: pane_preview_bench DB TABLE... (with the test server's environment)\n");
        return 2;
    }
    const TestServer server = TestServer::FromEnvironment();
    const QString db = QString::fromLocal8Bit(argv[1]);
    const QString folder = server.dataDir + "/" + db;

    for (int i = 2; i < argc; ++i) {
        const QString table = QString::fromLocal8Bit(argv[i]);
        const std::unique_ptr<CMainPaneDlg> panePtr = OpenBenchPane(folder);
        CMainPaneDlg &pane = *panePtr;
        QTreeWidgetItem *item = BenchTableItem(pane, table);
        if (item == nullptr) {
            std::fprintf(stderr, "no table %s in %s\n", qPrintable(table), qPrintable(folder));
            return 1;
        }

        for (const char *extension : {".MYD", ".MYI", ".frm"})
            ReadOnce(folder + "/" + table + extension);

        QElapsedTimer elapsedFirst;
        // The UI thread's stalls: the longest gap between ticks of a 5 ms timer.
        QElapsedTimer tick;
        qint64 longestGap = 0;
        QTimer timer;
        timer.setInterval(5);
        std::vector<std::pair<qint64, qint64>> gaps; // (gap, at)
        QElapsedTimer since;
        since.start();
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 gap = tick.restart();
            longestGap = std::max(longestGap, gap);
            if (gap > 30)
                gaps.emplace_back(gap, since.elapsed());
        });

        // The first screen: the moment the list first holds as many rows as the pane shows
        // (or every row of a shorter table), on the UI thread that paints them.
        CPreviewRowModel *watched = pane.m_listTable.previewModel();
        qint64 firstScreenMs = -1;
        const int screenRows = 40;
        QMetaObject::Connection firstScreen;
        if (watched)
            firstScreen = QObject::connect(watched, &QAbstractItemModel::rowsInserted, [&] {
                if (firstScreenMs < 0 && watched->rowCount() >= screenRows)
                    firstScreenMs = elapsedFirst.elapsed();
            });

        QEventLoop loop;
        auto previous = SetRecordWorkerFinishedHook([&] { loop.quit(); });
        const long long rssBefore = StatusKb("VmRSS:");
        QElapsedTimer elapsed;
        elapsed.start();
        elapsedFirst.start();
        tick.start();
        timer.start();
        pane.m_tree->OnLabelClicked(item);
        if (pane.IsWorkerRunning())
            loop.exec();
        const double previewSeconds = elapsed.elapsed() / 1000.0;
        timer.stop();
        QObject::disconnect(firstScreen);
        SetRecordWorkerFinishedHook(previous);
        const long long peak = StatusKb("VmHWM:");

        CPreviewRowModel *model = pane.m_listTable.previewModel();
        long long textBytes = 0;
        const int rows = model->rowCount();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < model->CellCount(r); ++c)
                textBytes += model->CellBytes(r, c).size();

        const double serverSeconds = ServerSelectSeconds(server, db, table);
        const double memoryRatio = textBytes > 0 ? double(peak - rssBefore) * 1024.0 / double(textBytes) : 0.0;
        std::printf("%s.%s: %d rows, preview %.2f s, server SELECT * %.2f s, ratio %.2f (server / preview, goal >= 2)\n",
                    qPrintable(db), qPrintable(table), rows, previewSeconds, serverSeconds,
                    previewSeconds > 0 ? serverSeconds / previewSeconds : 0.0);
        if (firstScreenMs < 0 && rows > 0)
            firstScreenMs = elapsed.elapsed(); // fewer rows than a screen: all at the end
        std::printf("  first screen of rows after %lld ms (goal <= 100 ms)\n", (long long)firstScreenMs);
        std::printf("  peak memory growth %.1f MB for %.1f MB of decoded text: %.2fx (goal <= 1.5x)\n",
                    (peak - rssBefore) / 1024.0, textBytes / 1048576.0, memoryRatio);
        std::printf("  longest UI stall %lld ms (goal < 100 ms)\n", (long long)longestGap);
        if (qEnvironmentVariableIsSet("PANE_BENCH_GAPS"))
            for (const auto &g : gaps)
                std::printf("    gap %lld ms ending at %lld ms\n", (long long)g.first, (long long)g.second);
        pane.OnBack();
    }
    return 0;
}
