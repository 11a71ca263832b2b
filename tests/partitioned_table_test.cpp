// Partitioned MyISAM tables: "t.frm" and "t.par" beside one pair of data files per
// partition ("t#P#p0.MY*", "t#P#p0#SP#p0sp0.MY*"). Every partition's rows are saved, in
// the .par file's order, through both save paths and the preview; the server's reading is
// the oracle.
#include "saving/ado_connection.h"
#include "saving/save_settings.h"
#include "support/file_bytes.h"
#include "support/pane_harness.h"
#include "support/qstring_printer.h"
#include "support/row_capture.h"
#include "support/save_runner.h"
#include "support/saved_scripts_load.h"
#include "support/server_databases_fixture.h"
#include "support/source_tables.h"
#include "support/test_env.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/folder/partition_files.h"
#include "tablefiles/preview/preview_row_model.h"
#include "tablefiles/preview/record_retrieval.h"
#include "tablefiles/run_state.h"
#include "ui/main_pane_dlg.h"

#include <QFile>

namespace {

const char *const kSrc = "pt_src";

// The tables: hash partitions (one of them empty), range partitions with hash
// subpartitions, and a dynamic-row table.
const char *const kMakeTables =
    "CREATE TABLE ph (id INT NOT NULL, v CHAR(3)) ENGINE=MyISAM PARTITION BY HASH(id) PARTITIONS 4;"
    "INSERT INTO ph VALUES (1,'x'),(2,'y'),(5,'z'),(6,'w'),(9,NULL);"
    "CREATE TABLE psub (id INT NOT NULL, v VARCHAR(20), PRIMARY KEY (id)) ENGINE=MyISAM "
    "PARTITION BY RANGE(id) SUBPARTITION BY HASH(id) SUBPARTITIONS 2 "
    "(PARTITION p0 VALUES LESS THAN (10), PARTITION p1 VALUES LESS THAN MAXVALUE);"
    "INSERT INTO psub VALUES (1,'a'),(2,REPEAT('b',20)),(15,'c'),(16,NULL),(3,'');"
    "DELETE FROM psub WHERE id = 3;"
    "FLUSH TABLES;";

bool HasPartitioning(const TestServer &server)
{
    return server.Query("SELECT plugin_status FROM information_schema.plugins WHERE plugin_name='partition'") ==
           QStringList{"ACTIVE"};
}

} // namespace

class PartitionedTable : public CServerDatabasesTest
{
protected:
    PartitionedTable() : CServerDatabasesTest({kSrc, "pt_dst", "pt_srv"}) {}

    void PrepareServer() override
    {
        if (!HasPartitioning(server))
            return;
        QString error;
        ASSERT_TRUE(RecreateDatabase(server, kSrc));
        ASSERT_TRUE(server.Exec(kMakeTables, kSrc, &error)) << error.toStdString();
    }
};

