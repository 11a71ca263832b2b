// The table-data saver: data files and their Load.sql lines, the roll-over at 50 MiB, the
// disk-space guards, Stop in the middle of a table, the outcome rows and the error log, in
// script mode and against the real server.
#include "platform/message_box.h"
#include "platform/status_line.h"
#include "platform/system_paths.h"
#include "saving/ado_connection.h"
#include "saving/ado_recordset.h"
#include "saving/save_settings.h"
#include "saving/table_data_saver.h"
#include "support/file_bytes.h"
#include "support/frm_builder.h"
#include "support/qstring_printer.h"
#include "support/save_runner.h"
#include "support/server_databases_fixture.h"
#include "support/test_env.h"
#include "tablefiles/definition/table_definition.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <thread>

namespace {

// Restores the real free-space query.
struct FreeSpaceOverride
{
    explicit FreeSpaceOverride(std::function<long long(const QString &)> q) { SetFreeSpaceQuery(std::move(q)); }
    ~FreeSpaceOverride() { SetFreeSpaceQuery({}); }
};

// The database name used by the suite's setup, its teardown and IndexPath, so every fixture test
// reads the same server files.
const QString kDb = QStringLiteral("wr_saver");

// Tables of the server in kDb with their classic .frm files in one folder for the suite.
class SaverTables : public CServerDatabasesTest
{
public:
    static void SetUpTestSuite()
    {
        // Without a server this returns early: s_frmDir stays null and s_ready stays false, and
        // TearDownTestSuite then deletes a null pointer, which does nothing.
        if (!TestServer::Available())
            return;
        s_frmDir = new ScopedTempDir;
        const TestServer server = TestServer::FromEnvironment();
        QString error;
        // Each later step is chained onto s_ready with &&, so the first failure skips the
        // remaining steps and its message stays in error.
        s_ready = server.Exec(QString("DROP DATABASE IF EXISTS %1; CREATE DATABASE %1;").arg(kDb), QString(), &error);
        // Rows of about 1 MB: a data line per row of the same size, so the data files roll
        // over after 53 rows.
        for (const auto &[name, rows] : {std::pair<QString, int>{"big120", 120}, {"big280", 280}}) {
            // The sequence table seq_1_to_N yields ids 1 to N; each row also gets a 1,000,000-byte
            // blob. At that size 52 lines stay under the 50 MiB roll-over limit of 52,428,800
            // bytes and 53 lines pass it.
            s_ready = s_ready &&
                      BuildClassicFrmFromColumns(server, kDb, name, {"id INT NOT NULL", "b LONGBLOB", "PRIMARY KEY (id)"},
                                                 s_frmDir->path() + "/" + name + ".frm", &error) &&
                      server.Exec(QString("INSERT INTO %1 SELECT seq, REPEAT('x', 1000000) FROM seq_1_to_%2")
                                      .arg(name)
                                      .arg(rows),
                                  kDb, &error);
        }
        // small holds a NULL and a value with a comma, which the data-line test expects as \N and
        // as an escaped comma. fixsmall is built with ROW_FORMAT=FIXED for the fixed-row decoder
        // test. FLUSH TABLES makes the server write its table files to disk before the tests read
        // or copy them.
        s_ready = s_ready &&
                  BuildClassicFrmFromColumns(server, kDb, "small", {"id INT NOT NULL", "v VARCHAR(20)", "PRIMARY KEY (id)"},
                                             s_frmDir->path() + "/small.frm", &error) &&
                  server.Exec("INSERT INTO small VALUES (1,'a'),(2,NULL),(3,'c,d');", kDb, &error) &&
                  BuildClassicFrmFromColumns(server, kDb, "fixsmall", {"id INT NOT NULL", "c CHAR(5)", "PRIMARY KEY (id)"},
                                             s_frmDir->path() + "/fixsmall.frm", &error, "ROW_FORMAT=FIXED") &&
                  server.Exec("INSERT INTO fixsmall VALUES (1,'a'),(2,'b'),(3,'c'); FLUSH TABLES;", kDb, &error);
        if (!s_ready)
            s_error = error;
    }
    static void TearDownTestSuite()
    {
        if (TestServer::Available())
            TestServer::FromEnvironment().Exec(QString("DROP DATABASE IF EXISTS %1;").arg(kDb));
        delete s_frmDir;
        s_frmDir = nullptr;
    }

protected:
    // Fails every fixture test whose suite setup did not complete, and prints the first error the
    // setup collected.
    void PrepareServer() override { ASSERT_TRUE(s_ready) << s_error.toStdString(); }
    // Loads the definition of a suite table.
    void Load(CTableDefinition &definition, const QString &name)
    {
        // The path names an index in the suite's .frm folder, where only name.frm was written; the
        // assertion expects 0 from a successful load.
        ASSERT_EQ(definition.LoadTableDefinition(s_frmDir->path() + "/" + name + ".MYI"), 0);
    }
    // Points into the live server's data directory. Tests that alter index bytes therefore copy
    // the files elsewhere first rather than editing them in place.
    QString IndexPath(const QString &name) const { return server.dataDir + "/" + kDb + "/" + name + ".MYI"; }

