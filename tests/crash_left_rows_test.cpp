// Folders left by a server killed while it wrote: the index's state was last written
// before the rows that came after it, and the data file ends where the writing stopped.
// Every row the files still hold is saved, and a row the crash cut is reported lost, never
// hidden behind a record count that did not know of it.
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

#include <QFile>

#include <algorithm>
#include <iterator>

namespace {

const char *const kSrc = "crash_rows_src";
const char *const kDst = "crash_rows_dst";
const int kGrownId = 60;

// 40 rows when the index's state was last written, 40 more after it, and then row 60 made
// longer than its block: its record goes on in a block at the end of the data file.
std::vector<CSourceTableSpec> SourceTables()
{
    return {{"grown",
             {"id INT NOT NULL", "v VARCHAR(200)", "t TEXT", "PRIMARY KEY (id)"},
             "",
             {"INSERT INTO grown SELECT seq, CONCAT('v', seq), REPEAT('t', seq % 9) FROM seq_1_to_40"}}};
}

const QStringList kAfterTheState = {
    "INSERT INTO grown SELECT seq, CONCAT('v', seq), REPEAT('t', seq % 9) FROM seq_41_to_80",
    QString("UPDATE grown SET v = REPEAT('g', 150), t = REPEAT('h', 400) WHERE id = %1").arg(kGrownId),
};

// The first block of the data file's split record and the place of its next part.
struct SplitPlace
{
    int64_t first = -1;
    int64_t next = -1;
};

// Walks the blocks of a dynamic data file by their headers (no deleted blocks in it).
SplitPlace FindSplitRecord(const QByteArray &data)
{
    auto be = [&](int64_t at, int n) {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | static_cast<unsigned char>(data[static_cast<qsizetype>(at + i)]);
        return static_cast<int64_t>(v);
    };
    for (int64_t at = 0; at + 20 <= data.size();) {
        const int type = static_cast<unsigned char>(data[static_cast<qsizetype>(at)]);
        int64_t length = -1;
        switch (type) {
        case 1: length = 3 + be(at + 1, 2); break;
        case 2: length = 4 + be(at + 1, 3); break;
        case 3: length = 4 + be(at + 1, 2) + be(at + 3, 1); break;
        case 4: length = 5 + be(at + 1, 3) + be(at + 4, 1); break;
        case 5: return {at, be(at + 5, 8)};
        case 6: return {at, be(at + 7, 8)};
        default: return {};
        }
        at += length;
    }
    return {};
}

} // namespace

class CrashLeftRows : public CServerDatabasesTest
{
protected:
    CrashLeftRows()
        : CServerDatabasesTest({kSrc, kDst})
    {
    }
};

// The crash came while row 60 was being made longer: its first block already links to a
// part that never reached the file (the data file ends at it, or inside it). The index
// still counts the 40 rows of its last write. The other 79 rows come back as the server
// reads them, in both save modes, and the table is reported partly saved with the lost row
// named in the error log: the count, which is behind, must not make the loss look like
// nothing.
TEST_F(CrashLeftRows, RowWhoseLaterPartNeverReachedTheFileIsReportedLost)
{
    REQUIRE_SERVER();
    ScopedTempDir frmDir;
    ASSERT_TRUE(MakeSourceTables(server, kSrc, SourceTables(), frmDir.path()));
    const QString source = server.dataDir + "/" + kSrc + "/grown";
    const QByteArray staleIndex = ReadFileBytes(source + ".MYI");
    QString error;
    for (const QString &statement : kAfterTheState)
        ASSERT_TRUE(server.Exec(statement, kSrc, &error)) << error.toStdString();
    ASSERT_TRUE(FlushSourceTables(server, kSrc));
    const QByteArray data = ReadFileBytes(source + ".MYD");
    const SplitPlace split = FindSplitRecord(data);
    // The grown row's record goes on in the last block of the file.
    ASSERT_GT(split.first, 0);
    ASSERT_GT(split.next, split.first);
    ASSERT_LT(split.next, data.size());

    QStringList expected = SortedRows(server, kSrc, "grown");
    const qsizetype before = expected.size();
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [](const QString &row) { return row.startsWith(QString("%1\t").arg(kGrownId)); }),
                   expected.end());
    ASSERT_EQ(before, 80);
    ASSERT_EQ(expected.size(), 79);

    struct Cut
    {
        const char *what;
        int64_t length;
    };
    const Cut cuts[] = {{"the file ends where the part was to start", split.next},
                        {"the file ends inside the part", split.next + (data.size() - split.next) / 2}};
    CTableDefinition definition;
    ASSERT_EQ(definition.LoadTableDefinition(frmDir.path() + "/grown.MYI"), 0);
    for (const Cut &cut : cuts) {
        SCOPED_TRACE(cut.what);
        ScopedTempDir copy, out, log;
        ASSERT_TRUE(WriteFileBytes(copy.path() + "/grown.MYD", data.left(cut.length)));
        ASSERT_TRUE(WriteFileBytes(copy.path() + "/grown.MYI", staleIndex));
        const QString index = copy.path() + "/grown.MYI";

        {
            CSaveRun run(1, out.path());
            EXPECT_EQ(run.SaveTable(index, definition), QStringList{"Table Partly Saved, Rows Lost"});
            run.Finish();
            EXPECT_TRUE(ReadErrorLog(out.path() + "/ErrorLog.txt").contains("a part of it is missing"))
                << ReadErrorLog(out.path() + "/ErrorLog.txt").toStdString();
        }
        ASSERT_NO_FATAL_FAILURE(LoadSavedScripts(server, out.path(), kDst, {"grown"}));
        EXPECT_EQ(SortedRows(server, kDst, "grown"), expected) << "script mode";

        ASSERT_TRUE(RecreateDatabase(server, kDst));
        ASSERT_TRUE(g_connection.Open(server.ConnectionString(), server.user, server.password));
        g_bUsingNewDatabase = 1;
        g_strNewDatabase = kDst;
        {
            CSaveRun run(2, log.path(), &g_connection);
            EXPECT_EQ(run.SaveTable(index, definition), QStringList{"Table Partly Saved, Rows Lost"});
            run.Finish();
            EXPECT_TRUE(ReadErrorLog(log.path() + "/ErrorLog.txt").contains("a part of it is missing"));
        }
        g_connection.Close();
        g_strNewDatabase.clear();
        g_bUsingNewDatabase = 0;
        EXPECT_EQ(SortedRows(server, kDst, "grown"), expected) << "server mode";
        ASSERT_TRUE(RecreateDatabase(server, kDst));
    }
}

