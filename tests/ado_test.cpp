// The connection and recordset wrappers against the real MariaDB server: connecting, the
// error texts and boxes, running statements by mode, reading fields, bytes passing through
// unchanged, and a server connection that dies under a running wrapper.
#include "platform/bytes_text.h"
#include "platform/message_box.h"
#include "platform/status_line.h"
#include "saving/ado_connection.h"
#include "saving/ado_recordset.h"
#include "saving/odbc_connection.h"
#include "saving/odbc_connection_string.h"
#include "saving/odbc_text.h"
#include "saving/sql_quoting.h"
#include "support/server_databases_fixture.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QCryptographicHash>
#include <QStringList>
#include <gtest/gtest.h>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

QString ConnectionString(const TestServer &server)
{
    return QStringLiteral("Driver={MySQL ODBC 5.1 Driver};Server=") + server.host + QStringLiteral(";Port=") +
           QString::number(server.port) + QStringLiteral(";Database=test");
}

// A database of this test only (tests of one program may run in parallel processes).
class AdoServerTest : public CServerDatabasesTest
{
protected:
    void PrepareServer() override
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Names are at most 64 characters: a short form of the test's name.
        const QByteArray hash = QCryptographicHash::hash(QByteArray(info->name()), QCryptographicHash::Sha1).toHex();
        m_db = QStringLiteral("odbc_%1_%2").arg(QString::fromLatin1(hash.left(10))).arg(getpid());
        DropAfterCase(m_db);
        ASSERT_TRUE(RecreateDatabase(server, m_db));
    }

    // Opens the connection as the program does; fails the test on a box.
    void OpenConnection(CADOConnection &connection)
    {
        CScriptedMessageBoxes boxes;
        ASSERT_EQ(connection.Open(ConnectionString(server), server.user, server.password), TRUE)
            << boxes.texts().join(u'\n').toStdString();
        ASSERT_TRUE(boxes.texts().isEmpty());
    }

    QString One(const QString &sql)
    {
        const QStringList rows = server.Query(sql, m_db);
        return rows.isEmpty() ? QStringLiteral("<no row>") : rows.first();
    }

    QString m_db;
};

TEST_F(AdoServerTest, OpensWithTheProgramsConnectionStringAndReportsProgressOnTheStatusLine)
{
    REQUIRE_SERVER();
    QStringList statusTexts;
    SetStatusLineSink([&](const QString &text) { statusTexts << text; });
    CADOConnection connection;
    EXPECT_EQ(connection.IsOpen(), FALSE);
    OpenConnection(connection);
    QCoreApplication::processEvents();
    SetStatusLineSink({});
    EXPECT_EQ(connection.IsOpen(), TRUE);
    EXPECT_EQ(statusTexts,
              QStringList({QStringLiteral("Please wait while connecting to MySQL Server..."), QStringLiteral("Ready")}));
    EXPECT_EQ(LastStatusLineText(), QStringLiteral("Ready"));

    // The connection works whether or not the server has the database the string names.
    CADORecordset rs(&connection);
    ASSERT_EQ(rs.Open(QStringLiteral("select 42 as answer"), 1), TRUE) << rs.m_strLastError.toStdString();
    QString value;
    EXPECT_EQ(rs.GetFieldValue(QStringLiteral("answer"), value), TRUE);
    EXPECT_EQ(value, QStringLiteral("42"));

    connection.Close();
    EXPECT_EQ(connection.IsOpen(), FALSE);
    EXPECT_EQ(rs.Open(QStringLiteral("select 1"), 1), FALSE);
    EXPECT_FALSE(rs.m_strLastError.isEmpty());

    // An empty connection string opens the previous one again.
    CScriptedMessageBoxes boxes;
    ASSERT_EQ(connection.Open(QString(), server.user, server.password), TRUE) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(connection.m_strConnection, ConnectionString(server));
    EXPECT_EQ(rs.Open(QStringLiteral("select 1"), 1), TRUE) << rs.m_strLastError.toStdString();
}