    static inline ScopedTempDir *s_frmDir = nullptr;
    static inline bool s_ready = false;
    static inline QString s_error;
};

} // namespace

TEST(TableDataSaver, NamesAndLoadLine)
{
    EXPECT_EQ(TableNameFromIndexPath("/d/shop/DAILY.MYI"), "DAILY");
    EXPECT_EQ(TableNameFromIndexPath("/d/shop/ARMY.MYI"), "ARMY");
    // Only the final .MYI extension is stripped, so t.MYI.MYI keeps the inner .MYI.
    EXPECT_EQ(TableNameFromIndexPath("/d/shop/t.MYI.MYI"), "t.MYI");
    // The number in parentheses is the data file's index within the table, counting from 0.
    EXPECT_EQ(DataFileName("t1", 0), "t1_Insert.isql(0)");
    EXPECT_EQ(DataFileName("t1", 12), "t1_Insert.isql(12)");
    // A slash in the table name becomes an underscore, which keeps the file inside the save
    // folder.
    EXPECT_EQ(DataFileName("a/b", 1), "a_b_Insert.isql(1)");
    EXPECT_EQ(BuildLoadLine("/out", "DAILY_Insert.isql(0)", "DAILY"),
              "SET time_zone='+00:00'; load data local infile '/out/DAILY_Insert.isql(0)' into table `DAILY` CHARACTER "
              "SET binary FIELDS TERMINATED BY ',' LINES TERMINATED BY '\\r\\n';\r\n");
    // Backslashes from the third character on are doubled, quotes escaped, backquotes doubled.
    EXPECT_EQ(BuildLoadLine("\\\\srv\\out", "t_Insert.isql(0)", "t`x"),
              "SET time_zone='+00:00'; load data local infile '\\\\srv\\\\out/t_Insert.isql(0)' into table `t``x` "
              "CHARACTER SET binary FIELDS TERMINATED BY ',' LINES TERMINATED BY '\\r\\n';\r\n");
    // Offset 47 is the first character after "SET time_zone='+00:00'; load data local infile ",
    // which is the opening quote. The 30 characters taken are the quoted path with its apostrophe
    // escaped, followed by " into".
    EXPECT_EQ(BuildLoadLine("/it's", "t_Insert.isql(0)", "t").mid(47, 30), "'/it\\'s/t_Insert.isql(0)' into");
    // A folder's name is written in the file system's encoding (UTF-8), one byte a character
    // of the line.
    EXPECT_EQ(BuildLoadLine(QString::fromUtf8("/sauv\xC3\xA9"), "t_Insert.isql(0)", "t").mid(47, 26),
              QString::fromLatin1("'/sauv\xC3\xA9/t_Insert.isql(0)'"));
}

TEST(TableDataSaver, StopRequestedBeforeTheStart)
{
    ScopedTempDir out;
    CSaveRun run(1, out.path());
    // The stop flag is set before SaveTable runs, so neither the missing index path nor the empty
    // definition is ever read.
    g_bStopSaving = 1;
    CTableDefinition definition;
    // The 4 passed here becomes the leading field of the outcome row checked on the next line.
    EXPECT_EQ(run.SaveTable("/nowhere/db/t9.MYI", definition, 4), QStringList{"Saving Aborted"});
    EXPECT_EQ(run.rows, QStringList{"4|t9|Saving Aborted"});
    EXPECT_EQ(LastStatusLineText(), "Ready");
    run.Finish();
    EXPECT_EQ(ReadErrorLog(out.path() + "/ErrorLog.txt"), "t9 : Saving Aborted");
    EXPECT_EQ(ReadFileBytesOrMissing(out.path() + "/Load.sql"), QByteArray());
    // No structure file is written, so the stop is acted on before the create script.
    EXPECT_FALSE(QFile::exists(out.path() + "/t9_Create.csql"));
}

