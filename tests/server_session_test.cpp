// The saving connection's session: values the files hold but a strict server would refuse
// still reach the server in server mode.
#include "saving/ado_connection.h"
#include "saving/ado_recordset.h"
#include "saving/save_settings.h"
#include "support/frm_builder.h"
#include "support/qstring_printer.h"
#include "support/save_runner.h"
#include "support/test_env.h"
#include "tablefiles/definition/table_definition.h"

#include <QDir>
#include <ostream>

namespace {

const QString kDb = QStringLiteral("perf_session");
const QString kDst = QStringLiteral("perf_session_dst");

QString ConnectionString(const TestServer &server)
{
    return server.ConnectionString();
}

} // namespace

TEST(ServerSession, TheSessionRunsWithoutSqlModeChecks)
{
    // The values checked are the ones this connection's session has right after Open returns, not
    // the server's global defaults.
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    CADOConnection connection;
    ASSERT_TRUE(connection.Open(ConnectionString(server), server.user, server.password))
        << connection.GetLastError().toStdString();
    CADORecordset recordset(&connection);
    // The column is aliased so that GetFieldValue can fetch it by the name m.
    ASSERT_TRUE(recordset.Open("SELECT @@SESSION.sql_mode AS m", 1));
    // The placeholder matches none of the expected values, so a GetFieldValue that reported
    // success without writing anything still fails the EXPECT below.
    QString mode = "<unread>";
    ASSERT_TRUE(recordset.GetFieldValue("m", mode));
    // No strict mode; a 0 in an AUTO_INCREMENT column stays 0.
    EXPECT_EQ(mode, "NO_AUTO_VALUE_ON_ZERO");
    // TIMESTAMP texts are saved in UTC, and the session names things in utf8mb4.
    ASSERT_TRUE(recordset.Open("SELECT @@SESSION.time_zone AS z, @@character_set_client AS c, "
                               "@@character_set_results AS r",
                               1));
    // One string is reused for all three columns, and each GetFieldValue overwrites it before its
    // own EXPECT reads it.
    QString value;
    ASSERT_TRUE(recordset.GetFieldValue("z", value));
    EXPECT_EQ(value, "+00:00");
    ASSERT_TRUE(recordset.GetFieldValue("c", value));
    EXPECT_EQ(value, "utf8mb4");
    ASSERT_TRUE(recordset.GetFieldValue("r", value));
    EXPECT_EQ(value, "utf8mb4");
    connection.Close();
}

// A stored ENUM index 0 (the error value) and a zero date are rows of the file: server mode
// saves them although the server's own default mode is strict.
TEST(ServerSession, RowsAStrictServerRefusesAreSaved)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    ScopedTempDir frm;
    ScopedTempDir out;
    QString error;
    // Both databases are dropped and created again, so tables left by an earlier failed run cannot
    // change what is saved or compared.
    ASSERT_TRUE(server.Exec(QString("DROP DATABASE IF EXISTS %1; CREATE DATABASE %1; DROP DATABASE IF EXISTS %2; "
                                    "CREATE DATABASE %2;")
                                .arg(kDb, kDst),
                            QString(), &error))
        << error.toStdString();
    ASSERT_TRUE(BuildClassicFrmFromColumns(server, kDb, "t",
                                           {"id INT NOT NULL", "e ENUM('red','green')", "d DATE", "PRIMARY KEY (id)"},
                                           frm.path() + "/t.frm", &error))
        << error.toStdString();
    // The empty sql_mode applies only to this session, so the server accepts the unknown member
    // (stored as index 0) and the zero date; FLUSH TABLES writes the rows to the table files
    // before the save reads them.
    ASSERT_TRUE(server.Exec("SET SESSION sql_mode=''; INSERT INTO t VALUES (1,'green','2020-02-03'), "
                            "(2,'no such member','0000-00-00'); FLUSH TABLES;",
                            kDb, &error))
        << error.toStdString();
    // e + 0 yields the ENUM index: 'green' is member 2, and the refused value is 0.
    ASSERT_EQ(server.Query("SELECT id, e + 0 FROM t ORDER BY id", kDb), (QStringList{"1\t2", "2\t0"}));

    CTableDefinition definition;
    ASSERT_EQ(definition.LoadTableDefinition(frm.path() + "/t.MYI"), 0);
    ASSERT_TRUE(g_connection.Open(ConnectionString(server), server.user, server.password))
        << g_connection.GetLastError().toStdString();
    // These globals send the save into kDst; they are reset after the run so that later tests do
    // not save into it.
    g_bUsingNewDatabase = 1;
    g_strNewDatabase = kDst;
    {
        CSaveRun run(2, out.path(), &g_connection);
        // The run reads t's files directly from kDb's folder in the server's data directory, not
        // through SQL.
        EXPECT_EQ(run.SaveTable(server.dataDir + "/" + kDb + "/t.MYI", definition), QStringList{"Table Saved"});
        // Finish runs before the log is read, inside the block that ends the run.
        run.Finish();
        // An empty error log means the server refused none of the rows.
        EXPECT_EQ(ReadErrorLog(out.path() + "/ErrorLog.txt"), "");
    }
    g_connection.Close();
    g_strNewDatabase.clear();
    g_bUsingNewDatabase = 0;
    // kDst must hold both rows exactly as the files store them, including index 0 and the zero
    // date.
    EXPECT_EQ(server.Query("SELECT id, e + 0, d FROM t ORDER BY id", kDst),
              (QStringList{"1\t2\t2020-02-03", "2\t0\t0000-00-00"}));
    // Cleanup only; its result is not checked.
    server.Exec(QString("DROP DATABASE IF EXISTS %1; DROP DATABASE IF EXISTS %2;").arg(kDb, kDst));
}