// MariaDB Connector/ODBC's prefixes, with and without the server's version, wherever they
// stand; brackets that are not such a prefix stay.
TEST(DriverPrefixes, AreRemovedLeavingTheServersText)
{
    const struct
    {
        const char *message;
        const char *shown;
    } cases[] = {
        {"[ma-3.1.15][10.11.19-MariaDB-0+deb12u1]Table 't' already exists", "Table 't' already exists"},
        {"[ma-3.1.15]Can't connect to server on '127.0.0.1' (111)", "Can't connect to server on '127.0.0.1' (111)"},
        {"[ma-3.2.1][11.4.2-MariaDB]a [ma-3.2.1][11.4.2-MariaDB]b", "a b"},
        {"[MySQL][ODBC 5.1 Driver][ma-3.1.15][10.11.19-MariaDB]x", "x"},
        {"Unknown column '[ma-x]' in [t]", "Unknown column '[ma-x]' in [t]"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WithoutDriverPrefixes(QString::fromUtf8(c.message), QStringLiteral("[MySQL][ODBC 5.1 Driver]")),
                  QString::fromUtf8(c.shown))
            << c.message;
}

TEST_F(AdoServerTest, WrongPasswordShowsTheDriversMessageInAnErrorBox)
{
    REQUIRE_SERVER();
    CScriptedMessageBoxes boxes;
    CADOConnection connection;
    EXPECT_EQ(connection.Open(ConnectionString(server), server.user, server.password + QStringLiteral("-wrong")),
              FALSE);
    EXPECT_EQ(connection.IsOpen(), FALSE);
    const auto shown = boxes.boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, MsgIcon::Error);
    EXPECT_EQ(shown[0].buttons, MsgButtons::Ok);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Access denied for user"))) << shown[0].text.toStdString();
    EXPECT_FALSE(shown[0].text.contains(QStringLiteral("[MySQL][ODBC 5.1 Driver]")));
    EXPECT_EQ(connection.m_strLastError, shown[0].text);
    EXPECT_EQ(LastStatusLineText(), QStringLiteral("Ready"));
    // The password is not part of what is kept or shown.
    EXPECT_FALSE(connection.m_strConnection.contains(server.password));
    EXPECT_FALSE(shown[0].text.contains(server.password + QStringLiteral("-wrong")));
}

TEST_F(AdoServerTest, UnreachableServerFailsWithABox)
{
    REQUIRE_SERVER();
    CScriptedMessageBoxes boxes;
    CADOConnection connection;
    // A port nothing listens on (the server's own port moved far away).
    const QString connectionString = QStringLiteral("Driver={MySQL ODBC 5.1 Driver};Server=127.0.0.1;Port=1;Database=test");
    EXPECT_EQ(connection.Open(connectionString, server.user, server.password), FALSE);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_FALSE(boxes.texts()[0].isEmpty());

    // An unknown driver name: the driver manager's message.
    boxes.clear();
    EXPECT_EQ(connection.Open(QStringLiteral("Driver={No Such Driver 0.0};Server=127.0.0.1"), QString(), QString()), FALSE);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_FALSE(boxes.texts()[0].isEmpty());
}

TEST_F(AdoServerTest, DriverPrefixIsRemovedEverywhereAndPercentSignsStay)
{
    REQUIRE_SERVER();
    // The server repeats the user name in its refusal, so a user name made of the prefix
    // puts it into the driver's message twice.
    const QString prefix = QStringLiteral("[MySQL][ODBC 5.1 Driver]");
    const QString user = prefix + QStringLiteral("%d%s") + prefix;
    CScriptedMessageBoxes boxes;
    CADOConnection connection;
    EXPECT_EQ(connection.Open(ConnectionString(server), user, QStringLiteral("x")), FALSE);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("for user '%d%s'@"))) << boxes.texts()[0].toStdString();
    EXPECT_FALSE(boxes.texts()[0].contains(prefix));

    // The recordset removes its own, longer prefix, wherever the message has it.
    OpenConnection(connection);
    const QString rsPrefix = QStringLiteral("[MySQL][ODBC 5.1 Driver][mysqld-6.0.8-alpha-community]");
    CADORecordset rs(&connection);
    const QString signal = QStringLiteral("SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '%1100%%%1 %2'")
                               .arg(rsPrefix, QStringLiteral("[MySQL][ODBC 5.1 Driver][mysqld-5.0]"));
    EXPECT_EQ(rs.Open(signal, 1), FALSE);
    EXPECT_TRUE(rs.m_strLastError.endsWith(QStringLiteral("100%% [MySQL][ODBC 5.1 Driver][mysqld-5.0]")))
        << rs.m_strLastError.toStdString();
    EXPECT_FALSE(rs.m_strLastError.contains(rsPrefix));
}