TEST(TableDataSaver, MissingOrEmptyDataFileSavesTheStructure)
{
    ScopedTempDir db, out;
    // The temporary QFile creates a zero-length e.MYD and closes it at the end of the statement.
    // m.MYD is never created, so the two calls below cover an empty data file and a missing one.
    QFile(db.path() + "/e.MYD").open(QIODevice::WriteOnly); // empty
    CSaveRun run(1, out.path());
    CTableDefinition definition;
    definition.m_arrColumnNames = QStringList{"a"};
    definition.m_columns.push_back(COLUMNINFO{11, 3, 1});
    EXPECT_EQ(run.SaveTable(db.path() + "/e.MYI", definition), QStringList{"Table Script Saved"});
    EXPECT_EQ(run.SaveTable(db.path() + "/m.MYI", definition), QStringList{"Table Script Saved"});
    run.Finish();
    EXPECT_TRUE(QFile::exists(out.path() + "/e_Create.csql"));
    EXPECT_TRUE(QFile::exists(out.path() + "/m_Create.csql"));
    EXPECT_FALSE(QFile::exists(out.path() + "/e_Insert.isql(0)"));
    // Neither table has a data file to list, so Load.sql stays empty.
    EXPECT_EQ(ReadFileBytesOrMissing(out.path() + "/Load.sql"), QByteArray());
}

// An index that counts rows while the data file is missing or empty: the rows are lost and
// the table is not reported saved, though its structure is written.
TEST_F(SaverTables, IndexCountingRowsWithoutTheirDataFileIsNotSaved)
{
    ScopedTempDir db, out;
    // Both copies keep small's index, which counts 3 rows. That is the difference from the
    // structure-only case above, where no index header counts any rows.
    ASSERT_TRUE(CopyFileReplacing(IndexPath("small"), db.path() + "/gone.MYI"));
    ASSERT_TRUE(CopyFileReplacing(IndexPath("small"), db.path() + "/emptied.MYI"));
    ASSERT_TRUE(WriteFileBytes(db.path() + "/emptied.MYD", QByteArray()));
    CTableDefinition definition;
    Load(definition, "small");
    CSaveRun run(1, out.path());
    EXPECT_EQ(run.SaveTable(db.path() + "/gone.MYI", definition), QStringList{"Table not Saved"});
    EXPECT_EQ(run.SaveTable(db.path() + "/emptied.MYI", definition), QStringList{"Table not Saved"});
    run.Finish();
    EXPECT_TRUE(QFile::exists(out.path() + "/gone_Create.csql"));
    EXPECT_EQ(ReadErrorLog(out.path() + "/ErrorLog.txt"),
              "gone : the index counts 3 rows, but the data file is missing; no row was saved\r\n"
              "emptied : the index counts 3 rows, but the data file is empty; no row was saved\r\n");
}

TEST_F(SaverTables, DataLinesEndInOneCrLfAndLoadSqlListsTheFile)
{
    ScopedTempDir out;
    CTableDefinition definition;
    Load(definition, "small");
    {
        // The run is scoped to this block, so it ends at the closing brace, before the output
        // files are read.
        CSaveRun run(1, out.path());
        EXPECT_EQ(run.SaveTable(IndexPath("small"), definition), QStringList{"Table Script Saved"});
    }
    // NULL is written as \N and a comma inside a value is escaped with a backslash. Each row ends
    // in exactly one CR LF.
    EXPECT_EQ(ReadFileBytesOrMissing(out.path() + "/small_Insert.isql(0)"), "1,a\r\n2,\\N\r\n3,c\\,d\r\n");
    EXPECT_EQ(ReadFileBytesOrMissing(out.path() + "/Load.sql"),
              "SET time_zone='+00:00'; load data local infile '" + out.path().toUtf8() +
                  "/small_Insert.isql(0)' into table `small` CHARACTER SET binary FIELDS TERMINATED BY ',' LINES TERMINATED BY "
                  "'\\r\\n';\r\r\n");
    // The shared data file is closed once the table is done.
    EXPECT_FALSE(g_fileInsertData.IsOpen());
}

