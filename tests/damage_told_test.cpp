// Damage the program can tell is told, and the preview shows exactly the rows a save
// writes. Tables the test server wrote are damaged in place: a page copied within the data
// file of a keyed and of an unkeyed table, two rows given one key value, an index whose
// count is below the rows in the file, rows cut by the damage. Each case checks the rows
// both saves hold (in file order), the error log's lines, the summary words, and that the
// preview (the list's own sink and model, its rows decoded ahead on several threads as the
// program does) lists the same rows in the same order.
#include "support/both_ways_save.h"
#include "support/file_bytes.h"
#include "support/model_pane.h"
#include "support/qstring_printer.h"
#include "support/row_blocks.h"
#include "support/server_databases_fixture.h"
#include "support/source_tables.h"
#include "support/test_env.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/preview/record_retrieval.h"
#include "tablefiles/run_state.h"

#include <QFile>

#include <cstdint>
#include <functional>
#include <set>

namespace {

const char *const kSrc = "told_src";
const char *const kScript = "told_script";
const char *const kServer = "told_server";

// Fixed rows of exactly 64 bytes (the flag byte, 4 and 59), so a 4 KB page holds 64 whole
// rows; and dynamic rows.
const int kFixedRows = 40000;
const int64_t kRowWidth = 64;

std::vector<CSourceTableSpec> ToldTables()
{
    const QString fill = QString("SELECT seq, CONCAT('row ', seq, REPEAT('x', seq % 40)) FROM seq_1_to_%1").arg(kFixedRows);
    return {
        {"keyed", {"id INT NOT NULL", "c CHAR(59) NOT NULL", "PRIMARY KEY (id)"}, "ROW_FORMAT=FIXED DEFAULT CHARSET=latin1",
         {"INSERT INTO keyed " + fill}},
        {"unkeyed", {"id INT NOT NULL", "c CHAR(59) NOT NULL"}, "ROW_FORMAT=FIXED DEFAULT CHARSET=latin1",
         {"INSERT INTO unkeyed " + fill}},
        {"dyn", {"id INT NOT NULL", "c VARCHAR(100) NOT NULL", "PRIMARY KEY (id)"}, "DEFAULT CHARSET=latin1",
         {"INSERT INTO dyn SELECT seq, CONCAT('v', seq, REPEAT('a', seq % 50)) FROM seq_1_to_3000"}},
    };
}

struct TableFiles
{
    QByteArray frm, myi, myd;
};

void PutLe32(QByteArray &b, int64_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i, v >>= 8)
        b[qsizetype(at + i)] = char(v & 0xFF);
}

// What a case expects, given the sound table's rows in file order ("id|c").
struct Expected
{
    QStringList rows;
    QStringList logLines; // the script save's error log, line by line
    QString outcome;      // the script save's summary ("Table Saved" for the server save)
    QString infoLine;     // a line the preview's information label must hold ("" : none)
    // False where the damage's edges fall inside rows of dynamic length: rows made up of
    // the damaged bytes may come back beside these.
    bool rowsExact = true;
    // False where the log holds logLines (parts of lines) among others: where the search
    // after the damage starts depends on the rows' lengths before it.
    bool logExact = true;
    // The server's reason for refusing a row that repeats a primary key value: both saves then
    // make the table without its primary key, so that every row loads, and log that first
    // ("": the key is kept).
    QString primaryKeyRefusal = QString();
};

struct ToldCase
{
    const char *what;
    const char *table;
    // The sound table's row blocks are given for a table of dynamic rows.
    std::function<void(TableFiles &, const std::vector<std::pair<int64_t, int>> &blocks)> damage;
    std::function<Expected(const QStringList &sound, const std::vector<std::pair<int64_t, int>> &blocks)> expect;
};

QString Positions(int64_t first, int64_t step, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QString::number(first + step * i);
    return list.join(", ");
}