TEST_F(AdoServerTest, RefusedStatementKeepsTheServersMessageAndShowsNothing)
{
    REQUIRE_SERVER();
    CADOConnection connection;
    OpenConnection(connection);
    CScriptedMessageBoxes boxes;
    CADORecordset rs(&connection);
    SetStatusLineText(QStringLiteral("before"));
    EXPECT_EQ(rs.Open(QStringLiteral("selec 1"), 1), FALSE);
    EXPECT_TRUE(rs.m_strLastError.contains(QStringLiteral("You have an error in your SQL syntax")))
        << rs.m_strLastError.toStdString();
    // The user reads the server's own text: MariaDB's driver puts "[ma-3.1.x][10.11.x-MariaDB]"
    // before it, which is removed too.
    EXPECT_TRUE(rs.m_strLastError.startsWith(QStringLiteral("You have an error"))) << rs.m_strLastError.toStdString();
    EXPECT_EQ(rs.IsOpen(), FALSE);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(LastStatusLineText(), QStringLiteral("before"));

    // A refusal by the server for a statement that parses.
    EXPECT_EQ(rs.Open(QStringLiteral("use `%1_missing`").arg(m_db), 1), FALSE);
    EXPECT_TRUE(rs.m_strLastError.contains(QStringLiteral("Unknown database '%1_missing'").arg(m_db)))
        << rs.m_strLastError.toStdString();

    // The wrapper runs the next statement normally after a refusal.
    EXPECT_EQ(rs.Open(QStringLiteral("use `%1`").arg(m_db), 1), TRUE) << rs.m_strLastError.toStdString();
    EXPECT_EQ(rs.Open(QStringLiteral("create table t (a int)"), 1), TRUE) << rs.m_strLastError.toStdString();
    EXPECT_EQ(rs.Open(QStringLiteral("create table t (a int)"), 1), FALSE);
    EXPECT_TRUE(rs.m_strLastError.contains(QStringLiteral("Table 't' already exists"))) << rs.m_strLastError.toStdString();
}

TEST_F(AdoServerTest, OneStatementAtATime)
{
    REQUIRE_SERVER();
    CADOConnection connection;
    OpenConnection(connection);
    CADORecordset rs(&connection);
    ASSERT_EQ(rs.Open(QStringLiteral("create table `%1`.t (a int)").arg(m_db), 1), TRUE);
    // A second statement behind the first is not run.
    EXPECT_EQ(rs.Open(QStringLiteral("insert into `%1`.t values (1); drop table `%1`.t").arg(m_db), 1), FALSE);
    EXPECT_EQ(One(QStringLiteral("select count(*) from t")), QStringLiteral("0"));
}

TEST_F(AdoServerTest, LeadingWhiteSpaceIsTrimmedAndAnEmptyStatementRunsThePreviousOneAgain)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(server.Exec(QStringLiteral("create table t (a int)"), m_db));
    CADOConnection connection;
    OpenConnection(connection);
    CADORecordset rs(&connection);
    const QString insert = QStringLiteral("insert into `%1`.t values (7)").arg(m_db);
    ASSERT_EQ(rs.Open(QStringLiteral(" \t\r\n\v\f") + insert, 1), TRUE) << rs.m_strLastError.toStdString();
    EXPECT_EQ(rs.m_strQuery, insert);
    ASSERT_EQ(rs.Open(QString(), 1), TRUE) << rs.m_strLastError.toStdString();
    EXPECT_EQ(rs.m_strQuery, insert);
    EXPECT_EQ(One(QStringLiteral("select count(*), sum(a) from t")), QStringLiteral("2\t14"));

    // A statement that reads rows keeps them readable after an empty re-run, too.
    ASSERT_EQ(rs.Open(QStringLiteral("\n  select a from `%1`.t").arg(m_db), 0), TRUE);
    ASSERT_EQ(rs.Open(QString(), 0), TRUE);
    rs.ReadColumn(QStringLiteral("a"));
    EXPECT_EQ(rs.m_arrColumnValues, QStringList({QStringLiteral("7"), QStringLiteral("7")}));
}

