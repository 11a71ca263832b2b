// Server mode when the server drops the connection: a row too long for the server's
// max_allowed_packet is refused before it is sent, and a connection the server killed is
// made again, so the rows after either are saved; a server that cannot be reached again
// leaves every later table reported as not saved. The real server is the oracle.
#include "platform/message_box.h"
#include "platform/system_paths.h"
#include "saving/ado_connection.h"
#include "saving/ado_recordset.h"
#include "saving/save_settings.h"
#include "saving/saving_progress_dlg.h"
#include "support/frm_builder.h"
#include "support/qstring_printer.h"
#include "support/save_runner.h"
#include "support/server_databases_fixture.h"
#include "support/test_env.h"
#include "tablefiles/definition/table_definition.h"

#include <QStringList>

namespace {

const QString kSrc = QStringLiteral("lost_conn_src");
const QString kDst = QStringLiteral("lost_conn_dst");

// Ten rows; rows 4 and 7 hold 2 MB values, longer than a 1 MiB max_allowed_packet takes.
class LostConnection : public CServerDatabasesTest
{
public:
    LostConnection() : CServerDatabasesTest({kDst}) {}
    static void SetUpTestSuite()
    {
        if (!TestServer::Available())
            return;
        s_frmDir = new ScopedTempDir;
        const TestServer server = TestServer::FromEnvironment();
        QString error;
        s_ready = server.Exec(QString("DROP DATABASE IF EXISTS %1; CREATE DATABASE %1;").arg(kSrc), QString(), &error);
        for (const QString &name : {QStringLiteral("wide"), QStringLiteral("narrow")})
            s_ready = s_ready && BuildClassicFrmFromColumns(server, kSrc, name,
                                                            {"id INT NOT NULL", "b LONGBLOB", "PRIMARY KEY (id)"},
                                                            s_frmDir->path() + "/" + name + ".frm", &error);
        s_ready = s_ready &&
                  server.Exec("INSERT INTO wide SELECT seq, IF(seq IN (4, 7), REPEAT('x', 2000000), CONCAT('v', seq)) "
                              "FROM seq_1_to_10; INSERT INTO narrow SELECT seq, CONCAT('n', seq) FROM seq_1_to_5; "
                              "FLUSH TABLES;",
                              kSrc, &error);
        if (!s_ready)
            s_error = error;
    }
    static void TearDownTestSuite()
    {
        if (TestServer::Available())
            TestServer::FromEnvironment().Exec(QString("DROP DATABASE IF EXISTS %1;").arg(kSrc));
        delete s_frmDir;
        s_frmDir = nullptr;
    }

protected:
    void PrepareServer() override
    {
        ASSERT_TRUE(s_ready) << s_error.toStdString();
        ASSERT_TRUE(RecreateDatabase(server, kDst));
        // The run's settings, as the Saving Mode dialog leaves them.
        g_strHost = server.host;
        g_strPort = QString::number(server.port);
        g_strUser = server.user;
        g_strPassword = server.password;
        g_nDatabaseChoice = 1;
        g_strNewDatabase = kDst;
    }
    void TearDown() override
    {
        g_connection.SetReconnect({});
        g_connection.Close();
        g_strHost.clear();
        g_strPort.clear();
        g_strUser.clear();
        g_strPassword.clear();
        g_strNewDatabase.clear();
        g_nDatabaseChoice = 0;
        g_bUsingNewDatabase = 0;
        CServerDatabasesTest::TearDown();
    }

    // Connects as the progress dialog does at the start of a run.
    void Connect()
    {
        CSavingProgressDlg dlg;
        dlg.ConnectToServer();
        ASSERT_TRUE(g_connection.IsOpen());
        ASSERT_EQ(g_bUsingNewDatabase, 1);
    }
    QString SessionId()
    {
        CADORecordset rs(&g_connection);
        QString id;
        EXPECT_TRUE(rs.Open("SELECT CONNECTION_ID() AS id", 1));
        EXPECT_TRUE(rs.GetFieldValue("id", id));
        return id;
    }
    QStringList Save(CSaveRun &run, const QString &name, int position = 0)
    {
        CTableDefinition definition;
        EXPECT_EQ(definition.LoadTableDefinition(s_frmDir->path() + "/" + name + ".MYI"), 0);
        return run.SaveTable(server.dataDir + "/" + kSrc + "/" + name + ".MYI", definition, position);
    }

    static inline ScopedTempDir *s_frmDir = nullptr;
    static inline bool s_ready = false;
    static inline QString s_error;
};

// Restores the real free-space query (the saver asks it before every row, which gives the
// test its moment between two rows).
struct BeforeEveryRow
{
    explicit BeforeEveryRow(std::function<long long(const QString &)> q) { SetFreeSpaceQuery(std::move(q)); }
    ~BeforeEveryRow() { SetFreeSpaceQuery({}); }
};

} // namespace