TEST_F(SaverTables, ADataFileThatCannotBeCreatedIsReportedAndNotListed)
{
    ScopedTempDir out;
    CTableDefinition definition;
    Load(definition, "small");
    CSaveRun run(1, out.path());
    // The save folder is changed after the run is created. The data file then targets a folder
    // that does not exist, while ErrorLog.txt and Load.sql are still read from out.
    g_strSaveFolder = out.path() + "/missing";
    EXPECT_EQ(run.SaveTable(IndexPath("small"), definition), QStringList{"Table not Saved"});
    run.Finish();
    EXPECT_TRUE(ReadErrorLog(out.path() + "/ErrorLog.txt").contains("missing/small_Insert.isql(0)"));
    EXPECT_EQ(ReadFileBytesOrMissing(out.path() + "/Load.sql"), QByteArray());
}

TEST_F(SaverTables, RollsOverPast50MiBIntoThreeDataFiles)
{
    ScopedTempDir out;
    CTableDefinition definition;
    Load(definition, "big120");
    {
        CSaveRun run(1, out.path());
        EXPECT_EQ(run.SaveTable(IndexPath("big120"), definition), QStringList{"Table Script Saved"});
    }
    QByteArray load = ReadFileBytesOrMissing(out.path() + "/Load.sql");
    const QList<QByteArray> lines = load.split('\n');
    // Splitting on '\n' leaves an empty last piece because the final line ends in a newline.
    ASSERT_EQ(lines.size(), 4); // three lines and the empty rest
    int rows = 0;
    for (int n = 0; n < 3; ++n) {
        const QString name = "big120_Insert.isql(" + QString::number(n) + ")";
        EXPECT_TRUE(lines[n].contains(name.toLatin1())) << n;
        const QByteArray data = ReadFileBytesOrMissing(out.path() + "/" + name);
        EXPECT_FALSE(data.contains("\r\r\n"));
        EXPECT_TRUE(data.endsWith("\r\n"));
        rows += data.count('\n');
        if (n < 2) {
            // A file rolls over only after the line that takes it past the limit, so files 0 and 1
            // each exceed the limit by less than one roughly 1 MB line. With 53 lines per full
            // file, 120 rows split into 53 + 53 + 14.
            EXPECT_GT(data.size(), kDataFileRollOverBytes);
            EXPECT_LT(data.size(), kDataFileRollOverBytes + 1100000);
        }
    }
    EXPECT_EQ(rows, 120);
    EXPECT_FALSE(QFile::exists(out.path() + "/big120_Insert.isql(3)"));
}

TEST_F(SaverTables, DiskSpaceAbortAtTheFifthRollOverWith300MiBFree)
{
    ScopedTempDir out;
    CTableDefinition definition;
    Load(definition, "big280");
    CScriptedMessageBoxes boxes;
    // The fake query reports a fixed 300 MiB however much the data files have grown.
    FreeSpaceOverride space([](const QString &) { return 300LL * 1024 * 1024; });
    CSaveRun run(1, out.path());
    // An empty status list means no outcome text is returned for the table. The box and the flags
    // checked next carry the abort instead.
    EXPECT_EQ(run.SaveTable(IndexPath("big280"), definition), QStringList{});
    EXPECT_EQ(g_bStopSaving.load(), 1);
    EXPECT_EQ(g_bSaving.load(), 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Saving aborted ,disk space is not available");
    EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Error);
    run.Finish();
    // The table is not saved whole: the log says why and how far it got.
    const QString log = ReadErrorLog(out.path() + "/ErrorLog.txt");
    EXPECT_TRUE(log.startsWith("big280 : saving aborted, disk space is not available; ")) << log.toStdString();
    EXPECT_TRUE(log.endsWith(" rows were saved\r\n")) << log.toStdString();
    EXPECT_EQ(log.count("\r\n"), 1);
    // Data file 5 exists, empty, and is listed; no sixth.
    EXPECT_EQ(QFileInfo(out.path() + "/big280_Insert.isql(5)").size(), 0);
    EXPECT_TRUE(QFileInfo::exists(out.path() + "/big280_Insert.isql(5)"));
    EXPECT_FALSE(QFileInfo::exists(out.path() + "/big280_Insert.isql(6)"));
    EXPECT_EQ(ReadFileBytesOrMissing(out.path() + "/Load.sql").count("load data"), 6);
    EXPECT_FALSE(g_fileInsertData.IsOpen());
}