TEST_F(PartitionedTable, ParFileListsThePartitionsInOrder)
{
    REQUIRE_SERVER();
    if (!HasPartitioning(server))
        GTEST_SKIP() << "the test server has no partitioning";
    const QString folder = server.dataDir + "/" + kSrc;
    EXPECT_EQ(ReadPartitionNames(folder + "/ph.par"), (QStringList{"p0", "p1", "p2", "p3"}));
    EXPECT_EQ(ReadPartitionNames(folder + "/psub.par"),
              (QStringList{"p0#SP#p0sp0", "p0#SP#p0sp1", "p1#SP#p1sp0", "p1#SP#p1sp1"}));
    EXPECT_EQ(PartitionIndexPaths(folder + "/psub.MYI"),
              (QStringList{folder + "/psub#P#p0#SP#p0sp0.MYI", folder + "/psub#P#p0#SP#p0sp1.MYI",
                           folder + "/psub#P#p1#SP#p1sp0.MYI", folder + "/psub#P#p1#SP#p1sp1.MYI"}));
    // Not partitioned: no list.
    EXPECT_EQ(PartitionIndexPaths(folder + "/nosuch.MYI"), QStringList());

    // Damaged .par files: no list from them (a count past the file, names past their
    // length, a name that is a path), and the partitions' files are then found by name.
    const QByteArray good = ReadFileBytes(folder + "/ph.par");
    ASSERT_GE(good.size(), 28);
    struct Damage
    {
        const char *what;
        int at;
        char byte;
    } const damages[] = {
        // Four partitions: the count at 8, four engine bytes at 12, the names' length at 16,
        // the names from 20.
        {"partition count far too large", 11, char(0x7F)},
        {"names' length past the file", 19, char(0x40)},
        {"names' length too short for four names", 16, char(5)},
        {"a separator in a name", 20, '/'},
    };
    for (const Damage &d : damages) {
        ScopedTempDir dir;
        QByteArray bytes = good;
        bytes[d.at] = d.byte;
        ASSERT_TRUE(WriteFileBytes(dir.path() + "/ph.par", bytes));
        EXPECT_EQ(ReadPartitionNames(dir.path() + "/ph.par"), QStringList()) << d.what;
        for (const char *part : {"p2", "p0"})
            ASSERT_TRUE(QFile::copy(folder + "/ph#P#" + part + ".MYI", dir.path() + "/ph#P#" + part + ".MYI"));
        EXPECT_EQ(PartitionIndexPaths(dir.path() + "/ph.MYI"),
                  (QStringList{dir.path() + "/ph#P#p0.MYI", dir.path() + "/ph#P#p2.MYI"}))
            << d.what;
    }
    // A file cut short.
    ScopedTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.path() + "/ph.par", good.left(10)));
    EXPECT_EQ(ReadPartitionNames(dir.path() + "/ph.par"), QStringList());
}

TEST_F(PartitionedTable, BothSavesKeepEveryPartitionsRows)
{
    REQUIRE_SERVER();
    if (!HasPartitioning(server))
        GTEST_SKIP() << "the test server has no partitioning";
    const QString folder = server.dataDir + "/" + kSrc;
    const QStringList tables{"ph", "psub"};
    {
        ScopedTempDir out;
        {
            CSaveRun run(1, out.path());
            CTableDefinition definition;
            for (const QString &t : tables) {
                ASSERT_EQ(definition.LoadTableDefinition(folder + "/" + t + ".MYI"), 0);
                EXPECT_EQ(run.SaveTable(folder + "/" + t + ".MYI", definition), QStringList{"Table Script Saved"}) << t.toStdString();
            }
            run.Finish();
            EXPECT_EQ(ReadErrorLog(out.path() + "/ErrorLog.txt"), "");
        }
        ASSERT_NO_FATAL_FAILURE(LoadSavedScripts(server, out.path(), "pt_dst", tables));
        for (const QString &t : tables)
            EXPECT_EQ(SortedRows(server, "pt_dst", t), SortedRows(server, kSrc, t)) << t.toStdString();
    }
    ASSERT_TRUE(RecreateDatabase(server, "pt_srv"));
    ASSERT_TRUE(g_connection.Open(QString("Driver={MySQL ODBC 5.1 Driver};Server=%1;Port=%2").arg(server.host).arg(server.port),
                                  server.user, server.password));
    g_bUsingNewDatabase = 1;
    g_strNewDatabase = "pt_srv";
    ScopedTempDir out;
    {
        CSaveRun run(2, out.path(), &g_connection);
        CTableDefinition definition;
        for (const QString &t : tables) {
            ASSERT_EQ(definition.LoadTableDefinition(folder + "/" + t + ".MYI"), 0);
            EXPECT_EQ(run.SaveTable(folder + "/" + t + ".MYI", definition), QStringList{"Table Saved"}) << t.toStdString();
        }
        run.Finish();
        EXPECT_EQ(ReadErrorLog(out.path() + "/ErrorLog.txt"), "");
    }
    g_connection.Close();
    g_strNewDatabase.clear();
    g_bUsingNewDatabase = 0;
    for (const QString &t : tables)
        EXPECT_EQ(SortedRows(server, "pt_srv", t), SortedRows(server, kSrc, t)) << t.toStdString();
}

