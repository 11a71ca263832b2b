// Saves two large tables (fixed rows, dynamic rows) and compares the time with what the
// server needs for the same rows:
//  - script mode against SELECT ... INTO OUTFILE of the same table (goal: at least 2x);
//  - server mode against the mariadb client replaying one-row INSERT statements of the same
//    rows (goal: at least 1x).
// Usage: save_bench [rows [script|server|both [repeats [table]]]]
//        save_bench floor DB TABLE... [repeats]
//   The second form saves tables that already exist in the server's folder (the 1M-row
//   tables of scripts/bench-decode) in script mode and prints the save against the copy
//   floor (a plain copy of the same .MYD into the same output folder, timed in the same
//   run) and against SELECT ... INTO OUTFILE.
//   rows     default 1000000
//   mode     one mode only; anything else measures both
//   repeats  each measurement alternates with its reference this many times (default 3) and
//            the best time of each side counts, so a busy machine weighs on neither alone
//   table    fixed1m or dynamic1m only (for profiling)
// DRAVOLIN_BENCH_DB names the database to use (default perf_bench; it is dropped and made anew).
// Needs the test server's environment (scripts/test-server, or . /tmp/dravolin-dev.env).
// Prints one line per measurement with the ratios; a server-mode save that loses rows stops
// the benchmark with the error log's first lines.
#include "platform/file_names.h"
#include "saving/ado_connection.h"
#include "saving/error_log.h"
#include "saving/save_settings.h"
#include "saving/table_data_saver.h"
#include "support/frm_builder.h"
#include "support/test_env.h"
#include "tablefiles/run_state.h"
#include "tablefiles/table_definition.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The benchmark's own database; DRAVOLIN_BENCH_DB names another so two benchmarks can share
// one server.
const QByteArray kDbName = qEnvironmentVariableIsEmpty("DRAVOLIN_BENCH_DB") ? QByteArray("perf_bench")
                                                                             : qgetenv("DRAVOLIN_BENCH_DB");
const char *const kDb = kDbName.constData();

struct BenchTable
{
    const char *name;
    QStringList columns;
    const char *options;
    const char *fill; // %1: the row count
};

std::vector<BenchTable> Tables()
{
    return {
        {"fixed1m",
         {"id INT NOT NULL", "a INT", "b CHAR(20)", "c DOUBLE", "d DATE", "e DECIMAL(10,2)", "PRIMARY KEY (id)"},
         "ROW_FORMAT=FIXED",
         "INSERT INTO fixed1m SELECT seq, seq * 7, CONCAT('name,', seq), seq / 3, '2020-01-01' + INTERVAL (seq % 3000) "
         "DAY, seq / 100 FROM seq_1_to_%1"},
        {"dynamic1m",
         {"id INT NOT NULL", "v VARCHAR(100)", "t TEXT", "n INT", "PRIMARY KEY (id)"},
         "",
         "INSERT INTO dynamic1m SELECT seq, CONCAT('value ', seq), IF(seq % 10 = 0, NULL, REPEAT('text\\n', seq % 20)), "
         "seq FROM seq_1_to_%1"},
    };
}

