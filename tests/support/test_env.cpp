/*
 * Provides the test environment from environment variables, plus a driver for the mariadb client.
 * Query, Exec, ExecScript and QueryRaw all go through RunClient. RunClient starts one client
 * process per call in batch mode, writes the SQL to its standard input, and reports failure as an
 * empty result plus the client's error text. Exec and ExecScript count success as that error text
 * being empty. FixturesDir and ScopedTempDir find and make folders.
 */
#include "support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

QString FixturesDir()
{
    QString dir = qEnvironmentVariable("DRAVOLIN_FIXTURES");
    if (dir.isEmpty())
        dir = QStringLiteral(DRAVOLIN_DEFAULT_FIXTURES);
    QFileInfo info(dir + QStringLiteral("/MANIFEST.tsv"));
    // MANIFEST.tsv marks a usable fixtures folder; without it the empty result makes
    // REQUIRE_FIXTURES skip. The canonical path resolves a relative default to an absolute one.
    return info.exists() ? QFileInfo(dir).canonicalFilePath() : QString();
}

QString TestServer::ConnectionString() const
{
    return QString("Driver={MySQL ODBC 5.1 Driver};Server=%1;Port=%2").arg(host).arg(port);
}

bool TestServer::Available()
{
    // Only the port decides availability: host and user have defaults in FromEnvironment, and the
    // port has none.
    return !qEnvironmentVariable("DRAVOLIN_TEST_PORT").isEmpty();
}

bool TestServer::Required()
{
    return qEnvironmentVariable("DRAVOLIN_REQUIRE_SERVER") == QLatin1String("1");
}

TestServer TestServer::FromEnvironment()
{
    TestServer s;
    s.host = qEnvironmentVariable("DRAVOLIN_TEST_HOST", QStringLiteral("127.0.0.1"));
    // An unset or non-numeric port gives toInt's 0.
    s.port = qEnvironmentVariable("DRAVOLIN_TEST_PORT").toInt();
    s.user = qEnvironmentVariable("DRAVOLIN_TEST_USER", QStringLiteral("root"));
    s.password = qEnvironmentVariable("DRAVOLIN_TEST_PASSWORD");
    s.socket = qEnvironmentVariable("DRAVOLIN_TEST_SOCKET");
    s.dataDir = qEnvironmentVariable("DRAVOLIN_TEST_DATADIR");
    return s;
}

QString ClientSessionZone()
{
    // The program reads and writes TIMESTAMP values as UTC texts; a session in the server's
    // own zone (the machine's, unless the server was told otherwise) would show and store
    // them shifted, so the server's answers would match the program's only on a UTC machine.
    return QStringLiteral("--init-command=SET time_zone='+00:00'");
}

QProcessEnvironment ClientShellEnvironment(const TestServer &server)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), server.password);
    env.insert(QStringLiteral("HOST"), server.host);
    env.insert(QStringLiteral("PORT"), QString::number(server.port));
    env.insert(QStringLiteral("USER"), server.user);
    return env;
}

QByteArray TestServer::QueryRaw(const QString &sql, const QString &database, QString *error) const
{
    return RunClient(sql.toUtf8(), database, error);
}

QByteArray TestServer::RunClient(const QByteArray &input, const QString &database, QString *error) const
{
    QProcess p;
    // The binary character set passes the stored bytes through unconverted both ways.
    QStringList args{QStringLiteral("--default-character-set=binary"), QStringLiteral("--protocol=TCP"), QStringLiteral("-h"), host, QStringLiteral("-P"),
                     QString::number(port), QStringLiteral("-u"), user, QStringLiteral("-B"), QStringLiteral("-N"),
                     QStringLiteral("--local-infile=1"), ClientSessionZone()};
    // An empty database name leaves out -D, so the statements must name their database or need
    // none.
    if (!database.isEmpty())
        args << QStringLiteral("-D") << database;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), password); // keeps the password off the command line
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("mariadb"), args);
    if (!p.waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("cannot start the mariadb client");
        return QByteArray();
    }
    p.write(input);
    // Closing the write channel gives the client end of input, so it exits after the last
    // statement instead of waiting until the timeout.
    p.closeWriteChannel();
    p.waitForFinished(600000);
    const QByteArray out = p.readAllStandardOutput();
    const QByteArray stderrText = p.readAllStandardError();
    // A statement refused inside a "source"d file ends the client with success: only its
    // message on standard error tells.
    const bool refused = stderrText.startsWith("ERROR ") || stderrText.contains("\nERROR ");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || refused) {
        if (error)
            *error = QString::fromUtf8(stderrText).trimmed();
        return QByteArray();
    }
    // On success, an error string passed in from an earlier call is cleared, so callers can test
    // it for emptiness.
    if (error)
        error->clear();
    return out;
}

QStringList TestServer::Query(const QString &sql, const QString &database, QString *error) const
{
    const QByteArray raw = QueryRaw(sql, database, error);
    // Latin-1 maps each byte to one character, so the cells' binary bytes survive inside the
    // QString. The client's final newline leaves an empty last element, which is removed; empty
    // output therefore gives an empty list.
    QStringList rows = QString::fromLatin1(raw).split(QLatin1Char('\n'));
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

bool TestServer::Exec(const QString &sql, const QString &database, QString *error) const
{
    QString err;
    // The output is ignored; only the error text decides the result.
    QueryRaw(sql, database, &err);
    if (error)
        *error = err;
    return err.isEmpty();
}

bool TestServer::ExecScript(const QByteArray &script, const QString &database, QString *error) const
{
    QString err;
    RunClient(script, database, &err);
    if (error)
        *error = err;
    return err.isEmpty();
}

bool RecreateDatabase(const TestServer &server, const QString &db)
{
    QString error;
    // Both statements go in one client call, and a refusal of either one yields the failure with
    // the server's message.
    if (!server.Exec(QString("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1`;").arg(db), QString(), &error)) {
        ADD_FAILURE() << db.toStdString() << ": " << error.toStdString();
        return false;
    }
    return true;
}

ScopedTempDir::ScopedTempDir()
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/dravolin-test-XXXXXX"));
    // Auto-remove is turned off so that the folder outlives the local QTemporaryDir; this class's
    // destructor removes it instead.
    dir.setAutoRemove(false);
    m_path = dir.path();
}

ScopedTempDir::~ScopedTempDir()
{
    // QTemporaryDir gives an empty path when it could not create the folder, and in that case
    // nothing is removed.
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
}
