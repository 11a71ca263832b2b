// A table saved with its rows decoded on several threads gives the very files a save on
// one thread gives: the data files byte for byte (across the 50 MiB roll-over), Load.sql,
// the error log, the outcome row and the disk guard's message. Both kinds of rows are
// covered, on tables the server wrote: fixed rows as they are and with deleted rows, a row
// the decoder cannot step over at its width and a cut last row; dynamic rows with deleted
// blocks, rows split over several blocks, a row too long to be held, a damaged stretch, a
// cut last row and a lost index file. The server's reading of the loaded files is the
// oracle for the rows themselves.
#include "platform/message_box.h"
#include "platform/system_paths.h"
#include "saving/save_settings.h"
#include "saving/table_data_saver.h"
#include "support/file_bytes.h"
#include "support/save_runner.h"
#include "support/saved_scripts_load.h"
#include "support/server_databases_fixture.h"
#include "support/source_tables.h"
#include "support/test_env.h"
#include "tablefiles/datafile/myi_header.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/preview/preview_row_model.h"
#include "tablefiles/preview/preview_row_sink.h"
#include "tablefiles/preview/record_retrieval.h"
#include "tablefiles/preview/retrieval_pane.h"
#include "tablefiles/run_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>

#include <algorithm>
#include <functional>
#include <iterator>

