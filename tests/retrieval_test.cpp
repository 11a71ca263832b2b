// The preview's retrieval over whole tables: real classic files, server-made files with a
// damaged index or a destroyed row block, a data file larger than 4 GB, the block scans,
// the record-count limit, stops, and the run's texts.
#include "support/file_bytes.h"
#include "support/row_blocks.h"
#include "support/row_capture.h"
#include "support/server_databases_fixture.h"
#include "support/test_env.h"

#include "platform/status_line.h"
#include "tablefiles/datafile/row_block_walker.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/folder/table_file_paths.h"
#include "tablefiles/preview/record_retrieval.h"
#include "tablefiles/run_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

const QString kDb = QStringLiteral("rt2_ret");

struct PreviewRun
{
    std::unique_ptr<CTableDefinition> list = std::make_unique<CTableDefinition>();
    std::unique_ptr<CDefinitionMaker> maker = std::make_unique<CDefinitionMaker>();
    std::unique_ptr<CCapturePane> pane;

    void Retrieve(const QString &indexPath)
    {
        pane = std::make_unique<CCapturePane>(*list);
        g_bRetrieving = 1;
        RetrieveTableRecords(*pane, indexPath);
        g_bRetrieving = 0;
    }
};

bool CopyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

// The table of one test case: "t_" and the case's name. CTest runs every case as a
// process of its own, several at a time against one server, so cases that shared a table
// would drop and refill it under each other's feet.
QString CaseTableName()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return (QStringLiteral("t_") + QString::fromLatin1(info->name()).toLower()).left(64);
}

// A small dynamic table made by the server, with its rows as the server returns them.
class ServerTableTest : public CServerDatabasesTest
{
protected:
    void PrepareServer() override
    {
        table = CaseTableName();
        ASSERT_NO_FATAL_FAILURE(CreateDatabase(kDb));
        QString error;
        ASSERT_TRUE(server.Exec(QStringLiteral(
                                    "DROP TABLE IF EXISTS %1;"
                                    "CREATE TABLE %1 (id INT NOT NULL PRIMARY KEY, name VARCHAR(30), note TEXT, "
                                    "qty SMALLINT, tag CHAR(8), big MEDIUMBLOB) ENGINE=MyISAM DEFAULT CHARSET=latin1;"
                                    "INSERT INTO %1 VALUES (1,'one','first',1,'a',NULL),(2,NULL,NULL,NULL,NULL,NULL),"
                                    "(3,'three',REPEAT('n',500),-3,'tag   ',REPEAT(CONCAT('z',CHAR(0)),40000)),"
                                    "(4,'',' ',0,'',''),(5,REPEAT('f',30),'last',32767,'full tag','x');"
                                    "FLUSH TABLES %1;")
                                    .arg(table),
                                kDb, &error))
            << error.toStdString();
        folder = server.dataDir + QLatin1Char('/') + kDb;
        columns = QStringList{"id", "name", "note", "qty", "tag", "big"};
        expected = ServerRowsHex(server, kDb, columns, QStringLiteral("FROM ") + table, &error);
        ASSERT_EQ(expected.size(), 5u) << error.toStdString();
    }

    // The server's file of the table with the given extension (".MYD", ".MYI", ".frm").
    QString ServerFile(const char *ext) const { return folder + QLatin1Char('/') + table + QLatin1String(ext); }

    void LoadDefinition(PreviewRun &run)
    {
        QString error;
        ASSERT_TRUE(DefinitionFromServer(server, kDb, table, *run.list, *run.maker, &error)) << error.toStdString();
    }

    // The captured rows are exactly want, cell by cell.
    static void ExpectRows(const PreviewRun &run, const std::vector<std::vector<ServerCell>> &want)
    {
        ASSERT_EQ(run.pane->sink.rows.size(), want.size());
        for (size_t r = 0; r < want.size(); ++r) {
            const CapturedRow &row = run.pane->sink.rows[r];
            ASSERT_EQ(row.cells.size(), want[r].size()) << "row " << r;
            for (size_t c = 0; c < row.cells.size(); ++c) {
                if (want[r][c].isNull)
                    EXPECT_TRUE(row.cells[c].isNull) << "row " << r << " col " << c;
                else
                    EXPECT_EQ(row.cells[c].saved, want[r][c].bytes.toStdString()) << "row " << r << " col " << c;
            }
        }
    }