namespace {

// Tables with deleted rows, as a REPAIR or OPTIMIZE TABLE finds them.
std::vector<CSourceTableSpec> RepairedTables()
{
    return {{"packed",
             {"id INT NOT NULL", "v VARCHAR(120)", "PRIMARY KEY (id)"},
             "",
             {"INSERT INTO packed SELECT seq, REPEAT(CHAR(97 + seq % 26), seq % 110) FROM seq_1_to_3000",
              "DELETE FROM packed WHERE id % 4 = 0"}},
            {"fixed",
             {"id INT NOT NULL", "c CHAR(20)", "PRIMARY KEY (id)"},
             "ROW_FORMAT=FIXED",
             {"INSERT INTO fixed SELECT seq, CONCAT('f', seq) FROM seq_1_to_3000", "DELETE FROM fixed WHERE id % 4 = 0"}}};
}

} // namespace

// REPAIR and OPTIMIZE TABLE write a table's rows afresh into t.TMD, remove t.MYD and then
// rename t.TMD to t.MYD. A server killed between the two leaves the folder with t.TMD, the
// index as it was before (deleted rows and all) and no t.MYD: every row is in the .TMD,
// and is saved from it. A .TMD beside a .MYD is a copy the crash cut short, and the rows
// are the .MYD's.
TEST_F(CrashLeftRows, RowsOfARepairThatDiedBeforeRenamingItsDataFile)
{
    REQUIRE_SERVER();
    ScopedTempDir frmDir;
    ASSERT_TRUE(MakeSourceTables(server, kSrc, RepairedTables(), frmDir.path()));
    QString error;
    for (const CSourceTableSpec &spec : RepairedTables()) {
        SCOPED_TRACE(spec.name);
        const QString source = server.dataDir + "/" + kSrc + "/" + spec.name;
        const QByteArray indexBefore = ReadFileBytes(source + ".MYI");
        const QByteArray dataBefore = ReadFileBytes(source + ".MYD");
        ASSERT_TRUE(server.Exec(QString("REPAIR TABLE %1; FLUSH TABLES").arg(spec.name), kSrc, &error))
            << error.toStdString();
        const QByteArray repaired = ReadFileBytes(source + ".MYD");
        // The repair left out the deleted rows.
        ASSERT_LT(repaired.size(), dataBefore.size());
        const QStringList expected = SortedRows(server, kSrc, spec.name);
        ASSERT_EQ(expected.size(), 2250);
        CTableDefinition definition;
        ASSERT_EQ(definition.LoadTableDefinition(frmDir.path() + "/" + spec.name + ".MYI"), 0);

        struct Files
        {
            const char *what;
            QByteArray data;     // t.MYD (none when null)
            QByteArray repaired; // t.TMD (none when null)
            const char *status;
        };
        const Files cases[] = {
            {"the data file removed, its rows in the repair's file", QByteArray(), repaired, "Table Script Saved"},
            {"the repair's file cut short beside the data file", dataBefore, repaired.left(repaired.size() / 3),
             "Table Script Saved"},
            // The index, deleted rows and all, still counts the live rows that are lost.
            {"neither file left", QByteArray(), QByteArray(), "Table not Saved"},
        };
        for (const Files &files : cases) {
            SCOPED_TRACE(files.what);
            ScopedTempDir copy, out;
            const QString stem = copy.path() + "/" + spec.name;
            ASSERT_TRUE(WriteFileBytes(stem + ".MYI", indexBefore));
            if (!files.repaired.isNull()) {
                ASSERT_TRUE(WriteFileBytes(stem + ".TMD", files.repaired));
            }
            if (!files.data.isNull()) {
                ASSERT_TRUE(WriteFileBytes(stem + ".MYD", files.data));
            }
            {
                CSaveRun run(1, out.path());
                EXPECT_EQ(run.SaveTable(stem + ".MYI", definition), QStringList{files.status});
                run.Finish();
                if (files.repaired.isNull()) {
                    EXPECT_EQ(ReadErrorLog(out.path() + "/ErrorLog.txt"),
                              QString("%1 : the index counts 2250 rows, but the data file is missing; no row was "
                                      "saved\r\n")
                                  .arg(spec.name));
                    continue;
                }
                EXPECT_EQ(ReadErrorLog(out.path() + "/ErrorLog.txt").toStdString(), "");
            }
            ASSERT_NO_FATAL_FAILURE(LoadSavedScripts(server, out.path(), kDst, {spec.name}));
            EXPECT_EQ(SortedRows(server, kDst, spec.name), expected);
        }
    }
}