namespace {

const char *const kSrc = "sfx_ranges_src";
const char *const kDst = "sfx_ranges_dst";
// About 1 KB a line: the data lines pass 50 MiB, so the save rolls over to a second file.
constexpr int kRows = 60000;

const QStringList kColumns = {
    "id INT NOT NULL",
    "e ENUM('x','y','z')",
    "a CHAR(250)",
    "b CHAR(250)",
    "c CHAR(250)",
    "d CHAR(250)",
    "s SET('p','q','r')",
    "n INT",
    "dt DATE",
    "v VARCHAR(60)",
    "f BIT(5)",
    "PRIMARY KEY (id)",
};

// Restores the real free-space query.
struct FreeSpaceOverride
{
    explicit FreeSpaceOverride(long long bytes)
    {
        if (bytes >= 0)
            SetFreeSpaceQuery([bytes](const QString &) { return bytes; });
    }
    ~FreeSpaceOverride() { SetFreeSpaceQuery({}); }
};

// Sets DRAVOLIN_DECODE_THREADS for one save.
struct SaveThreads
{
    explicit SaveThreads(int n) { qputenv("DRAVOLIN_DECODE_THREADS", QByteArray::number(n)); }
    ~SaveThreads() { qunsetenv("DRAVOLIN_DECODE_THREADS"); }
};

// Everything one save left behind, with the output folder's path taken out of the texts.
struct SavedOutput
{
    QMap<QString, QByteArray> files;
    QStringList rows;
    QStringList boxes;
    QString log;
    int stopSaving = 0;
};

SavedOutput SaveWith(int threads, const QString &table, const QString &indexPath, const QString &frmDir,
                     long long freeSpace, const QString &out)
{
    SavedOutput saved;
    SaveThreads scopedThreads(threads);
    FreeSpaceOverride space(freeSpace);
    CScriptedMessageBoxes boxes;
    CTableDefinition definition;
    EXPECT_EQ(definition.LoadTableDefinition(frmDir + "/" + table + ".MYI"), 0);
    {
        CSaveRun run(1, out);
        saved.rows = run.SaveTable(indexPath, definition);
        saved.stopSaving = g_bStopSaving.load();
        run.Finish();
    }
    for (const auto &box : boxes.boxes())
        saved.boxes << box.text;
    saved.log = ReadErrorLog(out + "/ErrorLog.txt").replace(out, "<out>");
    for (const QString &name : QDir(out).entryList(QDir::Files)) {
        QByteArray bytes = ReadFileBytes(out + "/" + name);
        if (name == "Load.sql")
            bytes.replace(out.toUtf8(), "<out>");
        if (name != "ErrorLog.txt")
            saved.files.insert(name, bytes);
    }
    return saved;
}

void ExpectSameOutput(const SavedOutput &one, const SavedOutput &many)
{
    EXPECT_EQ(one.rows, many.rows);
    EXPECT_EQ(one.boxes, many.boxes);
    EXPECT_EQ(one.log.toStdString(), many.log.toStdString());
    EXPECT_EQ(one.stopSaving, many.stopSaving);
    EXPECT_EQ(one.files.keys(), many.files.keys());
    for (auto it = one.files.begin(); it != one.files.end(); ++it) {
        const QByteArray other = many.files.value(it.key());
        if (it.value() == other)
            continue;
        // Where the two first differ, to see which row went astray.
        const qsizetype n = std::min(it.value().size(), other.size());
        qsizetype at = 0;
        while (at < n && it.value()[at] == other[at])
            ++at;
        ADD_FAILURE() << it.key().toStdString() << " differs at byte " << at << " (sizes " << it.value().size() << ", "
                      << other.size() << "): one thread \"" << it.value().mid(std::max<qsizetype>(0, at - 40), 80).toStdString()
                      << "\", several \"" << other.mid(std::max<qsizetype>(0, at - 40), 80).toStdString() << "\"";
    }
}

struct Variant
{
    const char *what;
    std::function<void(QByteArray &data)> change; // on the copied data file
    bool withIndex = true;
    long long freeSpace = -1; // -1: the real volume's
    long long indexRecords = -1; // the record count the index file's header gives (-1: its own)
};

// Copies the table's index file beside its changed data file, with the record count the
// variant gives; returns the copy's index path.
QString CopyTableFiles(const QString &source, const QString &folder, const QString &table, const QByteArray &data,
                       const Variant &variant)
{
    QByteArray changed = data;
    if (variant.change)
        variant.change(changed);
    EXPECT_TRUE(WriteFileBytes(folder + "/" + table + ".MYD", changed));
    const QString indexPath = folder + "/" + table + ".MYI";
    if (variant.withIndex) {
        QByteArray index = ReadFileBytes(source + ".MYI");
        // The state's record count: 8 bytes big-endian at 28.
        for (int i = 0; i < 8 && variant.indexRecords >= 0; ++i)
            index[28 + i] = static_cast<char>(variant.indexRecords >> (8 * (7 - i)));
        EXPECT_TRUE(WriteFileBytes(indexPath, index));
    }
    return indexPath;
}

// Bytes changed all over the file, the same ones every run.
void ScatterDamage(QByteArray &d)
{
    uint32_t state = 12345;
    for (int i = 0; i < 400; ++i) {
        state = state * 1664525u + 1013904223u;
        d[static_cast<qsizetype>(state % static_cast<uint32_t>(d.size()))] = static_cast<char>(state >> 24);
    }
}

// The fixed table's variants; width is a row's width, enumAt the ENUM's offset in it.
std::vector<Variant> FixedVariants(qsizetype w, qsizetype e)
{
    return {
        {"as the server wrote it", nullptr},
        // Two rows whose deleted mark is clear, one of them all zeros at its start: both are
        // passed over by their width, and the rows after them are saved.
        {"rows marked deleted in the middle",
         [w](QByteArray &d) {
             d[kRows / 2 * w] = static_cast<char>(d[kRows / 2 * w] & ~1);
             d[kRows / 3 * w] = 0;
         }},
        // An ENUM index above every list ends that row early; the rows after it are still
        // read at the table's stride.
        {"an ENUM index no list holds", [w, e](QByteArray &d) { d[(kRows / 2 + 7) * w + e] = static_cast<char>(200); }},
        {"cut inside its last row", [w](QByteArray &d) { d.chop(w / 2); }},
        {"damage scattered over the file", ScatterDamage},
        // The preview ends after the header's count; a save reads every row.
        {"a header counting fewer rows", nullptr, true, -1, 25000},
        // Too little room left after the first data file: the save stops at the roll-over.
        {"the disk guard trips at the roll-over", nullptr, true, 140LL * 1024 * 1024},
    };
}

// Saves a copy of the table's files (its data file changed as variant says) with one thread
// and with three, expects the very same output, and for the table as it is, that the server
// loads back the source's rows from the threaded save. rollsOver: the table's lines pass
// 50 MiB. Returns the threaded save's output.
SavedOutput SaveBothWays(const TestServer &server, const QString &table, const QByteArray &data,
                         const Variant &variant, const QString &frmDir, bool rollsOver = true)
{
    ScopedTempDir copy, one, many;
    const QString indexPath = CopyTableFiles(server.dataDir + "/" + kSrc + "/" + table, copy.path(), table, data, variant);
    const SavedOutput single = SaveWith(1, table, indexPath, frmDir, variant.freeSpace, one.path());
    const SavedOutput threaded = SaveWith(3, table, indexPath, frmDir, variant.freeSpace, many.path());
    ExpectSameOutput(single, threaded);
    // The data lines passed 50 MiB: a second data file was begun.
    EXPECT_EQ(threaded.files.contains(table + "_Insert.isql(1)"), rollsOver);
    if (variant.freeSpace >= 0) {
        EXPECT_EQ(threaded.boxes, QStringList{"Saving aborted ,disk space is not available"});
        EXPECT_EQ(threaded.files.value(table + "_Insert.isql(1)").size(), 0);
    }
    if (!variant.change && variant.freeSpace < 0 && variant.withIndex && variant.indexRecords < 0) {
        EXPECT_EQ(threaded.rows, QStringList{"Table Script Saved"});
        EXPECT_EQ(threaded.log.toStdString(), "");
        // The server reads back every row of the source from the threaded save.
        EXPECT_NO_FATAL_FAILURE(LoadSavedScripts(server, many.path(), kDst, {table}));
        const QStringList saved = SortedRows(server, kDst, table);
        const QStringList rows = SortedRows(server, kSrc, table);
        EXPECT_EQ(saved.size(), rows.size());
        EXPECT_TRUE(saved == rows) << "first source row: " << rows.value(0).left(120).toStdString()
                                   << ", first saved row: " << saved.value(0).left(120).toStdString();
    }
    return threaded;
}

// A pane whose rows go to the real preview model through the real preview sink.
class CModelPane : public IRetrievalPane
{
public:
    CModelPane(const CTableDefinition &list, CPreviewRowModel &model) : m_list(list), m_sink(&model) {}
    void ShowInfoText(const QString &) override {}
    void ClearTextPane() override {}
    void RepaintPreviewList() override {}
    void ShowRecordCountLabel(bool) override {}
    void SetRecordCountText(const QString &text) override { countText = text; }
    const CTableDefinition &PreviewDefinition() const override { return m_list; }
    IRowSink *PreviewSink() override { return &m_sink; }