TEST_F(AdoServerTest, UnknownModeSendsNothing)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(server.Exec(QStringLiteral("create table t (a int)"), m_db));
    CADOConnection connection;
    OpenConnection(connection);
    CADORecordset rs(&connection);
    for (int mode : {5, -1, 4}) {
        EXPECT_EQ(rs.Open(QStringLiteral("insert into `%1`.t values (1)").arg(m_db), mode), FALSE) << mode;
    }
    EXPECT_EQ(One(QStringLiteral("select count(*) from t")), QStringLiteral("0"));
    EXPECT_EQ(rs.Open(QString(), 1), TRUE) << rs.m_strLastError.toStdString();
    EXPECT_EQ(One(QStringLiteral("select count(*) from t")), QStringLiteral("1"));
}

TEST_F(AdoServerTest, TableAndProcedureModes)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(server.Exec(QStringLiteral("create table `we``ird` (a int); insert into `we``ird` values (3), (4);"
                                             "create procedure p() select 'from p' as v;"),
                              m_db));
    CADOConnection connection;
    OpenConnection(connection);
    CADORecordset rs(&connection);
    ASSERT_EQ(rs.Open(QStringLiteral("use `%1`").arg(m_db), 1), TRUE);
    ASSERT_EQ(rs.Open(QStringLiteral("we`ird"), 2), TRUE) << rs.m_strLastError.toStdString();
    rs.ReadColumn(QStringLiteral("A"));
    EXPECT_EQ(rs.m_arrColumnValues, QStringList({QStringLiteral("3"), QStringLiteral("4")}));
    EXPECT_EQ(rs.Open(QStringLiteral("t; drop table x"), 2), FALSE);

    ASSERT_EQ(rs.Open(QStringLiteral("p"), 3), TRUE) << rs.m_strLastError.toStdString();
    QString value;
    EXPECT_EQ(rs.GetFieldValue(QStringLiteral("v"), value), TRUE) << rs.m_strLastError.toStdString();
    EXPECT_EQ(value, QStringLiteral("from p"));
    // The wrapper goes on with plain statements after a procedure call.
    ASSERT_EQ(rs.Open(QStringLiteral("select 5 as five"), 1), TRUE) << rs.m_strLastError.toStdString();
    EXPECT_EQ(rs.GetFieldValue(QStringLiteral("five"), value), TRUE);
    EXPECT_EQ(value, QStringLiteral("5"));
    EXPECT_EQ(rs.Open(QStringLiteral("no_such_procedure"), 3), FALSE);
    EXPECT_FALSE(rs.m_strLastError.isEmpty());
}

TEST_F(AdoServerTest, ReadColumnListsTheDatabases)
{
    REQUIRE_SERVER();
    CADOConnection connection;
    OpenConnection(connection);
    CADORecordset rs(&connection);
    // Other tests create and drop databases meanwhile: every database there before and after
    // is listed, and nothing that was there at neither time.
    const QStringList before = server.Query(QStringLiteral("show databases"));
    rs.Open(QStringLiteral("show databases;"), 1);
    rs.ReadColumn(QStringLiteral("Database"));
    const QStringList after = server.Query(QStringLiteral("show databases"));
    for (const QString &name : before) {
        if (after.contains(name)) {
            EXPECT_TRUE(rs.m_arrColumnValues.contains(name)) << name.toStdString();
        }
    }
    for (const QString &name : rs.m_arrColumnValues)
        EXPECT_TRUE(before.contains(name) || after.contains(name)) << name.toStdString();
    EXPECT_TRUE(rs.m_arrColumnValues.contains(m_db));
    EXPECT_TRUE(rs.m_arrColumnValues.contains(QStringLiteral("information_schema")));
    // The read ends past the last row, which leaves its message.
    EXPECT_FALSE(rs.m_strLastError.isEmpty());

    // Nothing left to read: an empty list.
    rs.ReadColumn(QStringLiteral("Database"));
    EXPECT_TRUE(rs.m_arrColumnValues.isEmpty());

    // A result without rows, and a statement without a result, give an empty list.
    ASSERT_EQ(rs.Open(QStringLiteral("show databases like 'odbc\\_no\\_such\\_%';"), 1), TRUE);
    rs.ReadColumn(QStringLiteral("Database (odbc\\_no\\_such\\_%)"));
    EXPECT_TRUE(rs.m_arrColumnValues.isEmpty());
    ASSERT_EQ(rs.Open(QStringLiteral("set @odbc_x = 1"), 1), TRUE);
    rs.ReadColumn(QStringLiteral("Database"));
    EXPECT_TRUE(rs.m_arrColumnValues.isEmpty());
    EXPECT_FALSE(rs.m_strLastError.isEmpty());
}

