// Long BLOB values, read in chunks instead of whole: a 64 MB LONGBLOB (a record the server
// splits over several blocks) and a 3 MB one (one block longer than a row is ever read
// whole), between short rows. The saved scripts load back byte for byte, the server-mode
// save too, the preview shows their size texts without reading their bytes, and Stop in
// the middle of a long value ends the preview at the next chunk.
#include "saving/ado_connection.h"
#include "saving/save_settings.h"
#include "support/row_capture.h"
#include "support/save_runner.h"
#include "support/saved_scripts_load.h"
#include "support/server_databases_fixture.h"
#include "support/source_tables.h"
#include "support/test_env.h"
#include "tablefiles/datafile/long_row_source.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/preview/record_retrieval.h"
#include "tablefiles/run_state.h"

namespace {

const char *const kSrc = "lbt_src";
const char *const kDst = "lbt_dst";

// Every byte a data line escapes, bytes above 127 and a quote, 16 bytes in all.
const char *const kPattern = "CONCAT('ab', CHAR(0), '\\\\', ',', CHAR(13), CHAR(10), '''', CHAR(200), CHAR(255), 'ef', "
                             "CHAR(128), ' ', 'g', 'h')";

std::vector<CSourceTableSpec> SourceTables()
{
    return {{"lb",
             {"id INT NOT NULL", "b LONGBLOB", "t MEDIUMTEXT", "n INT", "PRIMARY KEY (id)"},
             "",
             {QString("INSERT INTO lb VALUES (1, 'short', 'x', 10)"),
              QString("INSERT INTO lb VALUES (2, REPEAT(%1, 4194304), 'after the long one', 20)").arg(kPattern),
              QString("INSERT INTO lb VALUES (3, NULL, REPEAT(%1, 196608), 30)").arg(kPattern),
              QString("INSERT INTO lb VALUES (4, '', NULL, 40)")}}};
}

// Each row's id, the length and MD5 of its long values, and the column after them.
QStringList Digest(const TestServer &server, const QString &db)
{
    QString error;
    const QStringList rows =
        server.Query("SELECT id, LENGTH(b), MD5(b), LENGTH(t), MD5(t), n FROM lb ORDER BY id", db, &error);
    EXPECT_EQ(error.toStdString(), "");
    return rows;
}

class LongBlob : public CServerDatabasesTest
{
protected:
    LongBlob() : CServerDatabasesTest({kSrc, kDst}) {}

    void MakeSource()
    {
        ASSERT_TRUE(MakeSourceTables(server, kSrc, SourceTables(), frmDir.path()));
        ASSERT_EQ(definition.LoadTableDefinition(frmDir.path() + "/lb.MYI"), 0);
        source = Digest(server, kSrc);
        ASSERT_EQ(source.size(), 4);
        ASSERT_TRUE(source[1].startsWith("2\t67108864\t")) << source[1].toStdString();
    }
    QString IndexPath() const { return server.dataDir + "/" + kSrc + "/lb.MYI"; }

    ScopedTempDir frmDir;
    CTableDefinition definition;
    QStringList source;
};

} // namespace

TEST_F(LongBlob, SavedByteForByteBothWays)
{
    REQUIRE_SERVER();
    ASSERT_NO_FATAL_FAILURE(MakeSource());

    ScopedTempDir out, log;
    {
        CSaveRun run(1, out.path());
        EXPECT_EQ(run.SaveTable(IndexPath(), definition), QStringList{"Table Script Saved"});
        run.Finish();
        EXPECT_EQ(ReadErrorLog(out.path() + "/ErrorLog.txt").left(400).toStdString(), "");
    }
    ASSERT_NO_FATAL_FAILURE(LoadSavedScripts(server, out.path(), kDst, {"lb"}));
    EXPECT_EQ(Digest(server, kDst), source);

    QString error;
    ASSERT_TRUE(server.Exec(QString("DROP DATABASE IF EXISTS %1; CREATE DATABASE %1;").arg(kDst), QString(), &error))
        << error.toStdString();
    const QString connection = server.ConnectionString();
    ASSERT_TRUE(g_connection.Open(connection, server.user, server.password));
    g_bUsingNewDatabase = 1;
    g_strNewDatabase = kDst;
    {
        CSaveRun run(2, log.path(), &g_connection);
        EXPECT_EQ(run.SaveTable(IndexPath(), definition), QStringList{"Table Saved"});
        run.Finish();
        EXPECT_EQ(ReadErrorLog(log.path() + "/ErrorLog.txt").left(400).toStdString(), "");
    }
    g_connection.Close();
    g_strNewDatabase.clear();
    g_bUsingNewDatabase = 0;
    EXPECT_EQ(Digest(server, kDst), source);
}