    QString countText;

private:
    const CTableDefinition &m_list;
    CPreviewRowSink m_sink;
};

// What the preview list ends up holding: every row's cells, and the record count shown.
struct Previewed
{
    std::vector<QByteArrayList> rows;
    QString countText;
};

Previewed PreviewWith(int threads, const QString &table, const QString &indexPath, const QString &frmDir)
{
    SaveThreads scopedThreads(threads);
    CTableDefinition list;
    EXPECT_EQ(list.LoadTableDefinition(frmDir + "/" + table + ".MYI"), 0);
    CPreviewRowModel model;
    Previewed shown;
    {
        CModelPane pane(list, model);
        g_bRetrieving = 1;
        RetrieveTableRecords(pane, indexPath);
        g_bRetrieving = 0;
        shown.countText = pane.countText;
    }
    QCoreApplication::processEvents();
    for (int r = 0; r < model.rowCount(); ++r) {
        QByteArrayList cells;
        for (int c = 0; c < model.CellCount(r); ++c)
            cells << model.CellBytes(r, c);
        shown.rows.push_back(cells);
    }
    return shown;
}

// Previews a copy of the table's files (its data file changed as variant says) with one
// thread and with three: the list holds the very same rows and count.
void PreviewBothWays(const TestServer &server, const QString &table, const QByteArray &data, const Variant &variant,
                     const QString &frmDir)
{
    ScopedTempDir copy;
    const QString indexPath = CopyTableFiles(server.dataDir + "/" + kSrc + "/" + table, copy.path(), table, data, variant);
    const Previewed single = PreviewWith(1, table, indexPath, frmDir);
    const Previewed threaded = PreviewWith(3, table, indexPath, frmDir);
    EXPECT_EQ(single.countText, threaded.countText);
    ASSERT_EQ(single.rows.size(), threaded.rows.size());
    for (size_t r = 0; r < single.rows.size(); ++r)
        ASSERT_EQ(single.rows[r], threaded.rows[r]) << "row " << r;
    EXPECT_GT(threaded.rows.size(), 1000u);
}

} // namespace

class FixedRowRanges : public CServerDatabasesTest
{
protected:
    FixedRowRanges() : CServerDatabasesTest({kSrc, kDst}) {}
};

