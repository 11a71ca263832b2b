// A dynamic table whose data file has a destroyed block header: the saver loses the
// damaged row (its length was in its header) and saves every other row whole, also when
// the bytes of the damaged row happen to look like a block header of their own.
#include "saving/save_settings.h"
#include "support/frm_builder.h"
#include "support/row_blocks.h"
#include "support/save_runner.h"
#include "support/saved_scripts_load.h"
#include "support/server_databases_fixture.h"
#include "support/test_env.h"
#include "tablefiles/definition/table_definition.h"

#include <QFile>

#include <cstring>
#include <functional>

namespace {

const char *const kSrc = "rs_damaged_src";
const char *const kDst = "rs_damaged_dst";
const char *const kTable = "t";

// Every column as exact bytes, so a value saved wrong cannot pass for the source's.
const char *const kSelect = "SELECT id, HEX(name), HEX(note), qty, HEX(tag), MD5(big) FROM t ORDER BY id";

class SaverDamagedBlocks : public CServerDatabasesTest
{
protected:
    SaverDamagedBlocks()
        : CServerDatabasesTest({kSrc, kDst})
    {
    }
};

} // namespace

// The row before the last holds the TEXT value " ", stored as 01 00 20: once its header is
// gone, those bytes read as the header of a 32-byte block that reaches into the last row.
// The row there cannot be read, so the walk must not step over the 32 bytes it claims.
TEST_F(SaverDamagedBlocks, DestroyedHeaderBeforeTheLastRowKeepsTheLastRow)
{
    REQUIRE_SERVER();
    ScopedTempDir frmDir;
    QString error;
    ASSERT_TRUE(RecreateDatabase(server, kSrc));
    ASSERT_TRUE(BuildClassicFrmFromColumns(server, kSrc, kTable,
                                           {"id INT NOT NULL", "name VARCHAR(30)", "note TEXT", "qty SMALLINT",
                                            "tag CHAR(8)", "big MEDIUMBLOB", "PRIMARY KEY (id)"},
                                           frmDir.path() + "/t.frm", &error))
        << error.toStdString();
    ASSERT_TRUE(server.Exec("INSERT INTO t VALUES (1,'one','first',1,'a',NULL),(2,NULL,NULL,NULL,NULL,NULL),"
                            "(3,'three',REPEAT('n',500),-3,'tag   ',REPEAT(CONCAT('z',CHAR(0)),40000)),"
                            "(4,'',' ',0,'',''),(5,REPEAT('f',30),'last',32767,'full tag','x');"
                            "FLUSH TABLES t;",
                            kSrc, &error))
        << error.toStdString();
    const QString source = server.dataDir + "/" + kSrc + "/t";
    const auto blocks = RowBlocks(source + ".MYD");
    ASSERT_EQ(blocks.size(), 5u) << "the server's file is not one block per row";
    QStringList want = server.Query(kSelect, kSrc, &error);
    ASSERT_EQ(want.size(), 5) << error.toStdString();
    want.removeAt(3);

    struct Header
    {
        const char *what;
        std::function<void(QByteArray &)> change;
        const char *outcome;
    };
    const Header headers[] = {
        // The layout of the .MYI is trusted and the rows are read by it. The destroyed row is
        // lost, and the header still counts it: the summary does not claim the table saved.
        {"header usable", [](QByteArray &) {}, "Table Partly Saved, Rows Lost"},
        // The deleted-record link set: the rows are read by the definition alone. The count
        // of live rows still holds, so the lost row is reported.
        {"header unusable", [](QByteArray &b) { b[59] = 0; }, "Table Partly Saved, Rows Lost"},
    };
    const char garbage[] = {'\xEE', '\0', '\xFF'};
    const QByteArray sound = ReadFileBytes(source + ".MYD");
    for (const Header &header : headers) {
        for (const char g : garbage) {
            SCOPED_TRACE(std::string(header.what) + ", header bytes " + std::to_string(static_cast<unsigned char>(g)));
            ScopedTempDir copy, out;
            QByteArray data = sound;
            const auto [start, headerLength] = blocks[3];
            std::memset(data.data() + start, g, static_cast<size_t>(headerLength));
            ASSERT_TRUE(WriteFileBytes(copy.path() + "/t.MYD", data));
            QByteArray index = ReadFileBytes(source + ".MYI");
            header.change(index);
            ASSERT_TRUE(WriteFileBytes(copy.path() + "/t.MYI", index));

            CTableDefinition definition;
            ASSERT_EQ(definition.LoadTableDefinition(frmDir.path() + "/t.MYI"), 0);
            {
                CSaveRun run(1, out.path());
                EXPECT_EQ(run.SaveTable(copy.path() + "/t.MYI", definition), QStringList{header.outcome});
                run.Finish();
            }
            ASSERT_NO_FATAL_FAILURE(LoadSavedScripts(server, out.path(), kDst, {kTable}));
            EXPECT_EQ(server.Query(kSelect, kDst, &error).join('\n').toStdString(), want.join('\n').toStdString())
                << error.toStdString();
        }
    }
}