std::vector<ToldCase> ToldCases()
{
    const QString partly = "Table Partly Saved, Rows Lost";
    std::vector<ToldCase> c;
    // Rows 128 to 191 are overwritten by copies of rows 0 to 63: the copies are saved once
    // (the rows they stand on are lost), logged with their positions.
    const auto copyPage = [](TableFiles &f, auto &) { f.myd.replace(8192, 4096, f.myd.mid(0, 4096)); };
    c.push_back({"a page copied within a keyed table", "keyed", copyPage, [partly](const QStringList &sound, auto &) {
                     QStringList rows = sound;
                     rows.erase(rows.begin() + 128, rows.begin() + 192);
                     return Expected{rows,
                                     {QString("keyed : the index header counts %1 rows; %2 rows were saved")
                                          .arg(kFixedRows)
                                          .arg(kFixedRows - 64),
                                      "keyed : 64 rows are exact copies of an earlier row with the same unique key, "
                                      "left by damage; each was saved once. The copies are at data-file positions " +
                                          Positions(8192, kRowWidth, 50) + " and 14 more"},
                                     partly,
                                     "Damaged, key : \t64 copied rows shown once"};
                 }});
    // Without a unique key nothing tells a copy from a row stored twice: every row is kept.
    c.push_back({"a page copied within an unkeyed table", "unkeyed", copyPage, [](const QStringList &sound, auto &) {
                     QStringList rows = sound;
                     for (int i = 0; i < 64; ++i)
                         rows[128 + i] = sound[i];
                     return Expected{rows, {}, "Table Script Saved", ""};
                 }});
    // Row 9 (id 10) gets id 11, which row 10 has: both are kept and the value is logged.
    c.push_back({"two rows sharing a key value", "keyed",
                 [](TableFiles &f, auto &) { PutLe32(f.myd, 9 * kRowWidth + 1, 11); },
                 [partly](const QStringList &sound, auto &) {
                     QStringList rows = sound;
                     rows[9] = "11" + sound[9].mid(sound[9].indexOf('|'));
                     return Expected{rows,
                                     {"keyed : key `PRIMARY` holds the value ('11') in 2 rows that differ elsewhere, at "
                                      "data-file positions 576, 640; all were saved, and the server will refuse the key"},
                                     partly,
                                     "Damaged, key : \t1 key values in several rows",
                                     true,
                                     true,
                                     "Duplicate entry '11' for key 'PRIMARY'"};
                 }});
    // The index counts 12,600 rows, the data file holds 40,000: the preview shows them all,
    // as the saves save them all.
    c.push_back({"an index counting fewer rows than the file holds", "keyed",
                 [](TableFiles &f, auto &) {
                     for (int i = 0; i < 8; ++i)
                         f.myi[28 + i] = char(i < 6 ? 0 : (12600 >> (8 * (7 - i))) & 0xFF);
                 },
                 [](const QStringList &sound, auto &) {
                     return Expected{sound,
                                     {QString("keyed : the index header counts 12600 rows; %1 rows were saved").arg(kFixedRows)},
                                     "Table Script Saved",
                                     "Total records :\t   12600"};
                 }});
    // A page copied in a table of dynamic rows: the page's edges cut rows, the rows inside
    // it are copies of rows elsewhere. Every row the overwritten page left alone comes back,
    // once.
    c.push_back({"a page copied within a keyed table of dynamic rows", "dyn",
                 [](TableFiles &f, auto &) { f.myd.replace(16384, 4096, f.myd.mid(4096, 4096)); },
                 [partly](const QStringList &sound, const std::vector<std::pair<int64_t, int>> &blocks) {
                     QStringList rows;
                     for (size_t i = 0; i < blocks.size(); ++i) {
                         const int64_t end = i + 1 < blocks.size() ? blocks[i + 1].first : INT64_MAX;
                         if (end <= 16384 || blocks[i].first >= 16384 + 4096)
                             rows << sound[int(i)];
                     }
                     return Expected{rows,
                                     {" rows are exact copies of an earlier row with the same unique key, left by "
                                      "damage; each was saved once. The copies are at data-file positions "},
                                     partly,
                                     "copied rows shown once",
                                     false,
                                     false};
                 }});
    // Rows cut by the damage are lost whole: neither the preview nor a save keeps the cells
    // that could be read of them.
    c.push_back({"the data file cut inside a row", "dyn",
                 [](TableFiles &f, const std::vector<std::pair<int64_t, int>> &blocks) {
                     f.myd.truncate(blocks[2990].first + 7);
                 },
                 [partly](const QStringList &sound, const std::vector<std::pair<int64_t, int>> &blocks) {
                     return Expected{sound.mid(0, 2990),
                                     {"dyn : the index header counts 3000 rows; 2990 rows were saved",
                                      QString("dyn : 7 bytes at data-file position %1 hold no readable row and were skipped")
                                          .arg(blocks[2990].first)},
                                     partly,
                                     "Damaged, skipped : \t1 stretch, 7 bytes"};
                 }});
    c.push_back({"a row's block header destroyed", "dyn",
                 [](TableFiles &f, const std::vector<std::pair<int64_t, int>> &blocks) {
                     f.myd[qsizetype(blocks[1500].first)] = '\xEE';
                     f.myd[qsizetype(blocks[1500].first) + 1] = 'A';
                     f.myd[qsizetype(blocks[1500].first) + 2] = 'A';
                 },
                 [partly](const QStringList &sound, auto &) {
                     QStringList rows = sound;
                     rows.removeAt(1500);
                     return Expected{rows,
                                     {"dyn : the index header counts 3000 rows; 2999 rows were saved\r\ndyn : ",
                                      " hold no readable row and were skipped"},
                                     partly,
                                     "Damaged, skipped : \t1 stretch",
                                     true,
                                     false};
                 }});
    // A value's length byte destroyed: the row's first cells read, then it fails. It is
    // lost whole, in the preview as in the saves.
    c.push_back({"a row cut by a destroyed value length", "dyn",
                 [](TableFiles &f, const std::vector<std::pair<int64_t, int>> &blocks) {
                     const qsizetype at = f.myd.indexOf("v1001", qsizetype(blocks[1000].first));
                     f.myd[at - 1] = '\xFF';
                 },
                 [partly](const QStringList &sound, const std::vector<std::pair<int64_t, int>> &blocks) {
                     QStringList rows = sound;
                     rows.removeAt(1000);
                     const int64_t at = blocks[1000].first;
                     return Expected{rows,
                                     {QString("dyn : 1 of 3000 rows could not be decoded and were dropped; the first "
                                              "error: The row's bytes do not hold its columns (the row at data-file "
                                              "position %1)")
                                          .arg(at),
                                      "dyn : the index header counts 3000 rows; 2999 rows were saved",
                                      QString("dyn : %1 bytes at data-file position %2 hold no readable row and were "
                                              "skipped")
                                          .arg(blocks[1001].first - at)
                                          .arg(at)},
                                     partly,
                                     "Damaged, skipped : \t1 stretch"};
                 }});
    return c;
}