// CPU seconds this process (or its waited-for children) has used so far, user and system.
double CpuSeconds(int who = RUSAGE_SELF)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Seconds(const QElapsedTimer &t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// Runs the mariadb client with stdin from a file (or no input) and the given arguments.
bool RunClient(const TestServer &server, const QStringList &extra, const QString &inputFile, QString *error)
{
    QProcess p;
    QStringList args{"--protocol=TCP", "-h", server.host, "-P", QString::number(server.port), "-u", server.user};
    args << extra;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MYSQL_PWD", server.password);
    p.setProcessEnvironment(env);
    if (!inputFile.isEmpty())
        p.setStandardInputFile(inputFile);
    p.start(extra.value(0) == "--dump" ? "mariadb-dump" : "mariadb", extra.value(0) == "--dump" ? args.mid(0, 7) + extra.mid(1) : args);
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    return true;
}


// Every timed step starts with no dirty pages of an earlier one in the page cache: their
// write-back would otherwise be charged to whichever step it happened to run in.
void SettleDisk()
{
    ::sync();
}

// Seconds of a plain copy of src to dst with cat, the physical floor of a save: reading
// the file and writing as many bytes to the output disk.
double CopySeconds(const QString &src, const QString &dst)
{
    QFile::remove(dst);
    QProcess p;
    p.setStandardInputFile(src);
    p.setStandardOutputFile(dst);
    SettleDisk();
    QElapsedTimer t;
    t.start();
    p.start("cat", {});
    p.waitForFinished(-1);
    return Seconds(t);
}

// One script-mode save of the table of indexPath into the folder out (emptied first): its
// seconds.
double TimedScriptSave(const QString &indexPath, const QString &out, CTableSaveContext &context)
{
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    CErrorLog log;
    log.Open(out + "/ErrorLog.txt");
    g_nSaveMode = 1;
    g_strSaveFolder = out;
    g_bSaving = 1;
    g_bStopSaving = 0;
    g_fileLoadScript.Open(out + "/Load.sql", COneByteFile::Text);
    context.errorLog = &log;
    SettleDisk();
    QElapsedTimer timer;
    timer.start();
    SaveTableData(indexPath, 2, 0x20, 0, context);
    const double seconds = Seconds(timer);
    g_fileLoadScript.Close();
    context.errorLog = nullptr;
    return seconds;
}

// The server's SELECT ... INTO OUTFILE of table (in db) into path: its seconds, or a
// negative number with error set.
double TimedOutfile(const TestServer &server, const QString &db, const QString &table, const QString &path,
                    QString *error)
{
    QFile::remove(path);
    SettleDisk();
    QElapsedTimer timer;
    timer.start();
    if (!server.Exec(QString("SELECT * INTO OUTFILE '%1' FROM `%2`").arg(path, table), db, error))
        return -1;
    return Seconds(timer);
}

// A script-mode save of each table of the server's folder db against the copy floor and
// the server's export, best of alternating repeats.
int FloorBench(const TestServer &server, const QString &db, const QStringList &tables, int repeats)
{
    QTemporaryDir work(QDir::tempPath() + "/dravolin-save-bench-XXXXXX");
    QString error;
    for (const QString &table : tables) {
        const QString indexPath = server.dataDir + "/" + db + "/" + table + ".MYI";
        CTableDefinition definition;
        if (definition.LoadTableDefinition(indexPath) != 0) {
            std::fprintf(stderr, "%s: the definition does not load\n", qPrintable(table));
            return 1;
        }
        CTableSaveContext context;
        context.definition = &definition;
        const QString out = work.path() + "/script_" + table;
        double ours = 1e300, floor = 1e300, outfile = 1e300;
        long long savedBytes = 0;
        for (int r = 0; r < repeats; ++r) {
            ours = std::min(ours, TimedScriptSave(indexPath, out, context));
            savedBytes = 0;
            for (const QFileInfo &f : QDir(out).entryInfoList({table + "_Insert.isql*"}, QDir::Files))
                savedBytes += f.size();

            floor = std::min(floor, CopySeconds(server.dataDir + "/" + db + "/" + table + ".MYD", out + "/copy.MYD"));
            QFile::remove(out + "/copy.MYD");

            const QString outfilePath = out + "/" + table + ".outfile";
            const double seconds = TimedOutfile(server, db, table, outfilePath, &error);
            if (seconds < 0) {
                std::fprintf(stderr, "outfile: %s\n", qPrintable(error));
                return 1;
            }
            outfile = std::min(outfile, seconds);
            QFile::remove(outfilePath);
        }
        std::printf("script save %-12s %.1f MB of data lines: save %.3f s, copy of the .MYD %.3f s, SELECT INTO "
                    "OUTFILE %.3f s; save / copy %.2f (goal <= 2.00), OUTFILE / save %.2f\n",
                    qPrintable(table), savedBytes / 1e6, ours, floor, outfile, ours / floor, outfile / ours);
        std::fflush(stdout);
        g_nSaveMode = 0;
        g_bSaving = 0;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 3 && QString(argv[1]) == "floor") {
        if (!TestServer::Available()) {
            std::printf("save_bench: no test server (DRAVOLIN_TEST_PORT is not set); nothing measured\n");
            return 0;
        }
        QStringList tables;
        int repeats = 3;
        for (int i = 3; i < argc; ++i) {
            bool number = false;
            const int n = QString(argv[i]).toInt(&number);
            if (number)
                repeats = std::max(1, n);
            else
                tables << QString::fromLocal8Bit(argv[i]);
        }
        return FloorBench(TestServer::FromEnvironment(), QString::fromLocal8Bit(argv[2]), tables, repeats);
    }
    const long long rows = argc > 1 ? QString(argv[1]).toLongLong() : 1000000;
    // "script" or "server" as a second argument measures that mode only.
    const QString only = argc > 2 ? QString(argv[2]) : QString();
    const int repeats = std::max(1, argc > 3 ? QString(argv[3]).toInt() : 3);
    if (!TestServer::Available()) {
        std::printf("save_bench: no test server (DRAVOLIN_TEST_PORT is not set); nothing measured\n");
        return 0;
    }
    const TestServer server = TestServer::FromEnvironment();
    QString error;
    QTemporaryDir work(QDir::tempPath() + "/dravolin-save-bench-XXXXXX");
    if (!server.Exec(QString("DROP DATABASE IF EXISTS %1; CREATE DATABASE %1;").arg(kDb), QString(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    for (const BenchTable &t : Tables()) {
        if (!BuildClassicFrmFromColumns(server, kDb, t.name, t.columns, work.path() + "/" + t.name + ".frm", &error,
                                        t.options) ||
            !server.Exec(QString(t.fill).arg(rows), kDb, &error)) {
            std::fprintf(stderr, "%s: %s\n", t.name, qPrintable(error));
            return 1;
        }
    }
    server.Exec("FLUSH TABLES;", kDb);

    const QString connection = server.ConnectionString();
    bool allMet = true;
    // A fifth argument names the one table to measure (for profiling).
    const QString onlyTable = argc > 4 ? QString(argv[4]) : QString();
    for (const BenchTable &t : Tables()) {
        if (!onlyTable.isEmpty() && onlyTable != t.name)
            continue;
        const QString indexPath = server.dataDir + "/" + kDb + "/" + t.name + ".MYI";
        CTableDefinition definition;
        if (definition.LoadTableDefinition(work.path() + "/" + t.name + ".MYI") != 0) {
            std::fprintf(stderr, "%s: the definition does not load\n", t.name);
            return 1;
        }

        CTableSaveContext context;
        context.definition = &definition;
        QElapsedTimer timer;
        if (only != "server") {
            // Script mode, alternating with the server's export; the best time of each counts.
            double ours = 1e300, reference = 1e300;
            for (int r = 0; r < repeats; ++r) {
                ours = std::min(ours, TimedScriptSave(indexPath, work.path() + "/script_" + t.name, context));
                const double seconds =
                    TimedOutfile(server, kDb, t.name, work.path() + "/" + t.name + ".outfile", &error);
                if (seconds < 0) {
                    std::fprintf(stderr, "outfile: %s\n", qPrintable(error));
                    return 1;
                }
                reference = std::min(reference, seconds);
            }
            const double ratio = reference / ours;
            allMet = allMet && ratio >= 2.0;
            std::printf("script mode  %-10s rows %lld: save %.3f s, SELECT INTO OUTFILE %.3f s, ratio %.2f (goal 2.00)\n",
                        t.name, rows, ours, reference, ratio);
            std::fflush(stdout);
        }
        if (only == "script")
            continue;

        // Server mode, alternating with the client replaying one-row INSERT statements of
        // the same rows; the best time of each counts.
        const QString dump = work.path() + "/" + t.name + ".sql";
        if (!RunClient(server,
                       {"--dump", "--skip-extended-insert", "--no-create-info", "--skip-lock-tables",
                        "--skip-add-locks", "--skip-disable-keys", "--result-file=" + dump, kDb, t.name},
                       QString(), &error)) {
            std::fprintf(stderr, "dump: %s\n", qPrintable(error));
            return 1;
        }
        double oursServer = 1e300, replay = 1e300, oursServerCpu = 1e300, replayCpu = 1e300;
        for (int r = 0; r < repeats; ++r) {
            CErrorLog serverLog;
            serverLog.Open(work.path() + "/ServerErrorLog.txt");
            context.errorLog = &serverLog;
            server.Exec("DROP DATABASE IF EXISTS perf_bench_dst; CREATE DATABASE perf_bench_dst;");
            if (!g_connection.Open(connection, server.user, server.password)) {
                std::fprintf(stderr, "the ODBC connection does not open\n");
                return 1;
            }
            g_nSaveMode = 2;
            g_bSaving = 1;
            g_bStopSaving = 0;
            g_bUsingNewDatabase = 1;
            g_strNewDatabase = "perf_bench_dst";
            context.connection = &g_connection;
            const double cpuBefore = CpuSeconds();
            timer.start();
            SaveTableData(indexPath, 2, 0x20, 0, context);
            oursServer = std::min(oursServer, Seconds(timer));
            oursServerCpu = std::min(oursServerCpu, CpuSeconds() - cpuBefore);
            g_connection.Close();
            // A save that lost rows would measure nothing: the rows must all be there.
            const QStringList saved = server.Query(QString("SELECT COUNT(*) FROM perf_bench_dst.`%1`").arg(t.name));
            if (saved.value(0).toLongLong() != rows) {
                std::fprintf(stderr, "server mode %s: %s rows saved of %lld\n", t.name, qPrintable(saved.value(0)),
                             rows);
                serverLog.Close();
                QFile logFile(work.path() + "/ServerErrorLog.txt");
                if (logFile.open(QIODevice::ReadOnly)) {
                    const QByteArray units = logFile.read(4000);
                    std::fprintf(stderr, "%s\n",
                                 qPrintable(QString::fromUtf16(reinterpret_cast<const char16_t *>(units.constData()),
                                                               units.size() / 2)));
                }
                return 1;
            }

            server.Exec(QString("DROP DATABASE IF EXISTS perf_bench_rep; CREATE DATABASE perf_bench_rep; "
                                "CREATE TABLE perf_bench_rep.`%1` LIKE %2.`%1`;")
                            .arg(t.name, kDb));
            const double childCpuBefore = CpuSeconds(RUSAGE_CHILDREN);
            timer.start();
            if (!RunClient(server, {"perf_bench_rep"}, dump, &error)) {
                std::fprintf(stderr, "replay: %s\n", qPrintable(error));
                return 1;
            }
            replay = std::min(replay, Seconds(timer));
            replayCpu = std::min(replayCpu, CpuSeconds(RUSAGE_CHILDREN) - childCpuBefore);
        }
        const double serverRatio = replay / oursServer;
        allMet = allMet && serverRatio >= 1.0;
        std::printf("server mode  %-10s rows %lld: save %.3f s (%.3f s of it on this process's CPU), client replay "
                    "%.3f s (%.3f s CPU), ratio %.2f (goal 1.00)\n",
                    t.name, rows, oursServer, oursServerCpu, replay, replayCpu, serverRatio);
        std::fflush(stdout);
        g_nSaveMode = 0;
        g_bSaving = 0;
    }
    server.Exec("DROP DATABASE IF EXISTS perf_bench; DROP DATABASE IF EXISTS perf_bench_dst; "
                "DROP DATABASE IF EXISTS perf_bench_rep;");
    std::printf("save_bench: %s\n", allMet ? "every goal met" : "some goal not met");
    return 0;
}