// A row block whose tail length is damaged: its row reads whole within its block length,
// and the length it claims beyond that ends between blocks or inside the next row. The row
// is kept, and so are the rows behind it (the next block is searched for from the row's
// end, not past the claim).
TEST_F(SaverDamagedBlocks, DamagedTailLengthKeepsTheRowAndTheRowsBehindIt)
{
    REQUIRE_SERVER();
    ScopedTempDir frmDir;
    QString error;
    ASSERT_TRUE(RecreateDatabase(server, kSrc));
    ASSERT_TRUE(BuildClassicFrmFromColumns(server, kSrc, kTable, {"id INT NOT NULL", "v VARCHAR(60)", "PRIMARY KEY (id)"},
                                           frmDir.path() + "/t.frm", &error))
        << error.toStdString();
    ASSERT_TRUE(server.Exec("INSERT INTO t SELECT seq, REPEAT('w', 10 + seq) FROM seq_1_to_16; FLUSH TABLES t;", kSrc,
                            &error))
        << error.toStdString();
    const char *const select = "SELECT id, HEX(v) FROM t ORDER BY id";
    const QString want = server.Query(select, kSrc, &error).join('\n');
    const QString source = server.dataDir + "/" + kSrc + "/t";
    const QByteArray sound = ReadFileBytes(source + ".MYD");
    const auto blocks = RowBlocks(source + ".MYD");
    ASSERT_EQ(blocks.size(), 16u);
    // A block with a tail (first byte 3) that has two rows behind it.
    int64_t tailed = -1;
    for (size_t i = 4; i + 2 < blocks.size() && tailed < 0; ++i)
        if (sound[qsizetype(blocks[i].first)] == 3)
            tailed = blocks[i].first;
    ASSERT_GE(tailed, 0) << "no row block with a tail";
    const int tail = uint8_t(sound[qsizetype(tailed + 3)]);
    for (const int damagedTail : {tail + 1, tail + 4, 255}) {
        SCOPED_TRACE("tail length " + std::to_string(damagedTail));
        ScopedTempDir copy, out;
        QByteArray data = sound;
        data[qsizetype(tailed + 3)] = char(damagedTail);
        ASSERT_TRUE(WriteFileBytes(copy.path() + "/t.MYD", data));
        ASSERT_TRUE(WriteFileBytes(copy.path() + "/t.MYI", ReadFileBytes(source + ".MYI")));
        CTableDefinition definition;
        ASSERT_EQ(definition.LoadTableDefinition(frmDir.path() + "/t.MYI"), 0);
        {
            CSaveRun run(1, out.path());
            run.SaveTable(copy.path() + "/t.MYI", definition);
            run.Finish();
        }
        ASSERT_NO_FATAL_FAILURE(LoadSavedScripts(server, out.path(), kDst, {kTable}));
        EXPECT_EQ(server.Query(select, kDst, &error).join('\n').toStdString(), want.toStdString())
            << error.toStdString();
    }
}
