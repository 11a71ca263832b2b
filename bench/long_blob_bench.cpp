// One row with a very long LONGBLOB (1 GiB unless DRAVOLIN_BENCH_BLOB_MB says otherwise),
// written by the server, then:
//  - the preview through the real pane: its peak memory above the program's idle size
//    (goal below 64 MiB) and its time;
//  - Stop pressed while that preview runs: the time until the worker has ended (goal
//    within 100 ms);
//  - a script-mode save: its peak memory above idle (goal below 64 MiB) and its time; the
//    saved scripts are then loaded into a fresh database and the value compared with the
//    server's own (length and MD5), so a save that changed a byte fails the benchmark. The
//    server's LOAD DATA does not get through a field above a few hundred MiB in useful time
//    (it was still reading a 1 GiB one after eight minutes), so above 256 MiB the saved data
//    line is read back here instead: unescaped as LOAD DATA reads it and compared by length
//    and MD5 with the server's value.
// Needs the test server's environment. DRAVOLIN_BENCH_DB names the database (default
// long_blob_bench; dropped and made anew).
#include "bench/bench_pane.h"
#include "bench/process_memory.h"
#include "saving/error_log.h"
#include "saving/save_settings.h"
#include "saving/table_data_saver.h"
#include "support/frm_builder.h"
#include "support/test_env.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/preview/preview_row_model.h"
#include "tablefiles/run_state.h"
#include "ui/main_pane_dlg.h"
#include "ui/object_tree_ctrl.h"
#include "ui/record_worker.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItem>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Starts a new peak: the kernel sets the peak resident size back to the current one.
void ResetPeak()
{
    QFile f("/proc/self/clear_refs");
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double Mib(long long kb)
{
    return kb / 1024.0;
}

// Runs one preview of table through the pane; stopAfterMs >= 0 clears the retrieving flag
// that long after the click. Returns the seconds from the click (or from the stop) to the
// worker's end.
double Preview(CMainPaneDlg &pane, QTreeWidgetItem *item, int stopAfterMs, int *rows, bool *stopped = nullptr)
{
    QEventLoop loop;
    bool running = true;
    auto previous = SetRecordWorkerFinishedHook([&] {
        running = false;
        loop.quit();
    });
    QElapsedTimer elapsed, sinceClick;
    QTimer stop;
    stop.setSingleShot(true);
    if (stopAfterMs >= 0) {
        QObject::connect(&stop, &QTimer::timeout, [&] {
            if (!running)
                return;
            elapsed.start();
            g_bRetrieving = 0;
        });
    }
    sinceClick.start();
    pane.m_tree->OnLabelClicked(item);
    if (stopAfterMs >= 0)
        stop.start(stopAfterMs);
    if (pane.IsWorkerRunning())
        loop.exec();
    if (stopped)
        *stopped = elapsed.isValid();
    const double seconds = (elapsed.isValid() ? elapsed.nsecsElapsed() : sinceClick.nsecsElapsed()) / 1e9;
    SetRecordWorkerFinishedHook(previous);
    *rows = pane.m_listTable.previewModel() ? pane.m_listTable.previewModel()->rowCount() : 0;
    return seconds;
}

// The second field of the first line of a data file, unescaped as
// LOAD DATA reads it (\0 \r \n and a backslash before any other byte), as its length and
// MD5: the value of row 1 column b. Read in pieces, so the check holds little memory too.
QStringList SavedValueDigest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash md5(QCryptographicHash::Md5);
    long long length = 0;
    int field = 0;
    bool escape = false, done = false;
    std::string out;
    while (!done) {
        const QByteArray piece = f.read(1 << 20);
        if (piece.isEmpty())
            break;
        out.clear();
        for (char c : piece) {
            if (escape) {
                escape = false;
                if (field == 1)
                    out += c == '0' ? '\0' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
                continue;
            }
            if (c == '\\') {
                escape = true;
            } else if (c == ',' || c == '\r') {
                if (++field > 1) {
                    done = true;
                    break;
                }
            } else if (field == 1) {
                out += c;
            }
        }
        md5.addData(QByteArrayView(out.data(), qsizetype(out.size())));
        length += static_cast<long long>(out.size());
    }
    return {QString::number(length) + "\t" + QString::fromLatin1(md5.result().toHex())};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!TestServer::Available()) {
        std::printf("long_blob_bench: no test server (DRAVOLIN_TEST_PORT is not set); nothing measured\n");
        return 0;
    }
    const TestServer server = TestServer::FromEnvironment();
    const QString db = qEnvironmentVariableIsEmpty("DRAVOLIN_BENCH_DB") ? QString("long_blob_bench")
                                                                        : qEnvironmentVariable("DRAVOLIN_BENCH_DB");
    const long long mib = qEnvironmentVariableIsEmpty("DRAVOLIN_BENCH_BLOB_MB")
                              ? 1024
                              : std::max(1LL, qEnvironmentVariable("DRAVOLIN_BENCH_BLOB_MB").toLongLong());
    const long long bytes = mib * 1048576;
    QString error;

    // The value: a 16-byte pattern holding every byte a data line escapes and bytes above
    // 127, repeated; a short row follows it, so a save that loses its way after the long
    // value shows.
    const QString folder = server.dataDir + "/" + db;
    if (!server.Exec(QString("SET GLOBAL max_allowed_packet = 1073741824; DROP DATABASE IF EXISTS `%1`; "
                             "CREATE DATABASE `%1`;")
                         .arg(db),
                     QString(), &error) ||
        !BuildClassicFrmFromColumns(server, db, "lb", {"id INT NOT NULL", "b LONGBLOB", "PRIMARY KEY (id)"},
                                    folder + "/lb.frm", &error) ||
        !server.Exec(QString("INSERT INTO lb VALUES (1, REPEAT(CONCAT('ab', CHAR(0), '\\\\', ',', CHAR(13), CHAR(10), "
                             "'cd', CHAR(200), CHAR(255), 'ef', CHAR(128), ' ', 'g'), %1)), (2, 'after'); FLUSH TABLES;")
                         .arg(bytes / 16),
                     db, &error)) {
        std::fprintf(stderr, "set-up: %s\n", qPrintable(error));
        return 1;
    }
    const QStringList original = server.Query("SELECT LENGTH(b), MD5(b) FROM lb WHERE id = 1", db, &error);
    if (original.value(0).split('\t').value(0).toLongLong() != bytes) {
        std::fprintf(stderr, "set-up: the server holds %s for the value (%s)\n", qPrintable(original.value(0)),
                     qPrintable(error));
        return 1;
    }
    std::printf("long BLOB of %lld MiB in %s.lb (data file %.1f MiB)\n", mib, qPrintable(db),
                QFile(folder + "/lb.MYD").size() / 1048576.0);

    // A pane with the folder scanned, and the table's label in its tree (a fresh pane for
    // each preview: going back rebuilds the tree).
    QTreeWidgetItem *item = nullptr;
    auto openPane = [&]() {
        auto pane = OpenBenchPane(folder);
        item = BenchTableItem(*pane, "lb");
        return pane;
    };
    auto pane = openPane();
    if (item == nullptr) {
        std::fprintf(stderr, "no table lb in %s\n", qPrintable(folder));
        return 1;
    }
    bool allMet = true;

    int rows = 0;
    const long long idle = StatusKb("VmRSS:");
    ResetPeak();
    const double previewSeconds = Preview(*pane, item, -1, &rows);
    const long long previewPeak = StatusKb("VmHWM:") - idle;
    allMet = allMet && Mib(previewPeak) < 64 && rows == 2;
    std::fflush(stdout);
    std::printf("  preview: %d rows in %.3f s, peak memory %.1f MiB above idle (goal < 64)\n", rows, previewSeconds,
                Mib(previewPeak));
    std::fflush(stdout);
    pane->OnBack();
    app.processEvents();

    // Stop while the preview reads the long value: pressed halfway through the time the
    // whole preview took above.
    const int stopAfter = std::max(1, int(previewSeconds * 1000 / 2));
    bool stopped = false;
    pane = openPane();
    const double stopSeconds = Preview(*pane, item, stopAfter, &rows, &stopped);
    if (stopped) {
        allMet = allMet && stopSeconds < 0.1;
        std::printf("  Stop %d ms after the click: the preview ended %.1f ms after Stop (goal <= 100 ms)\n", stopAfter,
                    stopSeconds * 1000);
    } else {
        std::printf("  Stop %d ms after the click came after the preview had ended (%.3f s): nothing to stop\n",
                    stopAfter, stopSeconds);
    }
    std::fflush(stdout);
    pane->OnBack();
    app.processEvents();

    // The script-mode save.
    QTemporaryDir work(QDir::tempPath() + "/dravolin-long-blob-bench-XXXXXX");
    const QString out = work.path() + "/script";
    QDir().mkpath(out);
    CTableDefinition definition;
    if (definition.LoadTableDefinition(folder + "/lb.MYI") != 0) {
        std::fprintf(stderr, "the definition does not load\n");
        return 1;
    }
    CErrorLog log;
    log.Open(out + "/ErrorLog.txt");
    CTableSaveContext context;
    context.definition = &definition;
    context.errorLog = &log;
    g_nSaveMode = 1;
    g_strSaveFolder = out;
    g_bSaving = 1;
    g_bStopSaving = 0;
    g_fileLoadScript.Open(out + "/Load.sql", COneByteFile::Text);
    const long long idleSave = StatusKb("VmRSS:");
    ResetPeak();
    QElapsedTimer timer;
    timer.start();
    SaveTableData(folder + "/lb.MYI", 2, 0x20, 0, context);
    const double saveSeconds = timer.nsecsElapsed() / 1e9;
    const long long savePeak = StatusKb("VmHWM:") - idleSave;
    g_fileLoadScript.Close();
    log.Close();
    g_nSaveMode = 0;
    g_bSaving = 0;

    // Loaded back (or read back, for a value LOAD DATA does not take in useful time), the
    // value must be the server's to the byte.
    const QString check = db + "_loaded";
    QStringList loaded;
    bool identical = false;
    QString how;
    if (mib <= 256) {
        how = "loaded back";
        if (server.Exec(QString("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1`;").arg(check), QString(), &error) &&
            server.Exec("source " + out + "/lb_Create.csql", check, &error) &&
            server.Exec("source " + out + "/Load.sql", check, &error))
            loaded = server.Query("SELECT LENGTH(b), MD5(b) FROM lb WHERE id = 1", check, &error);
        const QStringList after = server.Query("SELECT b FROM lb WHERE id = 2", check);
        identical = !loaded.isEmpty() && loaded == original && after.value(0) == "after";
    } else {
        how = "data line read back";
        loaded = SavedValueDigest(out + "/lb_Insert.isql(0)");
        identical = !loaded.isEmpty() && loaded == original;
    }
    allMet = allMet && identical && Mib(savePeak) < 64;
    std::printf("  script save: %.3f s, peak memory %.1f MiB above idle (goal < 64); %s: %s\n", saveSeconds,
                Mib(savePeak), qPrintable(how),
                identical ? "byte-identical" : qPrintable("DIFFERENT (" + loaded.join(' ') + " " + error + ")"));
    server.Exec(QString("DROP DATABASE IF EXISTS `%1`; DROP DATABASE IF EXISTS `%2`;").arg(db, check));
    std::printf("long_blob_bench: %s\n", allMet ? "every goal met" : "some goal not met");
    return 0;
}