TEST_F(AdoServerTest, GetFieldValueReadsTheCurrentRow)
{
    REQUIRE_SERVER();
    CADOConnection connection;
    OpenConnection(connection);
    CADORecordset rs(&connection);
    ASSERT_EQ(rs.Open(QStringLiteral("SELECT * FROM information_schema.session_variables WHERE VARIABLE_NAME = "
                                     "'DATADIR';"),
                      1),
              TRUE)
        << rs.m_strLastError.toStdString();
    EXPECT_EQ(rs.IsOpen(), TRUE);
    QString value;
    ASSERT_EQ(rs.GetFieldValue(QStringLiteral("VARIABLE_VALUE"), value), TRUE) << rs.m_strLastError.toStdString();
    EXPECT_EQ(QDir::cleanPath(value), QDir::cleanPath(server.dataDir));
    EXPECT_EQ(rs.m_strFieldValue, value);
    // Field names are found whatever their case; reading again gives the same.
    QString again;
    EXPECT_EQ(rs.GetFieldValue(QStringLiteral("variable_value"), again), TRUE);
    EXPECT_EQ(again, value);

    // NULL and the empty text both read as empty.
    ASSERT_EQ(rs.Open(QStringLiteral("select NULL as n, '' as e"), 1), TRUE);
    value = QStringLiteral("old");
    EXPECT_EQ(rs.GetFieldValue(QStringLiteral("n"), value), TRUE);
    EXPECT_TRUE(value.isEmpty());
    value = QStringLiteral("old");
    EXPECT_EQ(rs.GetFieldValue(QStringLiteral("e"), value), TRUE);
    EXPECT_TRUE(value.isEmpty());

    // No such field, no row, no result: FALSE with a message.
    value = QStringLiteral("kept");
    EXPECT_EQ(rs.GetFieldValue(QStringLiteral("missing"), value), FALSE);
    EXPECT_FALSE(rs.m_strLastError.isEmpty());
    EXPECT_EQ(value, QStringLiteral("kept"));
    ASSERT_EQ(rs.Open(QStringLiteral("select 1 as a from dual where 1 = 0"), 1), TRUE);
    EXPECT_EQ(rs.GetFieldValue(QStringLiteral("a"), value), FALSE);
    ASSERT_EQ(rs.Open(QStringLiteral("set @odbc_x = 1"), 1), TRUE);
    EXPECT_EQ(rs.IsOpen(), FALSE);
    EXPECT_EQ(rs.GetFieldValue(QStringLiteral("a"), value), FALSE);
    rs.Close();
    EXPECT_EQ(rs.IsOpen(), FALSE);
}