    // The captured rows are exactly the server's rows, less the row numbered skip (none
    // when skip is past the end).
    void ExpectServerRows(const PreviewRun &run, size_t skip = SIZE_MAX) const
    {
        std::vector<std::vector<ServerCell>> want;
        for (size_t r = 0; r < expected.size(); ++r)
            if (r != skip)
                want.push_back(expected[r]);
        ExpectRows(run, want);
    }

    // Overwrites the header of the row block numbered row in a copy of the table's files
    // and previews the copy: the run must end, leave its input unchanged, and bring back
    // every other row exactly as the server has it (the damaged row itself is lost: its
    // length was in its header).
    void ExpectDamagedBlockPassedOver(size_t row)
    {
        const auto blocks = RowBlocks(ServerFile(".MYD"));
        ASSERT_EQ(blocks.size(), expected.size()) << "the server's file is not one block per row";
        ASSERT_LT(row, blocks.size());
        const QByteArray sound = ReadFileBytes(ServerFile(".MYD"));
        struct Garbage
        {
            const char *name;
            char byte;
        };
        const Garbage garbage[] = {{"0xEE", '\xEE'}, {"zeros (a deleted block too short to be one)", '\0'}, {"0xFF", '\xFF'}};
        for (const Garbage &g : garbage) {
            SCOPED_TRACE("row " + std::to_string(row) + ", " + g.name);
            ScopedTempDir tmp;
            QByteArray bytes = sound;
            const auto [start, headerLength] = blocks[row];
            for (int i = 0; i < headerLength; ++i)
                bytes[static_cast<qsizetype>(start + i)] = g.byte;
            const QString myd = tmp.path() + QStringLiteral("/t.MYD");
            const QString myi = tmp.path() + QStringLiteral("/t.MYI");
            ASSERT_TRUE(WriteFileBytes(myd, bytes));
            ASSERT_TRUE(CopyFile(ServerFile(".MYI"), myi));
            const QString sums = FileSha256(myd) + FileSha256(myi);

            PreviewRun run;
            LoadDefinition(run);
            run.Retrieve(myi);
            ExpectServerRows(run, row);
            EXPECT_EQ(run.pane->countText, QString::number(expected.size() - 1));
            EXPECT_EQ(LastStatusLineText(), QStringLiteral("Ready"));
            EXPECT_EQ(FileSha256(myd) + FileSha256(myi), sums) << "the retrieval changed its input";
        }
    }

    QString table;
    QString folder;
    QStringList columns;
    std::vector<std::vector<ServerCell>> expected;
};

} // namespace

TEST(RetrievalNames, TableNameFromPath)
{
    EXPECT_EQ(GetTableNameFromPath(QStringLiteral("/data/shop/ARMY.MYI")), QStringLiteral("ARMY"));
    EXPECT_EQ(GetTableNameFromPath(QStringLiteral("ARMY.MYI")), QStringLiteral("ARMY"));
    EXPECT_EQ(GetTableNameFromPath(QStringLiteral("/data/shop/t.MYI.MYI")), QStringLiteral("t.MYI"));
    EXPECT_EQ(GetTableNameFromPath(QStringLiteral("/data/shop/t.myi")), QStringLiteral("t.myi"));
    EXPECT_EQ(GetTableNameFromPath(QStringLiteral("C:\\db\\orders.MYI")), QStringLiteral("orders"));
    EXPECT_EQ(DataFilePathFromIndexPath(QStringLiteral("/d.b/t.MYI")), QStringLiteral("/d.b/t.MYD"));
    EXPECT_EQ(DataFilePathFromIndexPath(QStringLiteral("/d.b/t")), QStringLiteral("/d.b/t.MYD"));
}

