// Values a server keeps in its files but would refuse or change if they were typed in: an
// ENUM's index 0 (its error value), an ENUM index past every list (damage), zero dates, an
// AUTO_INCREMENT column holding 0, SET bits past the member list. Every row the server can
// read comes back as the server reads it, through a script save loaded by the real client
// under the server's default sql_mode and through a server-mode save.
#include "saving/ado_connection.h"
#include "saving/save_settings.h"
#include "support/file_bytes.h"
#include "support/qstring_printer.h"
#include "support/save_runner.h"
#include "support/saved_scripts_load.h"
#include "support/server_databases_fixture.h"
#include "support/source_tables.h"
#include "support/test_env.h"
#include "tablefiles/definition/table_definition.h"

namespace {

const char *const kSrc = "ve_src";

struct EdgeTable
{
    const char *name;
    QStringList columns;
    const char *options;
    QStringList statements;
};

// The row with id 0x5A5A5A5A is damaged after the server wrote it: its ENUM byte becomes
// 200 (past every value of the table) and its SET byte 0xFF (bits past the two members).
std::vector<EdgeTable> Tables()
{
    const QStringList columns{"id INT NOT NULL",
                              "e ENUM('a','b') NOT NULL",
                              "s SET('x','y') NOT NULL",
                              "d DATE",
                              "dt DATETIME",
                              "ts TIMESTAMP NULL DEFAULT NULL",
                              "ai INT NOT NULL AUTO_INCREMENT",
                              "v VARCHAR(5)",
                              "g ENUM('p','q')",
                              "PRIMARY KEY (ai)"};
    const QStringList statements{
        // An unknown ENUM value stores index 0; zero dates; an AUTO_INCREMENT column of 0.
        "SET sql_mode='NO_AUTO_VALUE_ON_ZERO'",
        "INSERT INTO %1 VALUES (1, 'zz', 'x', '0000-00-00', '0000-00-00 00:00:00', '0000-00-00 00:00:00', 0, 'r0', 'zz')",
        "INSERT INTO %1 VALUES (1515870810, 'a', 'x', '2001-02-03', '2001-02-03 04:05:06', '2001-02-03 04:05:06', 7, "
        "'dmg', 'q')",
        "INSERT INTO %1 VALUES (3, 'b', 'x,y', NULL, NULL, NULL, 8, NULL, NULL)"};
    std::vector<EdgeTable> out;
    for (const char *options : {"ROW_FORMAT=FIXED", "ROW_FORMAT=DYNAMIC"}) {
        EdgeTable t{options[11] == 'F' ? "edge_fixed" : "edge_dynamic", columns, options, {}};
        for (const QString &s : statements)
            t.statements << (s.contains("%1") ? QString(s).arg(t.name) : s);
        out.push_back(t);
    }
    return out;
}

// The damage: after the id 5A5A5A5A come the ENUM byte (1, 'a') and the SET byte (1, 'x') in
// both row formats.
bool DamageRow(const QString &dataFile)
{
    QByteArray bytes = ReadFileBytes(dataFile);
    const QByteArray mark("\x5A\x5A\x5A\x5A\x01\x01", 6);
    const qsizetype at = bytes.indexOf(mark);
    if (at < 0 || bytes.indexOf(mark, at + 1) >= 0)
        return false;
    bytes[at + 4] = char(200);
    bytes[at + 5] = char(0xFF);
    return WriteFileBytes(dataFile, bytes);
}

// Each cell as hex (NULL stays NULL), so that '' and a changed value cannot look alike. The
// values are compared, not the stored numbers: no statement can store an ENUM index or SET
// bits that name no value, and the server shows them as the values they name.
QStringList HexRows(const TestServer &server, const QString &db, const QString &table)
{
    QString error;
    QStringList rows = server.Query("SELECT id, hex(e), hex(s), hex(d), hex(dt), hex(ts), ai, hex(v), hex(g) "
                                    "FROM `" + table + "` ORDER BY ai",
                                    db, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return rows;
}

} // namespace

class StoredValueEdges : public CServerDatabasesTest
{
protected:
    StoredValueEdges() : CServerDatabasesTest({kSrc, "ve_dst", "ve_srv"}) {}