// Every byte value, in a value of a few megabytes, with the escapes of the quoting rule:
// what the server stores and what the wrapper reads back are the bytes sent.
TEST_F(AdoServerTest, BytesTravelUnchangedBothWays)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(server.Exec(QStringLiteral("create table t (id int, l varchar(300) character set latin1, "
                                             "u varchar(300) character set utf8mb4, b longblob)"),
                              m_db));
    QString all;
    for (int i = 0; i < 256; ++i)
        all += QChar(i);
    QString big;
    for (int i = 0; i < 3 * 1024 * 1024; ++i)
        big += QChar((i * 7 + i / 256) & 0xFF);
    const auto escaped = [](const QString &value) {
        QString out;
        for (QChar c : value) {
            if (c == QChar(0))
                out += QStringLiteral("\\0");
            else if (c == u'\'' || c == u'\\')
                out += u'\\' + QString(c);
            else
                out += c;
        }
        return out;
    };
    const QString utf8Text = QString::fromLatin1(QStringLiteral("caf\u00e9 \u0436").toUtf8());

    CADOConnection connection;
    OpenConnection(connection);
    CADORecordset rs(&connection);
    // Values go with the _binary introducer, as the program sends them: the session reads
    // text as utf8mb4, and the introducer makes the server store the bytes as they are.
    ASSERT_EQ(rs.Open(QStringLiteral("insert into `%1`.t values (1, _binary'%2', _binary'%3', _binary'%4')")
                          .arg(m_db, escaped(all.mid(1)), escaped(utf8Text), escaped(big)),
                      1),
              TRUE)
        << rs.m_strLastError.toStdString();

    const QByteArray allBytes = StringToBytes(all.mid(1));
    EXPECT_EQ(One(QStringLiteral("select hex(l) from t")), QString::fromLatin1(allBytes.toHex().toUpper()));
    // The UTF-8 bytes land in the UTF-8 column as they are, not converted a second time.
    EXPECT_EQ(One(QStringLiteral("select hex(u), char_length(u) from t")),
              QStringLiteral("636166C3A920D0B6\t6"));
    const QByteArray bigBytes = StringToBytes(big);
    EXPECT_EQ(One(QStringLiteral("select length(b), md5(b) from t")),
              QStringLiteral("%1\t%2").arg(bigBytes.size()).arg(QString::fromLatin1(
                  QCryptographicHash::hash(bigBytes, QCryptographicHash::Md5).toHex())));

    // The latin1 column read as its bytes (as text the server would give its cp1252 reading
    // in utf8mb4).
    ASSERT_EQ(rs.Open(QStringLiteral("select cast(l as binary) as l, u, b, concat('a', char(0), 'b') as z from `%1`.t")
                          .arg(m_db),
                      1),
              TRUE)
        << rs.m_strLastError.toStdString();
    QString value;
    ASSERT_EQ(rs.GetFieldValue(QStringLiteral("l"), value), TRUE);
    EXPECT_EQ(value, all.mid(1));
    // Results come back in the session's utf8mb4: text columns read as their characters.
    ASSERT_EQ(rs.GetFieldValue(QStringLiteral("u"), value), TRUE);
    EXPECT_EQ(value, QStringLiteral("caf\u00e9 \u0436"));
    ASSERT_EQ(rs.GetFieldValue(QStringLiteral("b"), value), TRUE);
    EXPECT_TRUE(value == big) << "size " << value.size();
    ASSERT_EQ(rs.GetFieldValue(QStringLiteral("z"), value), TRUE);
    EXPECT_EQ(value, QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b"));
}

// A name typed by the user may hold characters beyond Latin-1; they reach the server as the
// UTF-8 it reads names in, and the listed name selects that database again.
TEST_F(AdoServerTest, NamesBeyondLatin1RoundTrip)
{
    REQUIRE_SERVER();
    // An accented letter of Latin-1 and letters beyond it.
    const QString name = m_db + QStringLiteral("_\u00e9_\u0431\u0430\u0437\u0430");
    CADOConnection connection;
    OpenConnection(connection);
    CADORecordset rs(&connection);
    ASSERT_EQ(rs.Open(QStringLiteral("create database ") + QuoteTypedIdentifier(name) + QStringLiteral(" ;"), 1), TRUE)
        << rs.m_strLastError.toStdString();
    EXPECT_EQ(server.Query(QStringLiteral("select hex(schema_name) from information_schema.schemata where "
                                            "schema_name = '%1'")
                                 .arg(name)),
              QStringList(QString::fromLatin1(name.toUtf8().toHex().toUpper())));
    rs.Open(QStringLiteral("show databases;"), 1);
    rs.ReadColumn(QStringLiteral("Database"));
    // The list shows the name as it was typed, and that name selects the database again.
    EXPECT_TRUE(rs.m_arrColumnValues.contains(name));
    EXPECT_EQ(rs.Open(QStringLiteral("use   ") + QuoteTypedIdentifier(name) + QStringLiteral(";"), 1), TRUE)
        << rs.m_strLastError.toStdString();
    EXPECT_EQ(rs.Open(QStringLiteral("drop database ") + QuoteTypedIdentifier(name), 1), TRUE)
        << rs.m_strLastError.toStdString();
}