// The mysql.help_topic tables of two classic servers: dynamic rows, TEXT columns, utf8.
// The server itself opens a copy of the same files; its SELECT is the oracle. The files are
// read in place and are unchanged afterwards.
TEST(RetrievalRealFiles, HelpTopicMatchesTheServer)
{
    REQUIRE_FIXTURES();
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    for (const QString &version : {QStringLiteral("mysql51"), QStringLiteral("mysql55")}) {
        SCOPED_TRACE(version.toStdString());
        const QString src = FixturesDir() + QLatin1Char('/') + version + QStringLiteral("/mysql");
        const QString db = QStringLiteral("rt2_fx_") + version;
        ASSERT_TRUE(RecreateDatabase(server, db));
        QString error;
        for (const char *ext : {".frm", ".MYD", ".MYI"})
            ASSERT_TRUE(CopyFile(src + QStringLiteral("/help_topic") + ext,
                                 server.dataDir + QLatin1Char('/') + db + QStringLiteral("/help_topic") + ext));
        ASSERT_TRUE(server.Exec(QStringLiteral("FLUSH TABLES"), QString(), &error));

        QStringList sums;
        for (const char *ext : {".frm", ".MYD", ".MYI"})
            sums << FileSha256(src + QStringLiteral("/help_topic") + ext);

        PreviewRun run;
        ASSERT_TRUE(DefinitionFromServer(server, db, QStringLiteral("help_topic"), *run.list, *run.maker, &error))
            << error.toStdString();
        run.Retrieve(src + QStringLiteral("/help_topic.MYI"));

        const QStringList columns = run.list->m_arrColumnNames;
        const auto expected = ServerRowsHex(server, db, columns, QStringLiteral("FROM help_topic"), &error);
        ASSERT_GT(expected.size(), 400u) << error.toStdString();
        ASSERT_EQ(run.pane->sink.rows.size(), expected.size());
        EXPECT_TRUE(run.pane->sink.abandoned.empty());
        EXPECT_EQ(run.pane->countText, QString::number(expected.size()));
        auto type = run.list->m_columns.begin();
        std::vector<int> types;
        for (; type != run.list->m_columns.end(); ++type)
            types.push_back(type->nType);
        for (size_t r = 0; r < expected.size(); ++r) {
            const CapturedRow &row = run.pane->sink.rows[r];
            ASSERT_EQ(row.cells.size(), expected[r].size()) << "row " << r;
            for (size_t c = 0; c < row.cells.size(); ++c) {
                const std::string want = expected[r][c].bytes.toStdString();
                EXPECT_EQ(row.cells[c].saved, want) << "row " << r << " column " << c;
                // The preview cell: the server's bytes, or the size text of a long TEXT.
                const bool sizeText = types[c] >= MYSQL_TYPE_MEDIUM_BLOB && types[c] <= MYSQL_TYPE_BLOB && want.size() > 255;
                if (sizeText)
                    EXPECT_EQ(row.cells[c].shown.rfind("BLOB [", 0), 0u) << "row " << r << " column " << c;
                else
                    EXPECT_EQ(row.cells[c].shown, want) << "row " << r << " column " << c;
            }
        }
        QStringList after;
        for (const char *ext : {".frm", ".MYD", ".MYI"})
            after << FileSha256(src + QStringLiteral("/help_topic") + ext);
        EXPECT_EQ(after, sums) << "a source file changed";
    }
}

// A table of 5-byte fixed rows: the last row starts five bytes before the end of the file
// and is read like every other (a row lost there would be data lost).
TEST(RetrievalRealFiles, FiveByteRowsKeepTheLastRow)
{
    REQUIRE_FIXTURES();
    PreviewRun run;
    run.maker->Fill(*run.list, {{QStringLiteral("id"), MYSQL_TYPE_LONG, 11, 0, false}});
    run.Retrieve(FixturesDir() + QStringLiteral("/std/test/bug36055.MYI"));
    ASSERT_EQ(run.pane->sink.rows.size(), 2u);
    EXPECT_EQ(run.pane->sink.rows[0].cells.at(0).saved, "1");
    EXPECT_EQ(run.pane->sink.rows[1].cells.at(0).saved, "2");
}

TEST_F(ServerTableTest, UsableHeaderReadsEveryRowAndLeavesTheFilesAlone)
{
    REQUIRE_SERVER();
    PreviewRun run;
    LoadDefinition(run);
    const char *const exts[] = {".MYD", ".MYI", ".frm"};
    QStringList before;
    for (const char *ext : exts)
        before << FileSha256(ServerFile(ext));
    run.Retrieve(ServerFile(".MYI"));
    ExpectServerRows(run);
    ASSERT_EQ(run.pane->infoTexts.size(), 1);
    EXPECT_EQ(run.pane->infoTexts[0], QStringLiteral("Selected table :\t   ") + table +
                                             QStringLiteral("\r\nTotal records :\t   5\r\nRetrieved records : \t"));
    EXPECT_EQ(run.pane->clearCount, 1);
    EXPECT_TRUE(run.pane->countLabelShown);
    EXPECT_EQ(run.pane->countText, QStringLiteral("5"));
    EXPECT_EQ(LastStatusLineText(), QStringLiteral("Ready"));
    QStringList after;
    for (const char *ext : exts)
        after << FileSha256(ServerFile(ext));
    EXPECT_EQ(after, before);
}