TEST_F(FixedRowRanges, SeveralThreadsWriteTheFilesOneThreadWrites)
{
    REQUIRE_SERVER();
    ScopedTempDir frmDir;
    ASSERT_TRUE(RecreateDatabase(server, kSrc));
    ASSERT_TRUE(MakeSourceTable(
        server, kSrc, "wide", kColumns, "ROW_FORMAT=FIXED",
        {QString("INSERT INTO wide SELECT seq, IF(seq % 11 = 0, NULL, ELT(1 + seq % 3, 'x', 'y', 'z')), "
                 "REPEAT(CHAR(65 + seq % 26), 250), RPAD(CONCAT('b,', seq, REPEAT('\\\\', seq % 5)), 250, 'b'), "
                 "RPAD(seq, 250, 'c'), IF(seq % 13 = 0, NULL, RPAD(CONCAT('line\\r\\n', seq), 250, 'd')), "
                 "IF(seq % 2 = 1, 'p,q', 'r'), "
                 "IF(seq % 7 = 0, NULL, seq * 3), '2020-01-01' + INTERVAL (seq % 3000) DAY, CONCAT('v', seq), "
                 "seq % 32 FROM seq_1_to_%1")
             .arg(kRows)},
        frmDir.path()));
    ASSERT_TRUE(FlushSourceTables(server, kSrc));

    const QString source = server.dataDir + "/" + kSrc + "/wide";
    int sets = 0;
    const CMyiHeaderInfo header = ReadMyiHeader(source + ".MYI", int(kColumns.size()) - 1, sets);
    ASSERT_TRUE(header.bUsable) << "a table without deleted rows has a usable header";
    ASSERT_GE(header.entries.size(), 3u);
    qsizetype width = 0;
    for (const MYICOLUMNINFO &e : header.entries)
        width += e.length;
    // Entry 0 holds the flag bytes, entry 1 the id, entry 2 the ENUM.
    const qsizetype enumAt = header.entries[0].length + header.entries[1].length;
    const QByteArray data = ReadFileBytes(source + ".MYD");
    ASSERT_EQ(data.size(), width * kRows);

    for (const Variant &variant : FixedVariants(width, enumAt)) {
        SCOPED_TRACE(variant.what);
        const SavedOutput threaded = SaveBothWays(server, "wide", data, variant, frmDir.path());
        if (variant.freeSpace < 0)
            PreviewBothWays(server, "wide", data, variant, frmDir.path());
        if (!variant.change && variant.freeSpace < 0) {
            const QStringList saved = SortedRows(server, kDst, "wide");
            EXPECT_EQ(saved.size(), kRows);
        }
    }
}

namespace {

// About 1 KB a row on average, so the lines pass 50 MiB.
constexpr int kBlockRows = 60000;

// The damage a file of rows of several lengths is put through.
std::vector<Variant> BlockVariants()
{
    return {
        {"as the server wrote it", nullptr},
        // Bytes no row can be read from: both walks scan for the next one.
        {"a damaged stretch in the middle",
         [](QByteArray &d) {
             for (qsizetype i = d.size() / 2; i < d.size() / 2 + 5000; ++i)
                 d[i] = static_cast<char>(0xA5);
         }},
        // Whole ranges of zeros, as a disk that lost blocks leaves them.
        {"megabytes of zeros",
         [](QByteArray &d) {
             std::fill(d.begin() + d.size() / 4, d.begin() + d.size() / 4 + (3 << 20), '\0');
         }},
        {"cut inside its last row", [](QByteArray &d) { d.chop(100); }},
        {"damage scattered over the file", ScatterDamage},
        {"a header counting fewer rows", nullptr, true, -1, 25000},
        // Without its index file the rows are read by the definition alone.
        {"without its index file", nullptr, false},
        {"the disk guard trips at the roll-over", nullptr, true, 140LL * 1024 * 1024},
    };
}

} // namespace

class BlockRowRanges : public CServerDatabasesTest
{
protected:
    BlockRowRanges() : CServerDatabasesTest({kSrc, kDst}) {}
};