TEST_F(AdoServerTest, KilledConnectionGivesFailuresNotACrash)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(server.Exec(QStringLiteral("create table t (a int)"), m_db));
    CADOConnection connection;
    OpenConnection(connection);
    CADORecordset rs(&connection);
    ASSERT_EQ(rs.Open(QStringLiteral("select connection_id() as id"), 1), TRUE);
    QString id;
    ASSERT_EQ(rs.GetFieldValue(QStringLiteral("id"), id), TRUE);
    ASSERT_TRUE(server.Exec(QStringLiteral("KILL %1").arg(id)));

    CScriptedMessageBoxes boxes;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rs.Open(QStringLiteral("insert into `%1`.t values (%2)").arg(m_db).arg(i), 1), FALSE) << i;
        EXPECT_FALSE(rs.m_strLastError.isEmpty()) << i;
    }
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(One(QStringLiteral("select count(*) from t")), QStringLiteral("0"));

    // Opening again (the next run) gives a working connection to the same wrapper objects.
    ASSERT_EQ(connection.Open(QString(), server.user, server.password), TRUE) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(rs.Open(QStringLiteral("insert into `%1`.t values (9)").arg(m_db), 1), TRUE) << rs.m_strLastError.toStdString();
    EXPECT_EQ(One(QStringLiteral("select count(*), sum(a) from t")), QStringLiteral("1\t9"));
}

// A second run opens the global connection again: the first server session ends, and the
// global stays open when the program ends (its destructor closes it at exit).
TEST_F(AdoServerTest, OpeningAgainReplacesTheSession)
{
    REQUIRE_SERVER();
    const auto sessionId = [](CADORecordset &rs) {
        QString id;
        if (rs.Open(QStringLiteral("select connection_id() as id"), 1))
            rs.GetFieldValue(QStringLiteral("id"), id);
        return id;
    };
    OpenConnection(g_connection);
    CADORecordset rs(&g_connection);
    const QString first = sessionId(rs);
    ASSERT_FALSE(first.isEmpty()) << rs.m_strLastError.toStdString();
    OpenConnection(g_connection);
    const QString second = sessionId(rs);
    ASSERT_FALSE(second.isEmpty()) << rs.m_strLastError.toStdString();
    EXPECT_NE(first, second);
    // The server ends the session on its own thread after the close reaches it, which a
    // loaded machine can delay by seconds: the bound only keeps a session never ended from
    // hanging the test.
    bool firstGone = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!firstGone && std::chrono::steady_clock::now() < deadline) {
        firstGone = server.Query(QStringLiteral("select id from information_schema.processlist where id = %1").arg(first))
                        .isEmpty();
        if (!firstGone)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(g_connection.IsOpen(), TRUE);
}

// The run's connection is opened on one thread and used by the saving thread's wrappers.
TEST_F(AdoServerTest, ConnectionOpenedHereServesAnotherThread)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(server.Exec(QStringLiteral("create table t (a int)"), m_db));
    CADOConnection connection;
    OpenConnection(connection);
    int failures = 0;
    std::thread worker([&] {
        CADORecordset rs(&connection);
        if (!rs.Open(QStringLiteral("use `%1`").arg(m_db), 1))
            ++failures;
        for (int i = 0; i < 200; ++i)
            if (!rs.Open(QStringLiteral("insert into t values (%1)").arg(i), 1))
                ++failures;
    });
    worker.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(One(QStringLiteral("select count(*), sum(a) from t")), QStringLiteral("200\t19900"));
}

TEST_F(AdoServerTest, CredentialsWithSeparatorsReachTheServer)
{
    REQUIRE_SERVER();
    const QString user = m_db + QStringLiteral("_u");
    const QString password = QStringLiteral("a;b}c{d=e'f\"g}}");
    auto quoted = [](QString s) { return s.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'")); };
    ASSERT_TRUE(server.Exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%'; CREATE USER '%1'@'%' IDENTIFIED BY '%2';")
                                  .arg(quoted(user), quoted(password))));
    CADOConnection connection;
    CScriptedMessageBoxes boxes;
    const BOOL opened = connection.Open(ConnectionString(server), user, password);
    server.Exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%';").arg(quoted(user)));
    ASSERT_EQ(opened, TRUE) << boxes.texts().join(u'\n').toStdString();
    CADORecordset rs(&connection);
    ASSERT_EQ(rs.Open(QStringLiteral("select current_user() as u"), 1), TRUE);
    QString value;
    rs.GetFieldValue(QStringLiteral("u"), value);
    EXPECT_EQ(value, user + QStringLiteral("@%"));
}

