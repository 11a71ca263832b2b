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
//   repeats  each measurement alternates with its reference this many times (default 3), so
//            a busy machine weighs on neither alone; in script mode the best time of each side
//            counts, in server mode the median (the best is printed beside it), and which side
//            goes first alternates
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
#include "tablefiles/definition/table_definition.h"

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

// CPU seconds this process (or its waited-for children, or the calling thread) has used so
// far, user and system.
double CpuSeconds(int who = RUSAGE_SELF)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds, user and system, of another process of this machine (the test server), from
// /proc; 0 when it cannot be read.
double ProcessCpuSeconds(long long pid)
{
    if (pid <= 0)
        return 0;
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks;
}

// The test server's process id, read from its pid file; 0 when it is not on this machine.
long long ServerPid(const TestServer &server)
{
    QString path = server.Query("SELECT @@pid_file").value(0);
    if (QFileInfo(path).isRelative())
        path = server.dataDir + "/" + path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const long long pid = file.readAll().trimmed().toLongLong();
    return QFile::exists(QString("/proc/%1/stat").arg(pid)) ? pid : 0;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Best(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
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
        // the same rows. Which side goes first alternates too, so neither always meets the
        // server just after the other's writes. The medians count; the best of each side is
        // printed beside them.
        const QString dump = work.path() + "/" + t.name + ".sql";
        if (!RunClient(server,
                       {"--dump", "--skip-extended-insert", "--no-create-info", "--skip-lock-tables",
                        "--skip-add-locks", "--skip-disable-keys", "--result-file=" + dump, kDb, t.name},
                       QString(), &error)) {
            std::fprintf(stderr, "dump: %s\n", qPrintable(error));
            return 1;
        }
        const long long serverPid = ServerPid(server);
        std::vector<double> oursWall, oursCpu, oursThreadCpu, oursServerCpu, replayWall, replayCpu, replayServerCpu;
        auto saveOnce = [&]() -> bool {
            CErrorLog serverLog;
            serverLog.Open(work.path() + "/ServerErrorLog.txt");
            context.errorLog = &serverLog;
            server.Exec("DROP DATABASE IF EXISTS perf_bench_dst; CREATE DATABASE perf_bench_dst;");
            if (!g_connection.Open(connection, server.user, server.password)) {
                std::fprintf(stderr, "the ODBC connection does not open\n");
                return false;
            }
            g_nSaveMode = 2;
            g_bSaving = 1;
            g_bStopSaving = 0;
            g_bUsingNewDatabase = 1;
            g_strNewDatabase = "perf_bench_dst";
            context.connection = &g_connection;
            const double serverBefore = ProcessCpuSeconds(serverPid);
            const double cpuBefore = CpuSeconds();
            const double threadCpuBefore = CpuSeconds(RUSAGE_THREAD);
            timer.start();
            SaveTableData(indexPath, 2, 0x20, 0, context);
            oursWall.push_back(Seconds(timer));
            oursCpu.push_back(CpuSeconds() - cpuBefore);
            oursThreadCpu.push_back(CpuSeconds(RUSAGE_THREAD) - threadCpuBefore);
            oursServerCpu.push_back(ProcessCpuSeconds(serverPid) - serverBefore);
            g_connection.Close();
            context.errorLog = nullptr;
            // A save that lost rows would measure nothing: the rows must all be there.
            const QStringList saved = server.Query(QString("SELECT COUNT(*) FROM perf_bench_dst.`%1`").arg(t.name));
            if (saved.value(0).toLongLong() == rows)
                return true;
            std::fprintf(stderr, "server mode %s: %s rows saved of %lld\n", t.name, qPrintable(saved.value(0)), rows);
            serverLog.Close();
            QFile logFile(work.path() + "/ServerErrorLog.txt");
            if (logFile.open(QIODevice::ReadOnly)) {
                const QByteArray units = logFile.read(4000);
                std::fprintf(stderr, "%s\n",
                             qPrintable(QString::fromUtf16(reinterpret_cast<const char16_t *>(units.constData()),
                                                           units.size() / 2)));
            }
            return false;
        };
        auto replayOnce = [&]() -> bool {
            server.Exec(QString("DROP DATABASE IF EXISTS perf_bench_rep; CREATE DATABASE perf_bench_rep; "
                                "CREATE TABLE perf_bench_rep.`%1` LIKE %2.`%1`;")
                            .arg(t.name, kDb));
            const double serverBefore = ProcessCpuSeconds(serverPid);
            const double childCpuBefore = CpuSeconds(RUSAGE_CHILDREN);
            timer.start();
            if (!RunClient(server, {"perf_bench_rep"}, dump, &error)) {
                std::fprintf(stderr, "replay: %s\n", qPrintable(error));
                return false;
            }
            replayWall.push_back(Seconds(timer));
            replayCpu.push_back(CpuSeconds(RUSAGE_CHILDREN) - childCpuBefore);
            replayServerCpu.push_back(ProcessCpuSeconds(serverPid) - serverBefore);
            return true;
        };
        for (int r = 0; r < repeats; ++r) {
            const bool oursFirst = r % 2 == 0;
            if (!(oursFirst ? saveOnce() : replayOnce()) || !(oursFirst ? replayOnce() : saveOnce()))
                return 1;
        }
        const double serverRatio = Median(replayWall) / Median(oursWall);
        allMet = allMet && serverRatio >= 1.0;
        const double perRow = 1e6 / static_cast<double>(std::max(1LL, rows));
        std::printf("server mode  %-10s rows %lld, median of %d alternating runs: save %.3f s, client replay %.3f s, "
                    "ratio %.2f (goal 1.00); best %.3f s and %.3f s, ratio %.2f\n",
                    t.name, rows, repeats, Median(oursWall), Median(replayWall), serverRatio, Best(oursWall),
                    Best(replayWall), Best(replayWall) / Best(oursWall));
        std::printf("             CPU per row (medians): this process %.1f us (%.1f us on the thread that sends), the "
                    "client %.1f us; the server %s\n",
                    Median(oursCpu) * perRow, Median(oursThreadCpu) * perRow, Median(replayCpu) * perRow,
                    serverPid > 0 ? qPrintable(QString("%1 us for the save, %2 us for the replay")
                                                   .arg(Median(oursServerCpu) * perRow, 0, 'f', 1)
                                                   .arg(Median(replayServerCpu) * perRow, 0, 'f', 1))
                                  : "not measured (its process is not readable here)");
        std::fflush(stdout);
        g_nSaveMode = 0;
        g_bSaving = 0;
    }
    server.Exec("DROP DATABASE IF EXISTS perf_bench; DROP DATABASE IF EXISTS perf_bench_dst; "
                "DROP DATABASE IF EXISTS perf_bench_rep;");
    std::printf("save_bench: %s\n", allMet ? "every goal met" : "some goal not met");
    return 0;
}