TEST_F(BlockRowRanges, SeveralThreadsWriteTheFilesOneThreadWrites)
{
    REQUIRE_SERVER();
    ScopedTempDir frmDir;
    ASSERT_TRUE(RecreateDatabase(server, kSrc));
    // Deleted rows leave holes; rows made longer and rows inserted afterwards fill them in
    // parts, so the file holds deleted blocks and rows split over several blocks. One row
    // holds a value of 1.5 MiB, longer than a thread may keep. Some values are long runs of
    // what look like sound block headers, so a range that starts inside one guesses wrong.
    ASSERT_TRUE(MakeSourceTable(
        server, kSrc, "blocks",
        {"id INT NOT NULL", "v VARCHAR(300)", "t TEXT", "m MEDIUMTEXT", "n INT", "e ENUM('x','y','z')",
         "PRIMARY KEY (id)"},
        "ROW_FORMAT=DYNAMIC",
        {QString("INSERT INTO blocks SELECT seq, CONCAT('v,', seq, REPEAT('\\\\', seq % 5)), "
                 "IF(seq % 500 = 250, REPEAT(CONCAT(CHAR(1), CHAR(0), CHAR(29), REPEAT('a', 29)), 2000), "
                 "IF(seq % 17 = 0, NULL, REPEAT(CHAR(65 + seq % 26), 400 + seq % 1000))), "
                 "IF(seq = %1 / 3, REPEAT('m', 1572864), IF(seq % 5 = 0, CONCAT('line\\r\\n', seq), NULL)), "
                 "IF(seq % 7 = 0, NULL, seq * 3), ELT(1 + seq % 3, 'x', 'y', 'z') FROM seq_1_to_%1")
             .arg(kBlockRows),
         "DELETE FROM blocks WHERE id % 97 = 0",
         "UPDATE blocks SET t = REPEAT('u', 1800) WHERE id % 89 = 0",
         QString("INSERT INTO blocks SELECT %1 + seq, CONCAT('w', seq), REPEAT('w', 50 + seq % 300), NULL, seq, 'y' "
                 "FROM seq_1_to_1000")
             .arg(kBlockRows)},
        frmDir.path()));
    ASSERT_TRUE(FlushSourceTables(server, kSrc));

    const QString source = server.dataDir + "/" + kSrc + "/blocks";
    const QByteArray data = ReadFileBytes(source + ".MYD");
    ASSERT_GT(data.size(), 50 << 20);

    for (const Variant &variant : BlockVariants()) {
        SCOPED_TRACE(variant.what);
        SaveBothWays(server, "blocks", data, variant, frmDir.path());
        if (variant.freeSpace < 0)
            PreviewBothWays(server, "blocks", data, variant, frmDir.path());
    }
}

// Rows of about 1 KB compressed by myisampack: several ranges of packed records. Their
// lines stay below the roll-over, which the other tables cover: decoding a compressed
// record bit by bit is slow in the sanitizer build.
constexpr int kCompressedRows = 15000;

class CompressedRowRanges : public CServerDatabasesTest
{
protected:
    CompressedRowRanges() : CServerDatabasesTest({kSrc, kDst}) {}
};

TEST_F(CompressedRowRanges, SeveralThreadsWriteTheFilesOneThreadWrites)
{
    REQUIRE_SERVER();
    ScopedTempDir frmDir;
    ASSERT_TRUE(RecreateDatabase(server, kSrc));
    ASSERT_TRUE(MakeSourceTable(
        server, kSrc, "packed",
        {"id INT NOT NULL", "v VARCHAR(300)", "t TEXT", "c CHAR(20)", "n INT", "e ENUM('x','y','z')",
         "PRIMARY KEY (id)"},
        "",
        {QString("INSERT INTO packed SELECT seq, CONCAT('v,', seq, REPEAT('\\\\', seq % 5)), "
                 "IF(seq % 17 = 0, NULL, REPEAT(CONCAT(CHAR(65 + seq % 26), seq % 7), 200 + seq % 600)), "
                 "IF(seq % 3 = 0, CONCAT('  ', seq), 'same'), IF(seq % 7 = 0, NULL, seq * 3), "
                 "ELT(1 + seq % 3, 'x', 'y', 'z') FROM seq_1_to_%1")
             .arg(kCompressedRows)},
        frmDir.path()));
    ASSERT_TRUE(FlushSourceTables(server, kSrc));
    ASSERT_NO_FATAL_FAILURE(CompressTable(server.dataDir + "/" + kSrc, "packed"));
    ASSERT_TRUE(FlushSourceTables(server, kSrc));

    const QByteArray data = ReadFileBytes(server.dataDir + "/" + kSrc + "/packed.MYD");
    // Several ranges of 1 MiB.
    ASSERT_GT(data.size(), 4 << 20);

    // The damage of the dynamic rows' file: records that do not unpack make both walks search
    // byte by byte for the next one; without its index file the field widths come from the
    // definition. The disk guard at the roll-over is the other tables'.
    for (const Variant &variant : BlockVariants()) {
        if (variant.freeSpace >= 0)
            continue;
        SCOPED_TRACE(variant.what);
        SaveBothWays(server, "packed", data, variant, frmDir.path(), false);
        PreviewBothWays(server, "packed", data, variant, frmDir.path());
    }
}