// Every way an index header becomes unusable: the rows are then read by the definition
// alone, the total reads N/A, and the run ends at the end of the data file.
TEST_F(ServerTableTest, DamagedIndexReadsRowsByDefinition)
{
    REQUIRE_SERVER();
    ScopedTempDir tmp;
    const QByteArray myi = ReadFileBytes(ServerFile(".MYI"));
    ASSERT_GT(myi.size(), 200);
    struct Damage
    {
        const char *name;
        QByteArray bytes;
    };
    std::vector<Damage> damages;
    {
        QByteArray b = myi;
        for (int i = 52; i < 60; ++i)
            b[i] = 0;
        damages.push_back({"deleted records", b});
    }
    {
        QByteArray b = myi;
        b[2] = 6;
        damages.push_back({"wrong magic", b});
    }
    {
        QByteArray b = myi;
        b[19] = 1;
        damages.push_back({"key byte 19", b});
    }
    damages.push_back({"empty", QByteArray()});
    damages.push_back({"100 bytes", myi.left(100)});
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.name);
        ASSERT_TRUE(CopyFile(ServerFile(".MYD"), tmp.path() + QStringLiteral("/t_small.MYD")));
        ASSERT_TRUE(WriteFileBytes(tmp.path() + QStringLiteral("/t_small.MYI"), d.bytes));
        PreviewRun run;
        LoadDefinition(run);
        run.Retrieve(tmp.path() + QStringLiteral("/t_small.MYI"));
        ASSERT_EQ(run.pane->infoTexts.size(), 1);
        EXPECT_TRUE(run.pane->infoTexts[0].contains(QStringLiteral("Total records : \t N/A \r\n")));
        ExpectServerRows(run);
        EXPECT_EQ(LastStatusLineText(), QStringLiteral("Ready"));
    }
}

