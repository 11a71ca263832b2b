// Loading a script save by the README's recipe against loading mariadb-dump output of the
// same table: a log table of many rows with five keys (the primary key and four others),
// made by the server, saved in script mode (create script, data files, Load.sql, key
// script), and loaded into a fresh database both ways, the whole load timed from the
// database's creation on.
// Usage: key_load_bench [rows [repeats]]
//   rows     default 300000
//   repeats  the two loads alternate this many times (default 3); the best of each counts
// Needs the test server's environment (scripts/test-server, or . /tmp/dravolin-dev.env).
// Prints the two times and their ratio (goal: the recipe takes no longer than the dump).
#include "platform/file_names.h"
#include "saving/error_log.h"
#include "saving/key_writer.h"
#include "saving/save_settings.h"
#include "saving/table_data_saver.h"
#include "support/test_env.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/run_state.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

const char *const kSource = "kbench_src";
const char *const kLoaded = "kbench_loaded";

// The README's recipe, in the save folder ("mariadb -u root -p" is the test server's client).
const char *const kRecipe = R"(
m() { mariadb --no-defaults --protocol=TCP -h "$HOST" -P "$PORT" -u "$USER" "$@"; }
m -e "DROP DATABASE IF EXISTS $DB; CREATE DATABASE $DB"
[ -e Database.sql ] && m "$DB" < Database.sql
for f in *_Create.csql; do m "$DB" < "$f"; done
m --local-infile=1 "$DB" < Load.sql
for f in *_PK.ksql; do
  [ -e "$f" ] && m --force "$DB" < "$f"
done
)";

// The dump loaded as its documentation says.
const char *const kDumpLoad = R"(
m() { mariadb --no-defaults --protocol=TCP -h "$HOST" -P "$PORT" -u "$USER" "$@"; }
m -e "DROP DATABASE IF EXISTS $DB; CREATE DATABASE $DB"
m "$DB" < dump.sql
)";

double Seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// Runs a shell script in folder with the server's connection in its environment: its
// seconds, or a negative number with the error output printed.
double TimedShell(const TestServer &server, const char *script, const QString &folder)
{
    QProcess p;
    QProcessEnvironment env = ClientShellEnvironment(server);
    env.insert("DB", kLoaded);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    ::sync();
    QElapsedTimer timer;
    timer.start();
    p.start("bash", {"-c", script});
    p.waitForFinished(-1);
    const double seconds = Seconds(timer);
    const QByteArray errors = p.readAllStandardError();
    if (p.exitCode() != 0 || !errors.isEmpty()) {
        std::fprintf(stderr, "%s\n", errors.constData());
        return -1;
    }
    return seconds;
}

// The table: a log of rows with a primary key and four keys.
bool MakeTable(const TestServer &server, long long rows, QString *error)
{
    return server.Exec(QString("DROP DATABASE IF EXISTS %1; CREATE DATABASE %1; USE %1;"
                               "CREATE TABLE logs (id INT UNSIGNED NOT NULL AUTO_INCREMENT, at DATETIME NOT NULL, "
                               "level TINYINT NOT NULL, host VARCHAR(40) NOT NULL, user_id INT NOT NULL, "
                               "msg VARCHAR(200) NOT NULL, PRIMARY KEY (id), KEY k_at (at), KEY k_level (level, at), "
                               "KEY k_host (host), KEY k_user (user_id)) ENGINE=MyISAM;"
                               "INSERT INTO logs (at, level, host, user_id, msg) SELECT "
                               "'2024-01-01' + INTERVAL seq SECOND, seq % 7, CONCAT('host-', seq % 97, '.example'), "
                               "(seq * 7919) % 50000, CONCAT('request ', seq, ' served in ', seq % 1000, ' ms') "
                               "FROM seq_1_to_%2;"
                               "FLUSH TABLES;")
                           .arg(kSource)
                           .arg(rows),
                       QString(), error);
}

// The script save of the table into folder, as the saving thread does with its key leaf ticked.
bool ScriptSave(const TestServer &server, const QString &folder)
{
    const QString source = server.dataDir + "/" + kSource;
    CErrorLog log;
    log.Open(folder + "/ErrorLog.txt");
    g_nSaveMode = 1;
    g_strSaveFolder = folder;
    g_bSaving = 1;
    g_bStopSaving = 0;
    OpenLoadScript(folder);
    CTableDefinition definition;
    if (definition.LoadTableDefinition(source + "/logs.MYI") != 0)
        return false;
    CTableSaveContext context;
    context.definition = &definition;
    context.errorLog = &log;
    SaveTableData(source + "/logs.MYI", 2, 0x20, 0, context);
    const BOOL keys = SaveTableKeys(source, "logs_PK(1)", &definition, nullptr, &log);
    CloseLoadScript();
    g_bSaving = 0;
    g_nSaveMode = 0;
    return keys == TRUE;
}

bool Dump(const TestServer &server, const QString &path, QString *error)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MYSQL_PWD", server.password);
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(path);
    p.start("mariadb-dump", {"--no-defaults", "--protocol=TCP", "-h", server.host, "-P", QString::number(server.port),
                             "-u", server.user, kSource, "logs"});
    p.waitForFinished(-1);
    *error = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode() == 0;
}

// The loaded table holds the original's rows.
QString Checksum(const TestServer &server, const QString &db)
{
    return server.Query("CHECKSUM TABLE logs", db).value(0).section('\t', 1);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long long rows = argc > 1 ? QString(argv[1]).toLongLong() : 300000;
    const int repeats = std::max(1, argc > 2 ? QString(argv[2]).toInt() : 3);
    if (!TestServer::Available()) {
        std::printf("key_load_bench: no test server (DRAVOLIN_TEST_PORT is not set); nothing measured\n");
        return 0;
    }
    const TestServer server = TestServer::FromEnvironment();
    QString error;
    if (!MakeTable(server, rows, &error)) {
        std::fprintf(stderr, "making the table: %s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir work(QDir::tempPath() + "/dravolin-key-load-bench-XXXXXX");
    const QString saved = work.path() + "/saved";
    const QString dumped = work.path() + "/dumped";
    QDir().mkpath(saved);
    QDir().mkpath(dumped);
    if (!ScriptSave(server, saved)) {
        std::fprintf(stderr, "the script save failed\n");
        return 1;
    }
    if (!Dump(server, dumped + "/dump.sql", &error)) {
        std::fprintf(stderr, "mariadb-dump: %s\n", qPrintable(error));
        return 1;
    }
    const QString original = Checksum(server, kSource);
    double recipe = 1e300, dump = 1e300;
    for (int r = 0; r < repeats; ++r) {
        // Which side goes first alternates.
        for (int side = 0; side < 2; ++side) {
            const bool ours = (side + r) % 2 == 0;
            const double seconds = TimedShell(server, ours ? kRecipe : kDumpLoad, ours ? saved : dumped);
            if (seconds < 0)
                return 1;
            if (Checksum(server, kLoaded) != original) {
                std::fprintf(stderr, "%s: the loaded rows differ from the original's\n", ours ? "recipe" : "dump");
                return 1;
            }
            (ours ? recipe : dump) = std::min(ours ? recipe : dump, seconds);
        }
    }
    std::printf("key load %lld rows, five keys: README recipe %.2f s, mariadb-dump %.2f s; recipe / dump %.2f "
                "(goal <= 1.00)\n",
                rows, recipe, dump, recipe / dump);
    server.Exec(QString("DROP DATABASE IF EXISTS %1; DROP DATABASE IF EXISTS %2;").arg(kSource, kLoaded));
    return 0;
}