    void PrepareServer() override
    {
        ScopedTempDir frmDir;
        ASSERT_TRUE(MakeSourceTables(server, kSrc, Tables(), frmDir.path()));
        for (const EdgeTable &t : Tables())
            ASSERT_TRUE(DamageRow(server.dataDir + "/" + kSrc + "/" + t.name + ".MYD")) << t.name;
        ASSERT_TRUE(FlushSourceTables(server, kSrc));
        // The server's own reading of the damaged files is what both saves must give.
        for (const EdgeTable &t : Tables()) {
            const QStringList rows = HexRows(server, kSrc, t.name);
            ASSERT_EQ(rows.size(), 3) << t.name;
            // The damaged ENUM reads as the empty value.
            ASSERT_TRUE(rows[1].startsWith("1515870810\t\t")) << rows[1].toStdString();
        }
    }
};

TEST_F(StoredValueEdges, ScriptSaveLoadedUnderDefaultAndStrictSqlModesKeepsEveryRow)
{
    REQUIRE_SERVER();
    const QString folder = server.dataDir + "/" + kSrc;
    ScopedTempDir out;
    QStringList names;
    {
        CSaveRun run(1, out.path());
        CTableDefinition definition;
        for (const EdgeTable &t : Tables()) {
            ASSERT_EQ(definition.LoadTableDefinition(folder + "/" + t.name + ".MYI"), 0);
            EXPECT_EQ(run.SaveTable(folder + "/" + t.name + ".MYI", definition), QStringList{"Table Script Saved"}) << t.name;
            names << t.name;
        }
        run.Finish();
        EXPECT_EQ(ReadErrorLog(out.path() + "/ErrorLog.txt"), "");
    }
    // The client runs under the server's default sql_mode, and under a strict one that also
    // refuses zero dates (as MySQL 5.7's default does).
    const QStringList previous = server.Query("SELECT @@GLOBAL.sql_mode");
    ASSERT_EQ(previous.size(), 1);
    for (const char *mode : {"", "STRICT_ALL_TABLES,NO_ZERO_DATE,NO_ZERO_IN_DATE,ERROR_FOR_DIVISION_BY_ZERO"}) {
        if (*mode) {
            ASSERT_TRUE(server.Exec(QString("SET GLOBAL sql_mode='%1';").arg(mode)));
        }
        LoadSavedScripts(server, out.path(), "ve_dst", names);
        server.Exec("SET GLOBAL sql_mode='" + previous.first() + "';");
        if (HasFatalFailure())
            return;
        for (const EdgeTable &t : Tables())
            EXPECT_EQ(HexRows(server, "ve_dst", t.name), HexRows(server, kSrc, t.name)) << t.name << " " << mode;
    }
}

TEST_F(StoredValueEdges, ServerSaveKeepsEveryRow)
{
    REQUIRE_SERVER();
    const QString folder = server.dataDir + "/" + kSrc;
    ASSERT_TRUE(RecreateDatabase(server, "ve_srv"));
    ASSERT_TRUE(g_connection.Open(QString("Driver={MySQL ODBC 5.1 Driver};Server=%1;Port=%2").arg(server.host).arg(server.port),
                                  server.user, server.password));
    g_bUsingNewDatabase = 1;
    g_strNewDatabase = "ve_srv";
    ScopedTempDir out;
    {
        CSaveRun run(2, out.path(), &g_connection);
        CTableDefinition definition;
        for (const EdgeTable &t : Tables()) {
            ASSERT_EQ(definition.LoadTableDefinition(folder + "/" + t.name + ".MYI"), 0);
            EXPECT_EQ(run.SaveTable(folder + "/" + t.name + ".MYI", definition), QStringList{"Table Saved"}) << t.name;
        }
        run.Finish();
        EXPECT_EQ(ReadErrorLog(out.path() + "/ErrorLog.txt"), "");
    }
    g_connection.Close();
    g_strNewDatabase.clear();
    g_bUsingNewDatabase = 0;
    for (const EdgeTable &t : Tables())
        EXPECT_EQ(HexRows(server, "ve_srv", t.name), HexRows(server, kSrc, t.name)) << t.name;
}