// A partition whose data files are gone: the rows of the others are saved, and the summary
// and the log say rows are missing (the headers counted them).
TEST_F(PartitionedTable, AMissingPartitionIsNotReportedSaved)
{
    REQUIRE_SERVER();
    if (!HasPartitioning(server))
        GTEST_SKIP() << "the test server has no partitioning";
    const QString folder = server.dataDir + "/" + kSrc;
    ScopedTempDir copy;
    for (const char *ext : {".frm", ".par", "#P#p0.MYI", "#P#p0.MYD", "#P#p1.MYI", "#P#p1.MYD", "#P#p2.MYI"})
        ASSERT_TRUE(QFile::copy(folder + "/ph" + ext, copy.path() + "/ph" + ext)) << ext;
    ScopedTempDir out;
    CSaveRun run(1, out.path());
    CTableDefinition definition;
    ASSERT_EQ(definition.LoadTableDefinition(copy.path() + "/ph.MYI"), 0);
    EXPECT_EQ(run.SaveTable(copy.path() + "/ph.MYI", definition), QStringList{"Table Partly Saved, Rows Lost"});
    run.Finish();
    const QString log = ReadErrorLog(out.path() + "/ErrorLog.txt");
    EXPECT_TRUE(log.contains("the index header counts 5 rows; 3 rows were saved")) << log.toStdString();
}

// The preview shows every partition's rows (their values compared, the shown texts keep the
// preview's CHAR padding), counted together; the total is the partitions' header counts
// added up, or N/A when one of them is not usable (psub's deleted row).
TEST_F(PartitionedTable, PreviewShowsEveryPartitionsRows)
{
    REQUIRE_SERVER();
    if (!HasPartitioning(server))
        GTEST_SKIP() << "the test server has no partitioning";
    const QString folder = server.dataDir + "/" + kSrc;
    struct Case
    {
        const char *table;
        const char *total;
        const char *count;
    } const cases[] = {{"ph", "Total records :\t   5\r\n", "5"}, {"psub", "Total records : \t N/A \r\n", "4"}};
    for (const Case &c : cases) {
        CTableDefinition list;
        ASSERT_EQ(list.LoadTableDefinition(folder + "/" + c.table + ".MYI"), 0);
        CCapturePane pane(list);
        g_bRetrieving = 1;
        RetrieveTableRecords(pane, folder + "/" + c.table + ".MYI");
        g_bRetrieving = 0;
        QStringList shown;
        for (const CapturedRow &row : pane.sink.rows) {
            QStringList cells;
            for (const CapturedCell &cell : row.cells)
                cells << (cell.isNull ? QString("NULL") : QString::fromStdString(cell.saved));
            shown << cells.join('\t');
        }
        shown.sort();
        EXPECT_EQ(shown, SortedRows(server, kSrc, c.table)) << c.table;
        ASSERT_EQ(pane.infoTexts.size(), 1);
        EXPECT_EQ(pane.infoTexts[0],
                  QString("Selected table :\t   ") + c.table + "\r\n" + c.total + "Retrieved records : \t");
        EXPECT_EQ(pane.countText, c.count) << c.table;
    }
}

// A click on the table in the tree previews it: the table has no .MYI or .MYD of its own
// name, only its partitions' files, which the pane must not take for a table without data.
TEST_F(PartitionedTable, TreeClickPreviewsThePartitionsRows)
{
    REQUIRE_SERVER();
    if (!HasPartitioning(server))
        GTEST_SKIP() << "the test server has no partitioning";
    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    h.Recover(server.dataDir + "/" + kSrc);
    h.ClickLabel(h.Item("ph"));
    EXPECT_EQ(p.InfoText(), "Selected table :\t   ph\r\nTotal records :\t   5\r\nRetrieved records : \t");
    EXPECT_EQ(p.m_listTable.previewModel()->rowCount(), 5);
    EXPECT_EQ(p.RecordCountText(), "5");
    p.OnBack();
}
