#pragma once
// Where tests find their inputs: the real fixtures beside the project, and the throwaway
// MariaDB server that scripts/test starts.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// ../shared/fixtures/real (or DRAVOLIN_FIXTURES); empty when absent.
QString FixturesDir();

// Skips the test with a message when the shared fixtures are absent (a user's clone).
#define REQUIRE_FIXTURES()                                                                              \
    do {                                                                                                \
        if (FixturesDir().isEmpty())                                                                    \
            GTEST_SKIP() << "../shared/fixtures/real is absent; tests of the real files are skipped";   \
    } while (0)

struct TestServer
{
    QString host;     // 127.0.0.1
    int port = 0;
    QString user;     // root
    QString password;
    QString socket;
    QString dataDir;  // the server's data folder: a database folder is dataDir/<name>

    // True when scripts/test started a server (DRAVOLIN_TEST_PORT is set).
    static bool Available();
    static TestServer FromEnvironment();
    // Under scripts/test (DRAVOLIN_REQUIRE_SERVER=1) a missing server is a failure.
    static bool Required();

    // The ODBC connection string of the saver's server mode for this server.
    QString ConnectionString() const;

    // Runs SQL through the mariadb client in batch mode. Returns the rows, one line each,
    // cells separated by tabs (the client's -B -N escaping: \0 \t \n \\ and NULL).
    // On failure *error gets the client's message and the result is empty.
    QStringList Query(const QString &sql, const QString &database = QString(), QString *error = nullptr) const;
    // Runs statements; false with *error on failure.
    bool Exec(const QString &sql, const QString &database = QString(), QString *error = nullptr) const;
    // Runs a script's bytes as they are (a saved script need not be UTF-8), the way a user
    // feeds it to the client: the first refused statement ends it with false.
    bool ExecScript(const QByteArray &script, const QString &database = QString(), QString *error = nullptr) const;
    // The raw bytes of a query's output (for byte-exact comparisons).
    QByteArray QueryRaw(const QString &sql, const QString &database = QString(), QString *error = nullptr) const;

private:
    QByteArray RunClient(const QByteArray &input, const QString &database, QString *error) const;
};

// The mariadb client's option that starts each session in UTC, as the program's own are.
QString ClientSessionZone();

// The environment of a shell script that runs the mariadb client against server the way a
// user types it: MYSQL_PWD holds the password, HOST, PORT and USER the rest.
QProcessEnvironment ClientShellEnvironment(const TestServer &server);

// Drops db and creates it empty; false, with a test failure that carries the server's
// message, when the server refuses.
bool RecreateDatabase(const TestServer &server, const QString &db);

// Fails (under scripts/test) or skips when no test server is running.
#define REQUIRE_SERVER()                                                                                \
    do {                                                                                                \
        if (!TestServer::Available()) {                                                                 \
            if (TestServer::Required())                                                                 \
                FAIL() << "the test server is required but DRAVOLIN_TEST_PORT is not set";              \
            GTEST_SKIP() << "no test server; run scripts/test";                                         \
        }                                                                                               \
    } while (0)

// A fresh temporary folder removed at the end of the test.
class ScopedTempDir
{
public:
    ScopedTempDir();
    ~ScopedTempDir();
    const QString &path() const { return m_path; }

private:
    QString m_path;
};
