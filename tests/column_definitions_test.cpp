// A table whose columns have names no identifier rule would keep (digits after an "e",
// accents, other scripts, spaces, "condition", a backquote) and whole definitions (NOT NULL
// ENUM and SET with defaults, CURRENT_TIMESTAMP defaults and updates, expression defaults,
// CHECK constraints, comments), written by the test server. Saved both ways, the recreated
// table must be the original's (SHOW CREATE TABLE alike), accept and refuse the same rows,
// and take the view and trigger saved beside it; the preview's headings are the names.
#include "saving/ado_connection.h"
#include "saving/ado_recordset.h"
#include "saving/save_settings.h"
#include "saving/trigger_writer.h"
#include "saving/view_writer.h"
#include "support/both_ways_save.h"
#include "support/qstring_printer.h"
#include "support/save_runner.h"
#include "support/server_databases_fixture.h"
#include "support/server_reading.h"
#include "support/source_tables.h"
#include "support/test_env.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/preview/preview_row_model.h"
#include "ui/table_list_ctrl.h"

namespace {

const char *const kSrc = "coldef_src";
const char *const kScript = "coldef_script";
const char *const kServer = "coldef_server";

const char *const kCreate =
    "CREATE TABLE ren ("
    " id INT NOT NULL,"
    " line1 VARCHAR(10) NOT NULL DEFAULT 'x',"
    " line2 VARCHAR(10),"
    " type1 INT DEFAULT 7 COMMENT 'kind',"
    " `pr\xC3\xA9nom` VARCHAR(20) CHARACTER SET utf8mb4 DEFAULT '\xC3\xA9t\xC3\xA9' COMMENT 'pr\xC3\xA9nom d''usage',"
    " `\xE5\x90\x8D\xE5\x89\x8D` VARCHAR(10) CHARACTER SET utf8mb4,"
    " `first name` CHAR(5) NOT NULL DEFAULT 'ab',"
    " `condition` INT,"
    " preconditions INT NOT NULL DEFAULT 0,"
    " `back``quote` INT,"
    " e ENUM('a','b','c') NOT NULL DEFAULT 'b',"
    " s SET('p','q') NOT NULL DEFAULT 'p,q',"
    " ts TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,"
    " dt DATETIME DEFAULT '2020-01-02 03:04:05',"
    " d DECIMAL(6,2) NOT NULL DEFAULT 1.50,"
    " f DOUBLE DEFAULT -2.5,"
    " b BIT(5) DEFAULT b'10110',"
    " chk INT CHECK (chk > 0),"
    " expr INT DEFAULT (1 + 1),"
    " req INT NOT NULL,"
    " PRIMARY KEY (id),"
    " CONSTRAINT pos CHECK (type1 >= 0)"
    ") ENGINE=MyISAM COMMENT='table note';"
    "INSERT INTO ren (id, line1, line2, type1, `pr\xC3\xA9nom`, `\xE5\x90\x8D\xE5\x89\x8D`, `condition`, req, ts)"
    " VALUES (1, 'l1', 'l2', 3, 'Ren\xC3\xA9', '\xE5\xA4\xAA\xE9\x83\x8E', 5, 1, '2021-05-06 07:08:09'),"
    " (2, 'm', NULL, NULL, NULL, NULL, NULL, 2, '2022-01-01 00:00:00');"
    // Fixed-length rows (no column of variable length): the default record's null bits start
    // one bit later.
    "CREATE TABLE fx (a INT DEFAULT 5, b INT DEFAULT NULL, c CHAR(3) NOT NULL DEFAULT 'zz', d BIT(3) DEFAULT b'101',"
    " y YEAR DEFAULT 2001, t TIME DEFAULT '-01:02:03', n TINYINT UNSIGNED NOT NULL DEFAULT 200)"
    " ENGINE=MyISAM;"
    "INSERT INTO fx () VALUES ();"
    "CREATE VIEW v AS SELECT id, line1, line2, `pr\xC3\xA9nom`, `first name`, `condition`, `back``quote` FROM ren;"
    "CREATE TRIGGER trg BEFORE INSERT ON ren FOR EACH ROW SET NEW.line2 = CONCAT(NEW.line1, NEW.type1);";

QString Utf8(const char *text) { return QString::fromUtf8(text); }

// Runs sql in db; the server's message, or "accepted".
QString Outcome(const TestServer &server, const QString &db, const QString &sql)
{
    QString error;
    if (server.Exec("SET sql_mode='STRICT_ALL_TABLES'; " + sql, db, &error))
        return "accepted";
    // The message names the database; the rest must agree.
    return error.section(QLatin1Char(':'), -1).trimmed().replace("`" + db + "`", "`db`");
}

} // namespace

class ColumnDefinitions : public CServerDatabasesTest
{
protected:
    ColumnDefinitions() : CServerDatabasesTest({kSrc, kScript, kServer}) {}
};