// Rows that lie beyond 4 GB in a sparse data file: the walk passes 4 GB of deleted blocks
// by their headers and reads the rows after them; positions compare as 64-bit numbers.
TEST_F(ServerTableTest, RowsBeyondFourGigabytes)
{
    REQUIRE_SERVER();
    ScopedTempDir tmp;
    const QByteArray rows = ReadFileBytes(ServerFile(".MYD"));
    ASSERT_FALSE(rows.isEmpty());
    QFile out(tmp.path() + QStringLiteral("/t_small.MYD"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    const qint64 block = 0xFFFFFC; // the longest deleted block a 3-byte length can give
    qint64 pos = 0;
    while (pos <= (qint64(1) << 32)) {
        QByteArray header(20, '\0');
        header[1] = char(0xFF);
        header[2] = char(0xFF);
        header[3] = char(0xFC);
        ASSERT_TRUE(out.seek(pos));
        ASSERT_EQ(out.write(header), 20);
        pos += block;
    }
    ASSERT_TRUE(out.seek(pos));
    ASSERT_EQ(out.write(rows), rows.size());
    out.close();
    ASSERT_GT(QFileInfo(out.fileName()).size(), qint64(1) << 32);
    ASSERT_TRUE(CopyFile(ServerFile(".MYI"), tmp.path() + QStringLiteral("/t_small.MYI")));
    PreviewRun run;
    LoadDefinition(run);
    run.Retrieve(tmp.path() + QStringLiteral("/t_small.MYI"));
    ExpectServerRows(run);
}

TEST_F(ServerTableTest, MissingEmptyAndOneByteDataFiles)
{
    REQUIRE_SERVER();
    ScopedTempDir tmp;
    ASSERT_TRUE(CopyFile(ServerFile(".MYI"), tmp.path() + QStringLiteral("/ARMY.MYI")));
    {
        PreviewRun run;
        LoadDefinition(run);
        run.Retrieve(tmp.path() + QStringLiteral("/ARMY.MYI"));
        ASSERT_EQ(run.pane->infoTexts.size(), 1);
        EXPECT_EQ(run.pane->infoTexts[0], QStringLiteral("Selected table :\t   ARMY\r\nData not Exist"));
        EXPECT_FALSE(run.pane->countLabelShown);
        EXPECT_TRUE(run.pane->sink.rows.empty());
        EXPECT_EQ(LastStatusLineText(), QStringLiteral("Ready"));
    }
    ASSERT_TRUE(WriteFileBytes(tmp.path() + QStringLiteral("/ARMY.MYD"), QByteArray()));
    {
        PreviewRun run;
        LoadDefinition(run);
        run.Retrieve(tmp.path() + QStringLiteral("/ARMY.MYI"));
        EXPECT_EQ(run.pane->infoTexts.value(0), QStringLiteral("Selected table :\t   ARMY\r\nData not Exist"));
    }
    ASSERT_TRUE(WriteFileBytes(tmp.path() + QStringLiteral("/ARMY.MYD"), QByteArray(1, '\x01')));
    {
        PreviewRun run;
        LoadDefinition(run);
        run.Retrieve(tmp.path() + QStringLiteral("/ARMY.MYI"));
        EXPECT_TRUE(run.pane->infoTexts.value(0).endsWith(QStringLiteral("Retrieved records : \t")));
        EXPECT_TRUE(run.pane->sink.rows.empty());
        EXPECT_EQ(LastStatusLineText(), QStringLiteral("Ready"));
    }
}

// Stop: clearing the flag during a row ends the run at the next check.
TEST_F(ServerTableTest, StopEndsTheRun)
{
    REQUIRE_SERVER();
    PreviewRun run;
    LoadDefinition(run);
    run.pane = std::make_unique<CCapturePane>(*run.list);
    struct StopAfter : CRowCaptureSink
    {
        void EndRow() override
        {
            CRowCaptureSink::EndRow();
            if (rows.size() == 2)
                g_bRetrieving = 0;
        }
    } sink;
    struct Pane : CCapturePane
    {
        Pane(CTableDefinition &l, IRowSink *s) : CCapturePane(l), m_s(s) {}
        IRowSink *PreviewSink() override { return m_s; }
        IRowSink *m_s;
    } pane(*run.list, &sink);
    g_bRetrieving = 1;
    RetrieveTableRecords(pane, ServerFile(".MYI"));
    EXPECT_EQ(sink.rows.size(), 2u);
    EXPECT_EQ(pane.countText, QStringLiteral("2"));
    EXPECT_EQ(LastStatusLineText(), QStringLiteral("Ready"));
}

// Rows of fixed length read by definition whose columns take no bytes cannot be stepped
// over: the run ends instead of reading the same place for ever.
TEST(RetrievalProgress, ZeroLengthRowsEndTheRun)
{
    ScopedTempDir tmp;
    ASSERT_TRUE(WriteFileBytes(tmp.path() + QStringLiteral("/z.MYD"), QByteArray(3000, '\x01')));
    ASSERT_TRUE(WriteFileBytes(tmp.path() + QStringLiteral("/z.MYI"), QByteArray(10, '\0')));
    PreviewRun run;
    run.maker->Fill(*run.list, {{QStringLiteral("a"), 0, 0, 1, false}, {QStringLiteral("b"), 0, 0, 1, false}});
    run.Retrieve(tmp.path() + QStringLiteral("/z.MYI"));
    // Each row is its one flag byte; every one is read, then the end of the file ends the run.
    EXPECT_LE(run.pane->sink.rows.size(), 3000u);
    EXPECT_EQ(LastStatusLineText(), QStringLiteral("Ready"));
}

// A table of fixed rows that lost rows: deleted rows are passed over by their width, read
// through an index header that is unusable (read by definition) and through one that still
// looks usable because it predates the deletes.
TEST(RetrievalFixedRows, DeletedRowsArePassedOver)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    QString error;
    // The database may not exist yet when this case runs alone: make it before using it.
    ASSERT_TRUE(server.Exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS rt2_ret"), QString(), &error))
        << error.toStdString();
    ASSERT_TRUE(server.Exec(QStringLiteral(
                                "DROP TABLE IF EXISTS t_fixed;"
                                "CREATE TABLE t_fixed (id INT NOT NULL, a SMALLINT, b CHAR(5), c DATE, d TINYINT NOT NULL,"
                                " e BIGINT, f CHAR(1)) ENGINE=MyISAM DEFAULT CHARSET=latin1;"
                                "INSERT INTO t_fixed SELECT seq, IF(seq % 3 = 0, NULL, seq), IF(seq % 4 = 0, NULL, CONCAT('r', seq)),"
                                " '2010-10-10', seq % 100, seq * 1000, IF(seq % 5 = 0, NULL, 'z') FROM seq_1_to_300;"
                                "FLUSH TABLES;"),
                            kDb, &error))
        << error.toStdString();
    const QString folder = server.dataDir + QLatin1Char('/') + kDb;
    ScopedTempDir tmp;
    ASSERT_TRUE(CopyFile(folder + QStringLiteral("/t_fixed.MYI"), tmp.path() + QStringLiteral("/t_fixed.MYI")));
    ASSERT_TRUE(server.Exec(QStringLiteral("DELETE FROM t_fixed WHERE id % 7 = 0 OR id = 1 OR id = 300; FLUSH TABLES"), kDb, &error));
    ASSERT_TRUE(CopyFile(folder + QStringLiteral("/t_fixed.MYD"), tmp.path() + QStringLiteral("/t_fixed.MYD")));
    const QStringList columns{"id", "a", "b", "d", "e", "f"};
    const auto expected = ServerRowsHex(server, kDb, columns, QStringLiteral("FROM t_fixed"), &error);
    ASSERT_EQ(expected.size(), 300u - 42u - 2u) << error.toStdString();

    for (const QString &index : {folder + QStringLiteral("/t_fixed.MYI"), tmp.path() + QStringLiteral("/t_fixed.MYI")}) {
        SCOPED_TRACE(index.toStdString());
        ScopedTempDir run;
        ASSERT_TRUE(CopyFile(index, run.path() + QStringLiteral("/t_fixed.MYI")));
        ASSERT_TRUE(CopyFile(folder + QStringLiteral("/t_fixed.MYD"), run.path() + QStringLiteral("/t_fixed.MYD")));
        PreviewRun preview;
        ASSERT_TRUE(DefinitionFromServer(server, kDb, QStringLiteral("t_fixed"), *preview.list, *preview.maker, &error));
        preview.Retrieve(run.path() + QStringLiteral("/t_fixed.MYI"));
        ASSERT_EQ(preview.pane->sink.rows.size(), expected.size());
        const int at[] = {0, 1, 2, 4, 5, 6};
        for (size_t r = 0; r < expected.size(); ++r) {
            const CapturedRow &row = preview.pane->sink.rows[r];
            ASSERT_EQ(row.cells.size(), 7u) << "row " << r;
            for (size_t c = 0; c < static_cast<size_t>(columns.size()); ++c) {
                const CapturedCell &cell = row.cells[static_cast<size_t>(at[c])];
                if (expected[r][c].isNull) {
                    EXPECT_TRUE(cell.isNull) << "row " << r << " column " << c;
                    continue;
                }
                std::string saved = cell.saved;
                while (!saved.empty() && saved.back() == ' ') // CHAR padding of a fixed row
                    saved.pop_back();
                EXPECT_EQ(saved, expected[r][c].bytes.toStdString()) << "row " << r << " column " << c;
            }
        }
    }
}



// A row block in the middle of the data file whose header was overwritten: the walk cannot
// step over it by its header, scans on to the next believable block, and reads on from
// there. Damage to a short row and to the 80 KB row that outgrows the window, each with
// garbage of several kinds.
TEST_F(ServerTableTest, DestroyedBlockHeaderIsPassedOver)
{
    REQUIRE_SERVER();
    const QString serverSum = FileSha256(ServerFile(".MYD"));
    for (size_t row : {size_t(1), size_t(2)})
        ExpectDamagedBlockPassedOver(row);
    EXPECT_EQ(FileSha256(ServerFile(".MYD")), serverSum);
}

// The row before the last: after its destroyed header, its TEXT value " " (a two-byte
// length of 1, then the space) reads "01 00 20", which the scans take for a block of 32
// bytes. The row there cannot be read, so the walk must not step over the 35 bytes that
// block claims (that lands inside the last row and loses it): the scans go on from the
// byte after it and meet the last row's sound header. The guess leaves no row behind and
// takes no row number.
TEST_F(ServerTableTest, DestroyedHeaderBeforeTheLastRowKeepsTheLastRow)
{
    REQUIRE_SERVER();
    ExpectDamagedBlockPassedOver(3);
}

// The header's record count does not bound the preview: a usable header that counts fewer
// rows than its data file holds is stale (a crash before the header was written back), and
// the preview shows every row the file holds, as the saver saves them all. The info text
// gives the header's count as it is, so the user sees that the two differ.
TEST_F(ServerTableTest, StaleRecordCountShowsEveryRow)
{
    REQUIRE_SERVER();
    const QByteArray sound = ReadFileBytes(ServerFile(".MYI"));
    ASSERT_GT(sound.size(), 40);
    struct Case
    {
        uint32_t count;
        size_t rows;
    };
    const Case cases[] = {{0, 5}, {1, 5}, {2, 5}, {5, 5}, {1000, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE("record count " + std::to_string(c.count));
        ScopedTempDir tmp;
        QByteArray myi = sound;
        for (int i = 0; i < 8; ++i) // the state's record count: 8 bytes big-endian at 28
            myi[28 + i] = i < 4 ? '\0' : static_cast<char>(c.count >> (8 * (7 - i)));
        ASSERT_TRUE(WriteFileBytes(tmp.path() + QStringLiteral("/t.MYI"), myi));
        ASSERT_TRUE(CopyFile(ServerFile(".MYD"), tmp.path() + QStringLiteral("/t.MYD")));
        PreviewRun run;
        LoadDefinition(run);
        run.Retrieve(tmp.path() + QStringLiteral("/t.MYI"));
        ASSERT_EQ(run.pane->infoTexts.size(), 1);
        EXPECT_EQ(run.pane->infoTexts[0], QStringLiteral("Selected table :\t   t\r\nTotal records :\t   ") +
                                              QString::number(c.count) + QStringLiteral("\r\nRetrieved records : \t"));
        ExpectRows(run, std::vector<std::vector<ServerCell>>(expected.begin(), expected.begin() + c.rows));
        EXPECT_EQ(run.pane->countText, QString::number(c.rows));
        EXPECT_EQ(LastStatusLineText(), QStringLiteral("Ready"));
    }
}

// The retrieving flag already clear when the retrieval is called: the user stopped the
// preview, or chose another object, before the worker got to this table. The call then
// touches nothing, not even the status line, which belongs to whatever runs now; no row is
// read and the row index keeps its value. A stop that lands just after the call began
// (here: while the pane clears its text) ends the run before its first row; that run got
// as far as the pane, so it is ended like any other: the count shows 0 and the status
// line reads "Ready".
TEST_F(ServerTableTest, FlagClearAtTheStartReadsNoRow)
{
    REQUIRE_SERVER();
    {
        PreviewRun run;
        LoadDefinition(run);
        CCapturePane pane(*run.list);
        SetStatusLineText(QStringLiteral("Please wait while retrieving..."));
        g_nRecordIndex = 7;
        g_bRetrieving = 0;
        RetrieveTableRecords(pane, ServerFile(".MYI"));
        EXPECT_TRUE(pane.sink.rows.empty());
        EXPECT_TRUE(pane.infoTexts.isEmpty());
        EXPECT_EQ(pane.clearCount, 0);
        EXPECT_EQ(pane.repaintCount, 0);
        EXPECT_FALSE(pane.countLabelShown);
        EXPECT_TRUE(pane.countText.isNull());
        EXPECT_EQ(g_nRecordIndex.load(), 7);
        EXPECT_EQ(LastStatusLineText(), QStringLiteral("Please wait while retrieving..."));
    }
    {
        struct StopWhileClearing : CCapturePane
        {
            using CCapturePane::CCapturePane;
            void ClearTextPane() override
            {
                CCapturePane::ClearTextPane();
                g_bRetrieving = 0;
            }
        };
        PreviewRun run;
        LoadDefinition(run);
        StopWhileClearing pane(*run.list);
        SetStatusLineText(QStringLiteral("before"));
        g_bRetrieving = 1;
        RetrieveTableRecords(pane, ServerFile(".MYI"));
        EXPECT_TRUE(pane.sink.rows.empty());
        EXPECT_TRUE(pane.sink.abandoned.empty());
        ASSERT_EQ(pane.infoTexts.size(), 1);
        EXPECT_TRUE(pane.infoTexts[0].startsWith(QStringLiteral("Selected table :\t   ") + table + QStringLiteral("\r\n")));
        EXPECT_TRUE(pane.infoTexts[0].endsWith(QStringLiteral("Retrieved records : \t")));
        EXPECT_EQ(pane.countText, QStringLiteral("0"));
        EXPECT_EQ(g_nRecordIndex.load(), -1);
        EXPECT_EQ(LastStatusLineText(), QStringLiteral("Ready"));
    }
}