TEST_F(LostConnection, ARowLongerThanTheServerTakesIsRefusedAndTheRowsAfterItAreSaved)
{
    // The session takes its max_allowed_packet from the global value when it connects; the
    // server's own value (not the compiled-in default) is put back at once.
    const QStringList global = server.Query("SELECT @@GLOBAL.max_allowed_packet");
    ASSERT_EQ(global.size(), 1);
    {
        struct PutBack
        {
            const TestServer &server;
            QString value;
            ~PutBack() { server.Exec("SET GLOBAL max_allowed_packet = " + value + ";"); }
        } putBack{server, global.front()};
        ASSERT_TRUE(server.Exec("SET GLOBAL max_allowed_packet = 1048576;"));
        Connect();
    }
    ASSERT_EQ(server.Query("SELECT @@GLOBAL.max_allowed_packet"), global);
    ScopedTempDir out;
    {
        CSaveRun run(2, out.path(), &g_connection);
        EXPECT_EQ(Save(run, "wide"), QStringList{"Table Partly Saved, Rows Lost"});
        run.Finish();
        const QString log = ReadErrorLog(out.path() + "/ErrorLog.txt");
        EXPECT_EQ(log.count("bytes was not sent: the server takes at most 1048574 bytes"), 3) << log.toStdString();
        EXPECT_TRUE(log.contains("wide : 2 of 10 rows were refused by the server; the first error: The statement of "))
            << log.toStdString();
        EXPECT_TRUE(log.contains("wide : the index header counts 10 rows; 8 rows were saved")) << log.toStdString();
    }
    EXPECT_EQ(server.Query("SELECT GROUP_CONCAT(id ORDER BY id) FROM wide", kDst), QStringList{"1,2,3,5,6,8,9,10"});
    EXPECT_EQ(server.Query("SELECT COUNT(*) FROM wide WHERE b <> CONCAT('v', id)", kDst), QStringList{"0"});
}

TEST_F(LostConnection, AKilledConnectionIsMadeAgainAndNoRowIsLost)
{
    Connect();
    const QString first = SessionId();
    ScopedTempDir out;
    int rows = 0;
    const TestServer admin = server;
    {
        // Killed before the third row of the first table, then again between the two tables.
        BeforeEveryRow kill([&](const QString &) {
            if (++rows == 3)
                admin.Exec("KILL CONNECTION " + first);
            return 1LL << 40;
        });
        CSaveRun run(2, out.path(), &g_connection);
        EXPECT_EQ(Save(run, "wide", 0), QStringList{"Table Saved"});
        const QString second = SessionId();
        EXPECT_NE(second, first);
        admin.Exec("KILL CONNECTION " + second);
        EXPECT_EQ(Save(run, "narrow", 1), QStringList{"Table Saved"});
        run.Finish();
        EXPECT_EQ(ReadErrorLog(out.path() + "/ErrorLog.txt"), "");
    }
    EXPECT_EQ(server.Query("SELECT COUNT(*), SUM(LENGTH(b)) FROM wide", kDst), QStringList{"10\t4000017"});
    EXPECT_EQ(server.Query("SELECT GROUP_CONCAT(b ORDER BY id) FROM narrow", kDst), QStringList{"n1,n2,n3,n4,n5"});
    // The new session is the save's own: no SQL-mode checks (a 0 in an AUTO_INCREMENT
    // column kept), UTC, the target database.
    CADORecordset rs(&g_connection);
    ASSERT_TRUE(rs.Open("SELECT @@SESSION.sql_mode AS m, @@SESSION.time_zone AS z, DATABASE() AS d", 1));
    QString value;
    ASSERT_TRUE(rs.GetFieldValue("m", value));
    EXPECT_EQ(value, "NO_AUTO_VALUE_ON_ZERO");
    ASSERT_TRUE(rs.GetFieldValue("z", value));
    EXPECT_EQ(value, "+00:00");
    ASSERT_TRUE(rs.GetFieldValue("d", value));
    EXPECT_EQ(value, kDst);
}

// The server cannot be reached again (here: it refuses the login): one box says so, the
// rows after the loss are refused without a new attempt each, and the table after it reads
// "Not Saved".
TEST_F(LostConnection, AServerThatCannotBeReachedAgainLeavesEveryLaterTableNotSaved)
{
    Connect();
    const QString id = SessionId();
    g_strPassword = QStringLiteral("not the password");
    ScopedTempDir out;
    int rows = 0;
    const TestServer admin = server;
    CScriptedMessageBoxes boxes;
    {
        BeforeEveryRow kill([&](const QString &) {
            if (++rows == 3)
                admin.Exec("KILL CONNECTION " + id);
            return 1LL << 40;
        });
        CSaveRun run(2, out.path(), &g_connection);
        EXPECT_EQ(Save(run, "wide", 0), QStringList{"Table Partly Saved, Rows Lost"});
        EXPECT_EQ(Save(run, "narrow", 1), QStringList{"Not Saved"});
        run.Finish();
        const QString log = ReadErrorLog(out.path() + "/ErrorLog.txt");
        EXPECT_TRUE(log.contains("(the connection to the server was lost and could not be made again)"))
            << log.toStdString();
        EXPECT_TRUE(log.contains("wide : 8 of 10 rows were refused by the server")) << log.toStdString();
        // The later refusals say why, with no new attempt each (one box in all, below).
        EXPECT_EQ(log.count("(the connection to the server was lost earlier and could not be made again)"), 8)
            << log.toStdString();
    }
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().front().contains("Access denied")) << boxes.texts().front().toStdString();
    EXPECT_EQ(server.Query("SELECT GROUP_CONCAT(id ORDER BY id) FROM wide", kDst), QStringList{"1,2"});
}