TEST_F(ColumnDefinitions, RecreatedTableIsTheOriginalInBothModes)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(RecreateDatabase(server, kSrc));
    QString error;
    ASSERT_TRUE(server.Exec(Utf8(kCreate), kSrc, &error)) << error.toStdString();
    ASSERT_TRUE(FlushSourceTables(server, kSrc));
    const QString folder = server.dataDir + "/" + kSrc;

    // The preview's headings are the names as the table has them.
    {
        CTableListCtrl list;
        ASSERT_EQ(list.LoadTableDefinition(folder + "/ren.MYI"), 0);
        EXPECT_EQ(list.previewModel()->columnNames().mid(0, 10),
                  (QStringList{"id", "line1", "line2", "type1", Utf8("pr\xC3\xA9nom"), Utf8("\xE5\x90\x8D\xE5\x89\x8D"),
                               "first name", "condition", "preconditions", "back`quote"}));
    }

    ScopedTempDir out;
    ASSERT_NO_FATAL_FAILURE(SaveTablesBothWays(server, folder, folder, {"ren", "fx"}, out.path(), kScript, kServer));

    // The view and the trigger over those columns load beside the table, both ways.
    {
        CSaveRun run(1, out.path());
        EXPECT_EQ(SaveView(folder, "v", nullptr, &run.errorLog), TRUE);
        EXPECT_EQ(SaveTrigger(folder, "trg", GetTriggerTable(folder, "trg"), nullptr, &run.errorLog), TRUE);
        run.Finish();
    }
    for (const QString file : {"v_View.vsql", "trg_Trigger.tsql"})
        EXPECT_TRUE(server.Exec("source " + out.path() + "/" + file, kScript, &error)) << file.toStdString() << error.toStdString();
    ASSERT_TRUE(g_connection.Open(server.ConnectionString(), server.user, server.password));
    g_bUsingNewDatabase = 1;
    g_strNewDatabase = kServer;
    g_nDatabaseChoice = 1;
    {
        ScopedTempDir logs;
        CSaveRun run(2, logs.path(), &g_connection);
        CADORecordset(&g_connection).Open(QString("use `%1`").arg(kServer), 1);
        EXPECT_EQ(SaveView(folder, "v", &g_connection, &run.errorLog), TRUE);
        EXPECT_EQ(SaveTrigger(folder, "trg", GetTriggerTable(folder, "trg"), &g_connection, &run.errorLog), TRUE);
        run.Finish();
        EXPECT_EQ(ReadErrorLog(logs.path() + "/ErrorLog.txt"), "");
    }
    g_connection.Close();
    g_strNewDatabase.clear();
    g_bUsingNewDatabase = 0;
    g_nDatabaseChoice = 0;

    const QString original = ShowCreateTable(server, kSrc, "ren");
    ASSERT_FALSE(original.isEmpty());
    const QStringList inserts = {
        // Names only the key: the column without a default refuses it everywhere.
        "INSERT INTO ren (id) VALUES (9)",
        "INSERT INTO ren (id, req) VALUES (10, 4)",
        "INSERT INTO ren (id, req, chk) VALUES (11, 4, -1)",
        "INSERT INTO ren (id, req, type1) VALUES (12, 4, -1)",
        "INSERT INTO ren (id, req, e) VALUES (13, 4, NULL)",
        "INSERT INTO ren (id, req, `first name`) VALUES (14, 4, NULL)",
    };
    QStringList want;
    for (const QString &sql : inserts)
        want << Outcome(server, kSrc, sql);
    ASSERT_EQ(Outcome(server, kSrc, "INSERT INTO fx () VALUES ()"), "accepted");
    // Every column but the time stamps the inserts took from the clock.
    const QString rows = Utf8("SELECT id, line1, line2, type1, `pr\xC3\xA9nom`, `\xE5\x90\x8D\xE5\x89\x8D`, `first name`, "
                              "`condition`, preconditions, `back``quote`, e, s, dt, d, f, b + 0, chk, expr, req "
                              "FROM ren ORDER BY id");
    for (const char *db : {kScript, kServer}) {
        SCOPED_TRACE(db);
        EXPECT_EQ(ShowCreateTable(server, db, "ren"), original);
        EXPECT_EQ(ShowCreateTable(server, db, "fx"), ShowCreateTable(server, kSrc, "fx"));
        EXPECT_EQ(Outcome(server, db, "INSERT INTO fx () VALUES ()"), "accepted");
        EXPECT_EQ(SortedRows(server, db, "fx"), SortedRows(server, kSrc, "fx"));
        QStringList got;
        for (const QString &sql : inserts)
            got << Outcome(server, db, sql);
        EXPECT_EQ(got, want);
        EXPECT_EQ(SortedRows(server, db, "v"), SortedRows(server, kSrc, "v"));
        EXPECT_EQ(server.Query(rows, db), server.Query(rows, kSrc));
    }
}