TEST(AdoRecordset, WithoutAConnectionNothingRuns)
{
    CADORecordset rs;
    EXPECT_EQ(rs.Open(QStringLiteral("  select 1"), 1), FALSE);
    EXPECT_FALSE(rs.m_strLastError.isEmpty());
    EXPECT_EQ(rs.m_strQuery, QStringLiteral("select 1"));
    EXPECT_EQ(rs.IsOpen(), FALSE);
    QString value;
    EXPECT_EQ(rs.GetFieldValue(QStringLiteral("a"), value), FALSE);
    rs.ReadColumn(QStringLiteral("a"));
    EXPECT_TRUE(rs.m_arrColumnValues.isEmpty());

    // A connection wrapper that never opened gives the driver manager's refusal.
    CADOConnection closed;
    CADORecordset onClosed(&closed);
    EXPECT_EQ(onClosed.Open(QStringLiteral("select 1"), 1), FALSE);
    EXPECT_FALSE(onClosed.m_strLastError.isEmpty());
}

TEST(OdbcConnectionString, AttributesAndBraces)
{
    struct Case
    {
        QString text;
        QStringList keys;
        QStringList values;
    };
    const Case cases[] = {
        {QStringLiteral("Driver={MySQL ODBC 5.1 Driver};Server=h;Port=3306;Database=test"),
         {QStringLiteral("Driver"), QStringLiteral("Server"), QStringLiteral("Port"), QStringLiteral("Database")},
         {QStringLiteral("MySQL ODBC 5.1 Driver"), QStringLiteral("h"), QStringLiteral("3306"), QStringLiteral("test")}},
        {QStringLiteral(" PWD = {a;b}}c} ; UID=x;"),
         {QStringLiteral("PWD"), QStringLiteral("UID")},
         {QStringLiteral("a;b}c"), QStringLiteral("x")}},
        {QStringLiteral(";;A=;B"), {QStringLiteral("A"), QStringLiteral("B")}, {QString(), QString()}},
        {QStringLiteral("A={unclosed;B=1"), {QStringLiteral("A")}, {QStringLiteral("unclosed;B=1")}},
    };
    for (const Case &c : cases) {
        QStringList keys, values;
        for (const ConnectionAttribute &a : ParseConnectionString(c.text)) {
            keys << a.key;
            values << a.value;
        }
        EXPECT_EQ(keys, c.keys) << c.text.toStdString();
        EXPECT_EQ(values, c.values) << c.text.toStdString();
    }
    const QString s = QStringLiteral("Driver={MySQL ODBC 5.1 Driver};Server=h;DB=x;Port=1;database={a;b}");
    EXPECT_TRUE(HasConnectionAttribute(s, {QStringLiteral("DATABASE")}));
    EXPECT_FALSE(HasConnectionAttribute(s, {QStringLiteral("CHARSET")}));
    EXPECT_EQ(RemoveConnectionAttributes(s, {QStringLiteral("DATABASE"), QStringLiteral("DB")}),
              QStringLiteral("Driver={MySQL ODBC 5.1 Driver};Server=h;Port=1"));

    std::string out;
    AppendBracedConnectionAttribute(out, "PWD", QStringLiteral("p}w;d\u00e9"));
    EXPECT_EQ(out, std::string(";PWD={p}}w;d\xc3\xa9}"));
}

TEST(OdbcText, StatementBytes)
{
    std::string out;
    StatementBytes(QString(QChar(0)) + QStringLiteral("a\u00ff\u0436\U0001F600"), out);
    EXPECT_EQ(out, std::string("\0a\xff\xd0\xb6\xf0\x9f\x98\x80", 9));
    StatementBytes(QString(QChar(0xD800)) + QStringLiteral("x"), out);
    EXPECT_EQ(out, std::string("?x"));
    EXPECT_EQ(MessageText("caf\xc3\xa9", 5), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(MessageText("caf\xe9", 4), QStringLiteral("caf\u00e9"));
}

} // namespace