namespace {

// A preview sink that counts the chunks of long values it is handed; with stopAtPart set it
// presses Stop when that chunk arrives.
struct ChunkCountingSink : CRowCaptureSink
{
    bool wantsBytes = false;
    int stopAtPart = 0;
    int parts = 0;
    long long partBytes = 0;
    std::vector<std::string> longShown;
    void BeginValue(std::string_view shown, CellKind) override { longShown.emplace_back(shown); }
    void ValuePart(std::string_view part) override
    {
        ++parts;
        partBytes += static_cast<long long>(part.size());
        if (parts == stopAtPart)
            g_bRetrieving = 0;
    }
    void EndValue() override { Value(std::string_view(), longShown.back(), CellKind::Binary); }
    bool WantsValueBytes() const override { return wantsBytes; }
};

struct SinkPane : CCapturePane
{
    SinkPane(CTableDefinition &l, IRowSink *s) : CCapturePane(l), m_s(s) {}
    IRowSink *PreviewSink() override { return m_s; }
    IRowSink *m_s;
};

} // namespace

// The preview shows a long value's size text and the rows after it, and reads none of its
// bytes.
TEST_F(LongBlob, PreviewShowsSizeTextsWithoutReadingTheValues)
{
    REQUIRE_SERVER();
    ASSERT_NO_FATAL_FAILURE(MakeSource());
    ChunkCountingSink sink;
    SinkPane pane(definition, &sink);
    g_bRetrieving = 1;
    RetrieveTableRecords(pane, IndexPath());
    g_bRetrieving = 0;
    ASSERT_EQ(sink.rows.size(), 4u);
    EXPECT_EQ(sink.parts, 0);
    ASSERT_GE(sink.rows[1].cells.size(), 4u);
    EXPECT_EQ(sink.rows[1].cells[1].shown, sink.longShown.at(0));
    EXPECT_EQ(sink.longShown.at(0), "BLOB [65536.00] KB");
    ASSERT_EQ(sink.longShown.size(), 2u);
    EXPECT_EQ(sink.longShown[1], "BLOB [3072.00] KB");
    EXPECT_EQ(sink.rows[2].cells[2].shown, sink.longShown[1]);
    EXPECT_EQ(sink.rows[1].cells[2].shown, "after the long one");
    EXPECT_EQ(sink.rows[1].cells[3].shown, "20");
    EXPECT_EQ(sink.rows[2].cells[3].shown, "30");
    EXPECT_EQ(sink.rows[3].cells[3].shown, "40");
}

// Stop while a long value is read: no chunk is read after it, the row is given up and no
// later row is decoded.
TEST_F(LongBlob, StopBetweenChunksEndsThePreview)
{
    REQUIRE_SERVER();
    ASSERT_NO_FATAL_FAILURE(MakeSource());
    ChunkCountingSink sink;
    sink.wantsBytes = true;
    sink.stopAtPart = 3;
    SinkPane pane(definition, &sink);
    g_bRetrieving = 1;
    RetrieveTableRecords(pane, IndexPath());
    g_bRetrieving = 0;
    EXPECT_EQ(sink.parts, 3);
    EXPECT_EQ(sink.partBytes, 3 * kLongValueChunk);
    ASSERT_EQ(sink.rows.size(), 1u);
    EXPECT_EQ(sink.abandoned.size(), 1u);
}