TEST_F(SaverTables, AFreeSpaceQueryThatFailsSetsNoGuard)
{
    ScopedTempDir out;
    CTableDefinition definition;
    Load(definition, "big120");
    // A query result of -1 leaves the guard unset, so all 120 rows are saved and the stop flag
    // stays clear.
    FreeSpaceOverride space([](const QString &) { return -1LL; });
    CSaveRun run(1, out.path());
    EXPECT_EQ(run.SaveTable(IndexPath("big120"), definition), QStringList{"Table Script Saved"});
    EXPECT_EQ(g_bStopSaving.load(), 0);
}

TEST_F(SaverTables, StopInTheMiddleOfATable)
{
    ScopedTempDir out;
    CTableDefinition definition;
    Load(definition, "big280");
    CSaveRun run(1, out.path());
    // The user's Stop, as the dialog gives it, once the first 10 MB are on disk.
    std::atomic<bool> done{false};
    // The thread polls the size of data file 0 and sets both flags once 10 MB are written. The
    // done flag lets it exit instead of spinning if the save finishes first.
    std::thread stopper([&] {
        const QString first = out.path() + "/big280_Insert.isql(0)";
        while (!done && QFileInfo(first).size() < 10000000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        g_bSaving = 0;
        g_bStopSaving = 1;
    });
    // The 2 passed here is the row number used in the table's outcome row.
    const QStringList status = run.SaveTable(IndexPath("big280"), definition, 2);
    done = true;
    stopper.join();
    EXPECT_EQ(status, QStringList{"Saving Aborted"});
    EXPECT_EQ(LastStatusLineText(), "Ready");
    EXPECT_FALSE(g_fileInsertData.IsOpen());
    run.Finish();
    EXPECT_EQ(ReadErrorLog(out.path() + "/ErrorLog.txt"), "big280 : Saving Aborted");
    const QByteArray data = ReadFileBytesOrMissing(out.path() + "/big280_Insert.isql(0)");
    // The file ends on a complete line, so the stop lands between rows and never cuts one in half.
    EXPECT_TRUE(data.endsWith("\r\n"));
    EXPECT_LT(data.count('\n'), 60);
}

namespace {

QString OdbcConnectionString(const TestServer &server)
{
    return server.ConnectionString();
}

} // namespace

TEST_F(SaverTables, ServerModeRowsGoToTheServer)
{
    ScopedTempDir out;
    CTableDefinition definition;
    Load(definition, "small");
    ASSERT_TRUE(server.Exec("DROP DATABASE IF EXISTS wr_saver_dst; CREATE DATABASE wr_saver_dst;"));
    ASSERT_TRUE(g_connection.Open(OdbcConnectionString(server), server.user, server.password));
    // These globals send the rows to a separate database. They are reset at the end because later
    // tests share them.
    g_bUsingNewDatabase = 1;
    g_strNewDatabase = "wr_saver_dst";
    int spaceQueries = 0;
    QString askedFor;
    {
        FreeSpaceOverride space([&](const QString &path) {
            ++spaceQueries;
            askedFor = path;
            // Reports 1 TiB free so the guard never fires, while still recording each call and the
            // path it was asked about.
            return 1LL << 40;
        });
        CSaveRun run(2, out.path(), &g_connection);
        EXPECT_EQ(run.SaveTable(IndexPath("small"), definition), QStringList{"Table Saved"});
    }
    // The server's data directory is asked before every row.
    EXPECT_EQ(spaceQueries, 3);
    // Both paths are canonicalised so that symlinks or trailing separators do not break the
    // comparison.
    EXPECT_EQ(QDir(askedFor).canonicalPath(), QDir(server.dataDir).canonicalPath());
    EXPECT_EQ(server.Query("SELECT * FROM small ORDER BY id", "wr_saver_dst"),
              (QStringList{"1\ta", "2\tNULL", "3\tc,d"}));
    EXPECT_FALSE(QFile::exists(out.path() + "/Load.sql"));

    // Too little space on the server's volume stops before the first row.
    {
        CScriptedMessageBoxes boxes;
        // A free space of only 1023 bytes makes the guard stop the run before the first row is
        // sent.
        FreeSpaceOverride space([](const QString &) { return 1023LL; });
        CSaveRun run(2, out.path(), &g_connection);
        EXPECT_EQ(run.SaveTable(IndexPath("small"), definition), QStringList{});
        EXPECT_EQ(boxes.texts(), QStringList{"Saving aborted ,disk space is not available"});
        EXPECT_EQ(g_bStopSaving.load(), 1);
    }
    // After the first run left 3 rows, a count of 0 shows that the second run's table ends up with
    // no rows.
    EXPECT_EQ(server.Query("SELECT COUNT(*) FROM small", "wr_saver_dst"), QStringList{"0"});
    g_connection.Close();
    g_strNewDatabase.clear();
    g_bUsingNewDatabase = 0;
    server.Exec("DROP DATABASE IF EXISTS wr_saver_dst;");
}

TEST_F(SaverTables, ServerThatGoesAwayDuringASave)
{
    ScopedTempDir out;
    CTableDefinition definition;
    Load(definition, "small");
    ASSERT_TRUE(server.Exec("DROP DATABASE IF EXISTS wr_saver_gone; CREATE DATABASE wr_saver_gone;"));
    ASSERT_TRUE(g_connection.Open(OdbcConnectionString(server), server.user, server.password));
    QString id;
    {
        // The recordset lives only in this block. It reads the saver connection's id so that a
        // separate admin connection can kill it later.
        CADORecordset rs(&g_connection);
        ASSERT_TRUE(rs.Open("SELECT CONNECTION_ID() AS id", 1));
        ASSERT_TRUE(rs.GetFieldValue("id", id));
    }
    g_bUsingNewDatabase = 1;
    g_strNewDatabase = "wr_saver_gone";
    int calls = 0;
    const TestServer admin = server;
    {
        // The connection is killed before the second row.
        FreeSpaceOverride space([&](const QString &) {
            // The second query happens before the second row, so the first row is inserted and
            // rows 2 and 3 are refused.
            if (++calls == 2)
                admin.Exec("KILL CONNECTION " + id);
            return 1LL << 40;
        });
        CSaveRun run(2, out.path(), &g_connection);
        const QStringList status = run.SaveTable(IndexPath("small"), definition);
        run.Finish();
        // Every failed insert is logged, one line each, then the count with the first error
        // and the header's count against the rows saved; the table does not read as saved.
        const QString log = ReadErrorLog(out.path() + "/ErrorLog.txt");
        // The four lines are the two refused inserts, the refusal count with the first error, and
        // the header's count compared with the rows saved.
        EXPECT_EQ(log.count("\r\n"), 4) << log.toStdString();
        EXPECT_TRUE(log.contains("small : 2 of 3 rows were refused by the server; the first error: ")) << log.toStdString();
        EXPECT_TRUE(log.contains("small : the index header counts 3 rows; 1 rows were saved")) << log.toStdString();
        EXPECT_EQ(status, QStringList{"Table Partly Saved, Rows Lost"});
    }
    EXPECT_EQ(server.Query("SELECT COUNT(*) FROM small", "wr_saver_gone"), QStringList{"1"});
    g_connection.Close();
    g_strNewDatabase.clear();
    g_bUsingNewDatabase = 0;
    server.Exec("DROP DATABASE IF EXISTS wr_saver_gone;");
}

// Server mode without a usable connection: the create statement is refused, its message is
// logged, and the table reads "Not Saved" with no row sent.
TEST(TableDataSaver, RefusedCreateGivesNotSaved)
{
    ScopedTempDir db, out;
    {
        QFile data(db.path() + "/t.MYD");
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        // Twenty non-zero bytes make the data file non-empty, so the save goes past the
        // structure-only case and tries to create the table on the server.
        data.write(QByteArray(20, '\x01'));
    }
    // The connection is default-constructed and never opened, so the create statement is refused.
    CADOConnection closed;
    CTableDefinition definition;
    definition.m_arrColumnNames = QStringList{"a"};
    definition.m_columns.push_back(COLUMNINFO{11, 3, 1});
    CSaveRun run(2, out.path(), &closed);
    EXPECT_EQ(run.SaveTable(db.path() + "/t.MYI", definition, 7), QStringList{"Not Saved"});
    EXPECT_EQ(run.rows, QStringList{"7|t|Not Saved"});
    run.Finish();
    const QString log = ReadErrorLog(out.path() + "/ErrorLog.txt");
    EXPECT_TRUE(log.endsWith("\r\n")) << log.toStdString();
    EXPECT_EQ(log.count("\r\n"), 1);
}

// The header's record count does not bound the saved rows: 0, or a count that reads as
// negative, still saves every row of the data file.
TEST_F(SaverTables, TheRecordCountDoesNotBoundTheRows)
{
    CTableDefinition definition;
    Load(definition, "small");
    // Two record counts are tried: zero, and the bytes FF FF FF F0, which read as negative when
    // taken as a signed value.
    for (const QByteArray &count : {QByteArray("\x00\x00\x00\x00", 4), QByteArray("\xFF\xFF\xFF\xF0", 4)}) {
        ScopedTempDir copy, out;
        ASSERT_TRUE(QFile::copy(server.dataDir + "/" + kDb + "/small.MYD", copy.path() + "/small.MYD"));
        QByteArray index = ReadFileBytesOrMissing(IndexPath("small"));
        // The size must exceed 36 so that the four bytes at offset 32 exist.
        ASSERT_GT(index.size(), 36);
        // Overwrites the four bytes at offset 32, which hold the header's record count.
        index.replace(32, 4, count);
        {
            QFile f(copy.path() + "/small.MYI");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(index);
        }
        {
            CSaveRun run(1, out.path());
            EXPECT_EQ(run.SaveTable(copy.path() + "/small.MYI", definition), QStringList{"Table Script Saved"});
        }
        EXPECT_EQ(ReadFileBytesOrMissing(out.path() + "/small_Insert.isql(0)"), "1,a\r\n2,\\N\r\n3,c\\,d\r\n");
    }
}

// A fixed row the decoder gives up on (a layout entry of width 0 in a usable header) ends
// the table as "Table not Saved"; its data file stays listed and is closed, and the next
// table starts its own data file 0.
TEST_F(SaverTables, AFailedFixedRowEndsTheTable)
{
    ScopedTempDir copy, out;
    ASSERT_TRUE(QFile::copy(server.dataDir + "/" + kDb + "/fixsmall.MYD", copy.path() + "/fixsmall.MYD"));
    QByteArray index = ReadFileBytesOrMissing(IndexPath("fixsmall"));
    // The header length is the big-endian 16-bit value in bytes 6 and 7.
    const int headerLength = (static_cast<unsigned char>(index[6]) << 8) | static_cast<unsigned char>(index[7]);
    // The last column-layout entry (7 bytes: type, width, null bit, null position) is the
    // header's last; its width becomes 0.
    ASSERT_EQ(index.mid(headerLength - 7, 4), QByteArray("\x00\x00\x00\x05", 4));
    index[headerLength - 4] = 0;
    {
        QFile f(copy.path() + "/fixsmall.MYI");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(index);
    }
    CTableDefinition definition;
    Load(definition, "fixsmall");
    CSaveRun run(1, out.path());
    EXPECT_EQ(run.SaveTable(copy.path() + "/fixsmall.MYI", definition), QStringList{"Table not Saved"});
    EXPECT_FALSE(g_fileInsertData.IsOpen());
    // Data file 0 was created and is listed, but it is left empty because the first row fails.
    EXPECT_EQ(ReadFileBytesOrMissing(out.path() + "/fixsmall_Insert.isql(0)"), QByteArray());
    Load(definition, "small");
    EXPECT_EQ(run.SaveTable(IndexPath("small"), definition), QStringList{"Table Script Saved"});
    run.Finish();
    // One line lists fixsmall's empty file and one lists small's file.
    EXPECT_EQ(ReadFileBytesOrMissing(out.path() + "/Load.sql").count("load data"), 2);
    // small starts its own data file 0 and writes all 3 of its rows there.
    EXPECT_EQ(ReadFileBytesOrMissing(out.path() + "/small_Insert.isql(0)").count("\r\n"), 3);
}