// The list's rows, each its cells joined by '|' (a CHAR value without the padding the list
// shows).
QStringList ListRows(CModelPane &pane)
{
    pane.Finish();
    QStringList rows;
    for (int r = 0; r < pane.model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < pane.model.CellCount(r); ++c) {
            QString cell = QString::fromUtf8(pane.model.CellBytes(r, c));
            while (cell.endsWith(' '))
                cell.chop(1);
            cells << cell;
        }
        rows << cells.join('|');
    }
    return rows;
}

// A saved table's rows in the order it stores them (the order the save wrote them).
QStringList StoredRows(const TestServer &server, const QString &db, const QString &table)
{
    QString error;
    const QStringList rows = server.Query("SELECT CONCAT_WS('|', id, c) FROM `" + table + "`", db, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return rows;
}

class DamageTold : public CServerDatabasesTest
{
protected:
    DamageTold() : CServerDatabasesTest({kSrc, kScript, kServer}) {}
};

} // namespace

TEST_F(DamageTold, RowsLogAndSummaryAndThePreviewIsTheSave)
{
    REQUIRE_SERVER();
    ScopedTempDir frmDir;
    ASSERT_TRUE(MakeSourceTables(server, kSrc, ToldTables(), frmDir.path()));
    for (const ToldCase &tc : ToldCases()) {
        SCOPED_TRACE(tc.what);
        const QString source = server.dataDir + "/" + kSrc + "/" + tc.table;
        TableFiles files{ReadFileBytes(source + ".frm"), ReadFileBytes(source + ".MYI"), ReadFileBytes(source + ".MYD")};
        const QStringList sound = StoredRows(server, kSrc, tc.table);
        if (QString(tc.table) != "dyn") {
            ASSERT_EQ(files.myd.size(), kFixedRows * kRowWidth) << "the rows are not 64 bytes wide";
        }
        std::vector<std::pair<int64_t, int>> blocks;
        if (QString(tc.table) == "dyn") {
            blocks = RowBlocks(source + ".MYD");
            ASSERT_EQ(int(blocks.size()), sound.size());
        }
        tc.damage(files, blocks);
        ScopedTempDir folder;
        const QString stem = folder.path() + "/" + tc.table;
        ASSERT_TRUE(WriteFileBytes(stem + ".frm", files.frm) && WriteFileBytes(stem + ".MYI", files.myi) &&
                    WriteFileBytes(stem + ".MYD", files.myd));
        Expected want = tc.expect(sound, blocks);

        ScopedTempDir out;
        BothWaysOutcome saved;
        ASSERT_NO_FATAL_FAILURE(
            SaveTablesBothWays(server, folder.path(), folder.path(), {tc.table}, out.path(), kScript, kServer, &saved));
        const QStringList scriptRows = StoredRows(server, kScript, tc.table);
        const QStringList serverRows = StoredRows(server, kServer, tc.table);
        const QStringList scriptLog = saved.scriptLog.split("\r\n", Qt::SkipEmptyParts);
        const QStringList serverLog = saved.serverLog.split("\r\n", Qt::SkipEmptyParts);
        std::printf("%s: %lld rows saved; log:\n  %s\n", tc.what, (long long)scriptRows.size(),
                    scriptLog.join("\n  ").toStdString().c_str());

        CTableDefinition list;
        ASSERT_EQ(list.LoadTableDefinition(stem + ".MYI"), 0);
        CModelPane pane(list);
        g_bRetrieving = 1;
        RetrieveTableRecords(pane, stem + ".MYI");
        g_bRetrieving = 0;
        const QStringList previewRows = ListRows(pane);

        // One truth: the preview lists the rows each save wrote, in the same order, and
        // counts them.
        EXPECT_EQ(previewRows, scriptRows);
        EXPECT_EQ(serverRows, scriptRows);
        EXPECT_EQ(pane.count, QString::number(previewRows.size()));
        if (!want.infoLine.isEmpty()) {
            EXPECT_TRUE(pane.info.contains(want.infoLine)) << pane.info.toStdString();
        }
        EXPECT_EQ(saved.script.value(0), want.outcome);
        EXPECT_EQ(saved.server.value(0), want.outcome == "Table Script Saved" ? QString("Table Saved") : want.outcome);
        // No row is saved twice where the table has a unique key.
        if (QString(tc.table) != "unkeyed") {
            EXPECT_EQ(int(std::set<QString>(scriptRows.begin(), scriptRows.end()).size()), scriptRows.size());
        }
        if (want.rowsExact) {
            EXPECT_EQ(scriptRows, want.rows);
        } else {
            const std::set<QString> got(scriptRows.begin(), scriptRows.end());
            for (const QString &row : want.rows)
                EXPECT_TRUE(got.count(row)) << row.toStdString();
            EXPECT_LE(scriptRows.size(), want.rows.size() + 2);
        }
        QStringList wantScriptLog = want.logLines;
        QStringList wantServerLog = want.logLines;
        if (!want.primaryKeyRefusal.isEmpty()) {
            const QString dropped = QString(tc.table) + " : the primary key was not recreated, as rows repeat its values";
            wantScriptLog.prepend(dropped + "; every row is kept");
            wantServerLog.prepend(dropped + " (" + want.primaryKeyRefusal + "); every row is kept");
        }
        if (want.logExact) {
            EXPECT_EQ(scriptLog, wantScriptLog);
            EXPECT_EQ(serverLog.mid(0, wantServerLog.size()), wantServerLog);
        } else {
            for (const QString &line : want.logLines) {
                EXPECT_TRUE(saved.scriptLog.contains(line)) << saved.scriptLog.toStdString();
                EXPECT_TRUE(saved.serverLog.contains(line)) << saved.serverLog.toStdString();
            }
        }
    }
}
