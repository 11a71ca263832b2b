// Fixed-length rows: the decoder with its three outputs (preview rows, LOAD DATA lines,
// INSERT statements), on byte-built rows for the rules and damage, on tables the real
// server wrote, and on the real classic files of the fixtures, with the server as oracle.
#include "saving/data_line_sink.h"
#include "saving/insert_statement_sink.h"
#include "saving/save_settings.h"
#include "support/definition_maker.h"
#include "support/frm_builder.h"
#include "support/server_databases_fixture.h"
#include "support/test_env.h"
#include "tablefiles/datafile/myi_header.h"
#include "tablefiles/decode/fixed_row_decoder.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/preview/preview_row_model.h"
#include "tablefiles/preview/preview_row_sink.h"
#include "tablefiles/run_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <thread>
#include <string>
#include <vector>

namespace {

// ---- a sink that keeps everything it is given ------------------------------------------

struct Cell
{
    enum What { Value, Null, NoValue } what = Value;
    std::string saved, shown;
    CellKind kind = CellKind::Text;
};

struct Row
{
    int index = -1;
    std::vector<Cell> cells;
    bool ended = false, abandoned = false;
};

class RecordingSink : public IRowSink
{
public:
    std::vector<Row> rows;
    void BeginRow(int index) override { rows.push_back(Row{index, {}, false, false}); }
    void Value(std::string_view saved, std::string_view shown, CellKind kind) override
    {
        rows.back().cells.push_back(Cell{Cell::Value, std::string(saved), std::string(shown), kind});
    }
    void Null(std::string_view shown) override { rows.back().cells.push_back(Cell{Cell::Null, {}, std::string(shown)}); }
    void NoValue(std::string_view shown) override
    {
        rows.back().cells.push_back(Cell{Cell::NoValue, {}, std::string(shown)});
    }
    void EndRow() override { rows.back().ended = true; }
    void AbandonRow() override { rows.back().abandoned = true; }
};

// Fans one row out to several sinks.
class TeeSink : public IRowSink
{
public:
    std::vector<IRowSink *> sinks;
    void BeginRow(int i) override { for (auto *s : sinks) s->BeginRow(i); }
    void Value(std::string_view a, std::string_view b, CellKind k) override { for (auto *s : sinks) s->Value(a, b, k); }
    void Null(std::string_view a) override { for (auto *s : sinks) s->Null(a); }
    void NoValue(std::string_view a) override { for (auto *s : sinks) s->NoValue(a); }
    void EndRow() override { for (auto *s : sinks) s->EndRow(); }
    void AbandonRow() override { for (auto *s : sinks) s->AbandonRow(); }
};

// ---- byte-built tables -------------------------------------------------------------------

// A one-row table: entry widths (entry 0 the null-flag bytes) and the row's bytes.
struct BuiltTable
{
    std::vector<MYICOLUMNINFO> entries;
    MYIBASEINFO base;
    std::vector<unsigned char> row;

    explicit BuiltTable(std::vector<int> widths)
    {
        for (int w : widths) {
            MYICOLUMNINFO e;
            e.length = static_cast<uint16_t>(w);
            entries.push_back(e);
        }
        base.fields = static_cast<uint32_t>(entries.size());
    }
    RowDecodeResult Decode(const CTableDefinition &definition, RowUse use, IRowSink *sink, int64_t position = 0,
                           int64_t *length = nullptr)
    {
        const CRowDecodeContext context(definition, definition, use, entries, base, static_cast<int64_t>(row.size()),
                                        sink);
        const CDecodedRow decoded = DecodeFixedRow(context, row.data(), static_cast<int64_t>(row.size()), 0, position);
        if (length)
            *length = decoded.length;
        return decoded.result;
    }
};

std::vector<unsigned char> B(std::initializer_list<int> list)
{
    std::vector<unsigned char> v;
    for (int b : list)
        v.push_back(static_cast<unsigned char>(b));
    return v;
}

void Append(std::vector<unsigned char> &v, const std::string &s)
{
    v.insert(v.end(), s.begin(), s.end());
}

struct RetrievingOn
{
    RetrievingOn() { g_bRetrieving = 1; }
    ~RetrievingOn() { g_bRetrieving = 0; }
};

} // namespace

// Nine nullable columns plus the deleted mark need ten flag bits, so the flag entry is two bytes
// wide; each TINY field then sits at offset 2 + i.
TEST(FixedRows, NullFlagsOfNineNullableColumns)
{
    CTableDefinition def;
    CDefinitionMaker maker;
    std::vector<ColumnSpec> cols;
    for (int i = 0; i < 9; ++i)
        cols.push_back(ColumnSpec{QString("c%1").arg(i), MYSQL_TYPE_TINY, 4, 0, false});
    maker.Fill(def, cols);
    BuiltTable t({2, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    // Bit 0 is the deleted mark; c0..c6 own bits 1..7, c7 bit 0 of byte 2, c8 bit 1 of byte 2.
    t.row = B({0x01 | 0x04, 0x02, 10, 11, 12, 13, 14, 15, 16, 17, 18});
    RecordingSink sink;
    ASSERT_EQ(t.Decode(def, RowUse::Save, &sink), RowDecodeResult::Ended);
    ASSERT_EQ(sink.rows.size(), 1u);
    const auto &cells = sink.rows[0].cells;
    ASSERT_EQ(cells.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        // Only c1 (0x04 in byte 0) and c8 (0x02 in byte 1) are flagged; every other column reads
        // its own byte, so column i saves the text of 10 + i.
        const bool null = i == 1 || i == 8;
        EXPECT_EQ(cells[i].what == Cell::Null, null) << i;
        if (!null) {
            EXPECT_EQ(cells[i].saved, std::to_string(10 + i));
        }
    }
    EXPECT_TRUE(sink.rows[0].ended);
}

// With a fourth value of 1 or 2 both columns are NOT NULL, so the all-ones flag byte must not turn
// them NULL. The LONG reads 2A 00 00 00 little-endian as 42, and the SHORT reads FE FF as -2; the
// row length is 1 + 4 + 2 = 7.
TEST(FixedRows, NotNullColumnsNeverReadFlags)
{
    CTableDefinition def;
    CDefinitionMaker maker;
    maker.Fill(def, {{"a", MYSQL_TYPE_LONG, 11, 1}, {"b", MYSQL_TYPE_SHORT, 6, 2}});
    BuiltTable t({1, 4, 2});
    t.row = B({0xFF, 0x2A, 0, 0, 0, 0xFE, 0xFF});
    RecordingSink sink;
    int64_t length = 0;
    ASSERT_EQ(t.Decode(def, RowUse::Save, &sink, 0, &length), RowDecodeResult::Ended);
    EXPECT_EQ(length, 7);
    ASSERT_EQ(sink.rows[0].cells.size(), 2u);
    EXPECT_EQ(sink.rows[0].cells[0].saved, "42");
    EXPECT_EQ(sink.rows[0].cells[1].saved, "-2");
}

// The same two-byte row is decoded at file positions 0, 2 and 4, and the record index follows
// position / row length: 0, then 4 / 2 = 2. The earlier 41 is overwritten by the first call.
TEST(FixedRows, RowIndexFollowsTheFilePosition)
{
    CTableDefinition def;
    CDefinitionMaker maker;
    maker.Fill(def, {{"a", MYSQL_TYPE_TINY, 4, 1}});
    BuiltTable t({1, 1});
    t.row = B({0xFF, 7});
    RecordingSink sink;
    g_nRecordIndex = 41;
    t.Decode(def, RowUse::Save, &sink, 0);
    EXPECT_EQ(g_nRecordIndex.load(), 0);
    t.Decode(def, RowUse::Save, &sink, 2);
    t.Decode(def, RowUse::Save, &sink, 4);
    EXPECT_EQ(g_nRecordIndex.load(), 2);
    EXPECT_EQ(sink.rows.back().index, 2);
}

// Entry 2 has width 0 while column b still needs a byte, so the decoder gives up on the row;
// neither the INSERT sink nor the data-line sink may emit anything for it.
TEST(FixedRows, WidthZeroEntryStopsWithoutOutput)
{
    CTableDefinition def;
    CDefinitionMaker maker;
    maker.Fill(def, {{"a", MYSQL_TYPE_TINY, 4, 1}, {"b", MYSQL_TYPE_TINY, 4, 1}});
    BuiltTable t({1, 1, 0});
    t.row = B({0xFF, 1, 2});
    std::vector<std::string> statements;
    // The callback collects each statement and returns TRUE; the second argument is the table name
    // quoted into the statement.
    CInsertStatementSink insert([&](const QString &s) { statements.push_back(s.toStdString()); return TRUE; }, "t");
    EXPECT_EQ(t.Decode(def, RowUse::Save, &insert), RowDecodeResult::GivenUp);
    EXPECT_TRUE(statements.empty());

    ScopedTempDir dir;
    COneByteFile file;
    ASSERT_TRUE(file.Open(dir.path() + "/d", COneByteFile::Binary));
    CDataLineSink lines(&file);
    EXPECT_EQ(t.Decode(def, RowUse::Save, &lines), RowDecodeResult::GivenUp);
    file.Close();
    // An empty file after Close shows that the abandoned row left no partial line.
    EXPECT_EQ(QFile(dir.path() + "/d").size(), 0);
}

// An ENUM index past every list of the table (damage): the server reads the empty value
// and the rest of the row, so a save writes '' and goes on; the preview ends the row there.
TEST(FixedRows, EnumAboveTheTotalCountSavesTheEmptyValueAndEndsThePreviewRow)
{
    CTableDefinition def;
    CDefinitionMaker maker;
    maker.Fill(def, {{"a", MYSQL_TYPE_TINY, 4, 1}, {"e", MYSQL_TYPE_ENUM, 1, 1}, {"f", MYSQL_TYPE_ENUM, 1, 1},
                     {"z", MYSQL_TYPE_TINY, 4, 1}});
    maker.SetEnumLists({{"x", "y"}, {"p", "q"}});
    // The total is six because each list counts its members plus one, as DefinitionFromServer
    // counts them, so (2 + 1) + (2 + 1) = 6. The byte 9 of f is past it, while e's 2 names "y".
    def.m_nEnumValueCount = 6;
    BuiltTable t({1, 1, 1, 1, 1});
    t.row = B({0xFF, 5, 2, 9, 7});
    std::string line;
    {
        CDataLineSink lines(nullptr);
        RecordingSink rec;
        TeeSink tee;
        std::vector<std::string> statements;
        // This callback returns FALSE, so the INSERT counts as failed and g_bInsertFailed is
        // expected to become 1 while the row still ends normally.
        CInsertStatementSink insert([&](const QString &s) { statements.push_back(s.toStdString()); return FALSE; }, "t");
        tee.sinks = {&rec, &insert};
        g_bInsertFailed = 0;
        EXPECT_EQ(t.Decode(def, RowUse::Save, &tee), RowDecodeResult::Ended);
        ASSERT_EQ(statements.size(), 1u);
        // The TINY values go out as quoted numbers and the ENUM texts as _binary strings, with the
        // damaged f written as the empty value.
        EXPECT_EQ(statements[0], "Insert Into `t` Values('5',_binary'y',_binary'','7');");
        EXPECT_EQ(g_bInsertFailed.load(), 1);
        ASSERT_EQ(rec.rows[0].cells.size(), 4u);
        EXPECT_TRUE(rec.rows[0].ended);
    }
    {
        RecordingSink preview;
        RetrievingOn on;
        EXPECT_EQ(t.Decode(def, RowUse::Preview, &preview), RowDecodeResult::Ended);
        ASSERT_EQ(preview.rows.size(), 1u);
        // The preview reports only a, e and the damaged f, and then ends the row, so z never
        // reaches it.
        EXPECT_EQ(preview.rows[0].cells.size(), 3u);
        EXPECT_TRUE(preview.rows[0].ended);
    }
    ScopedTempDir dir;
    COneByteFile file;
    ASSERT_TRUE(file.Open(dir.path() + "/d", COneByteFile::Binary));
    CDataLineSink lines(&file);
    t.Decode(def, RowUse::Save, &lines);
    file.Close();
    QFile f(dir.path() + "/d");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A data line separates fields with commas and ends with CR LF; the damaged ENUM becomes an
    // empty field between y and 7.
    EXPECT_EQ(f.readAll(), QByteArray("5,y,,7\r\n"));
}

TEST(FixedRows, EnumAndSetValues)
{
    CTableDefinition def;
    CDefinitionMaker maker;
    maker.Fill(def, {{"e", MYSQL_TYPE_ENUM, 1, 1}, {"s", MYSQL_TYPE_SET, 1, 1}, {"e0", MYSQL_TYPE_ENUM, 1, 1},
                     {"s0", MYSQL_TYPE_SET, 1, 1}, {"wide", MYSQL_TYPE_SET, 2, 1}, {"past", MYSQL_TYPE_ENUM, 1, 1}});
    QStringList nine;
    // Ten members m0..m9 are built, so bit 9 of the two-byte SET names m9.
    for (int i = 0; i < 10; ++i)
        nine << QString("m%1").arg(i);
    maker.SetEnumLists({{"x", "y"}, {"a", "b", "c"}, {"u"}, {"v"}, nine, {"only"}});
    // A total far above the six lists keeps every index below it, so only each column's own list
    // decides the text.
    def.m_nEnumValueCount = 100;
    BuiltTable t({1, 1, 1, 1, 1, 2, 1});
    // Bytes by column: e=2 gives "y"; s=0x05 sets bits 0 and 2, giving "a,c"; e0=0 and s0=0 give
    // "0"; wide reads 01 02 as 0x0201, which is bits 0 and 9; past=3 is beyond the one-member
    // list.
    t.row = B({0xFF, 2, 0x05, 0, 0, 0x01, 0x02, 3});
    RecordingSink rec;
    std::vector<std::string> statements;
    // A table name with a space stays inside backquotes in the statement.
    CInsertStatementSink insert([&](const QString &s) { statements.push_back(s.toStdString()); return TRUE; }, "my table");
    TeeSink tee;
    tee.sinks = {&rec, &insert};
    ASSERT_EQ(t.Decode(def, RowUse::Save, &tee), RowDecodeResult::Ended);
    const auto &c = rec.rows[0].cells;
    ASSERT_EQ(c.size(), 6u);
    EXPECT_EQ(c[0].saved, "y");
    EXPECT_EQ(c[1].saved, "a,c");
    EXPECT_EQ(c[2].saved, "0");
    EXPECT_EQ(c[3].saved, "0");
    EXPECT_EQ(c[4].saved, "m0,m9");  // a member above bit 7 of a two-byte SET
    EXPECT_EQ(c[5].saved, "");       // an index past the column's own list names nothing
    ASSERT_EQ(statements.size(), 1u);
    // The ENUM error value is saved as _binary'0', but the empty SET is saved as a bare 0.
    EXPECT_EQ(statements[0], "Insert Into `my table` Values(_binary'y',_binary'a,c',_binary'0',0,_binary'm0,m9',_binary'');");
}

// A NULL ENUM still has to step past its own list, or else the SET after it would read from the
// ENUM's members.
TEST(FixedRows, NullEnumKeepsTheListsOfLaterColumns)
{
    CTableDefinition def;
    CDefinitionMaker maker;
    maker.Fill(def, {{"e", MYSQL_TYPE_ENUM, 1, 0}, {"s", MYSQL_TYPE_SET, 1, 0}});
    maker.SetEnumLists({{"a", "b", "c"}, {"x", "y", "z"}});
    // (3 + 1) + (3 + 1) = 8, the total the two lists make.
    def.m_nEnumValueCount = 8;
    BuiltTable t({1, 1, 1});
    // Flag bit 1 marks e as NULL; s reads 0x05, which is bits 0 and 2 of its own list, so it saves
    // "x,z".
    t.row = B({0x01 | 0x02, 0, 0x05}); // e is NULL
    RecordingSink rec;
    ASSERT_EQ(t.Decode(def, RowUse::Save, &rec), RowDecodeResult::Ended);
    ASSERT_EQ(rec.rows[0].cells.size(), 2u);
    EXPECT_EQ(rec.rows[0].cells[0].what, Cell::Null);
    EXPECT_EQ(rec.rows[0].cells[1].saved, "x,z");
}

TEST(FixedRows, DamagedLayoutsNeverReadOutsideTheRow)
{
    // Random layouts, definitions and bytes: every read stays inside the window (the
    // sanitizer build checks), and every row either ends or is refused.
    const int types[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 246, 247, 248, 252, 254};
    // A fixed seed makes the 400 rounds repeat exactly from run to run.
    uint32_t seed = 12345;
    // A linear congruential step; the top 24 bits of the state are returned, so the low bits with
    // their short cycles are dropped.
    auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
    for (int round = 0; round < 400; ++round) {
        CTableDefinition def;
        CDefinitionMaker maker;
        std::vector<ColumnSpec> cols;
        const int columns = 1 + int(next() % 12);
        for (int c = 0; c < columns; ++c)
            cols.push_back(ColumnSpec{QString("c%1").arg(c), types[next() % std::size(types)], int(next() % 4000),
                                      int(next() % 3), bool(next() % 2)});
        maker.Fill(def, cols);
        maker.SetEnumLists({{"a"}, {"b", "c"}});
        // The enum total (0..5) can fall below what the lists need, so indexes past the total are
        // exercised.
        def.m_nEnumValueCount = int(next() % 6);
        std::vector<int> widths;
        const int entries = 1 + int(next() % 14);
        for (int e = 0; e < entries; ++e)
            widths.push_back(int(next() % 40));
        BuiltTable t(widths);
        // The field count is drawn apart from the number of entries, so the two can disagree.
        t.base.fields = next() % 20;
        // The row is 0 to 63 random bytes, often shorter than the layout it claims.
        t.row.resize(next() % 64);
        for (auto &b : t.row)
            b = static_cast<unsigned char>(next());
        RecordingSink rec;
        const RowDecodeResult result = t.Decode(def, RowUse::Save, &rec);
        ASSERT_TRUE(result == RowDecodeResult::Ended || result == RowDecodeResult::GivenUp);
        // Each decode must open exactly one row, even one it gives up on, and must then close it
        // by ending or abandoning it.
        ASSERT_EQ(rec.rows.size(), 1u);
        EXPECT_TRUE(rec.rows[0].ended || rec.rows[0].abandoned);
    }
}

TEST(FixedRows, OutputsQuoteAndEscapeEveryByte)
{
    CTableDefinition def;
    CDefinitionMaker maker;
    // c CHAR(12) and n LONG are nullable; e CHAR(3) and u, type code 0, are NOT NULL. The final
    // test in this file builds code 0 from MYSQL_TYPE_DECIMAL.
    maker.Fill(def, {{"c", MYSQL_TYPE_STRING, 12, 0}, {"n", MYSQL_TYPE_LONG, 11, 0}, {"e", MYSQL_TYPE_STRING, 3, 1},
                     {"u", 0, 2, 1}});
    // The constructor sets six fields; the count is then set to 5 and the width-0 entry is
    // dropped, which leaves entries 1, 12, 4, 3, 2.
    BuiltTable t({1, 12, 4, 3, 2, 0});
    t.base.fields = 5;
    t.entries.pop_back();
    // Flag bit 2 marks n as NULL; c, on bit 1, stays a value.
    t.row = B({0x01 | 0x04});
    // Twelve bytes with a quote, a backslash, a comma, CR, LF, a zero byte and the high byte 0xE9;
    // the explicit length keeps the bytes after the zero.
    Append(t.row, std::string("O'B\\,\r\n\0x\xE9  ", 12));
    Append(t.row, std::string("\0\0\0\0", 4));
    Append(t.row, std::string("\0\0\0", 3));
    Append(t.row, "zz");

    RecordingSink rec;
    std::vector<std::string> statements;
    // toLatin1 turns each character back into one byte, so 0xE9 compares as the single byte that
    // was decoded. The backquote in the table name is doubled in the statement.
    CInsertStatementSink insert([&](const QString &s) { statements.push_back(std::string(s.toLatin1())); return TRUE; },
                                "we`ird");
    ScopedTempDir dir;
    COneByteFile file;
    ASSERT_TRUE(file.Open(dir.path() + "/d", COneByteFile::Binary));
    CDataLineSink lines(&file);
    TeeSink tee;
    tee.sinks = {&rec, &insert, &lines};
    ASSERT_EQ(t.Decode(def, RowUse::Save, &tee), RowDecodeResult::Ended);
    file.Close();

    const auto &c = rec.rows[0].cells;
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].shown, "O'B\\,\r\n");           // the preview stops at the zero byte
    EXPECT_EQ(c[0].saved, std::string("O'B\\,\r\n\0x\xE9  ", 12));
    EXPECT_EQ(c[1].what, Cell::Null);
    EXPECT_EQ(c[1].shown, "NULL");
    EXPECT_EQ(c[2].shown, "null");                 // an empty CHAR shows "null" ...
    EXPECT_EQ(c[2].saved, std::string("\0\0\0", 3)); // ... but saves its bytes
    EXPECT_EQ(c[3].what, Cell::Null);              // old DECIMAL whose bytes are no number: NULL
    EXPECT_EQ(c[3].shown, "NULL");

    ASSERT_EQ(statements.size(), 1u);
    // In the INSERT, the quote and backslash gain a backslash and the zero byte becomes \0, while
    // CR and LF stay raw inside the quotes. Both NULLs are written bare.
    EXPECT_EQ(statements[0], std::string("Insert Into `we``ird` Values(_binary'O\\'B\\\\,\r\n\\0x\xE9  ',NULL,_binary'\\0\\0\\0',NULL);"));
    QFile f(dir.path() + "/d");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // In the data line, the backslash is doubled, the comma becomes \, and CR, LF and zero become
    // \r, \n and \0. NULL is \N.
    EXPECT_EQ(f.readAll(), QByteArray("O'B\\\\\\,\\r\\n\\0x\xE9  ,\\N,\\0\\0\\0,\\N\r\n"));
}

TEST(FixedRows, PreviewStopsWhenRetrievingIsCleared)
{
    CTableDefinition def;
    CDefinitionMaker maker;
    maker.Fill(def, {{"a", MYSQL_TYPE_TINY, 4, 1}});
    BuiltTable t({1, 1});
    t.row = B({0xFF, 3});
    RecordingSink sink;
    // While retrieving is off, a preview decode returns NotStarted before it opens any row.
    g_bRetrieving = 0;
    EXPECT_EQ(t.Decode(def, RowUse::Preview, &sink), RowDecodeResult::NotStarted);
    EXPECT_TRUE(sink.rows.empty());
    // Turned on from here to the end of the test, and cleared again when the test returns.
    RetrievingOn on;
    EXPECT_EQ(t.Decode(def, RowUse::Preview, &sink), RowDecodeResult::Ended);
    ASSERT_EQ(sink.rows.size(), 1u);
    EXPECT_EQ(sink.rows[0].cells[0].shown, "3");
}

TEST(FixedRows, RowsPastTheWindowAreNotRead)
{
    CTableDefinition def;
    CDefinitionMaker maker;
    maker.Fill(def, {{"a", MYSQL_TYPE_LONGLONG, 20, 1}, {"c", MYSQL_TYPE_STRING, 10, 1}});
    BuiltTable t({1, 8, 10});
    // Only 4 of the 19 bytes the layout needs are in the window.
    t.row = B({0xFF, 1, 2, 3}); // the window ends inside the first field
    RecordingSink sink;
    int64_t length = 0;
    EXPECT_EQ(t.Decode(def, RowUse::Save, &sink, 0, &length), RowDecodeResult::Ended);
    // The reported length still comes from the layout, 1 + 8 + 10 = 19, though the window holds
    // only 4 bytes. Neither field fits, so each reports NoValue.
    EXPECT_EQ(length, 19);
    ASSERT_EQ(sink.rows[0].cells.size(), 2u);
    EXPECT_EQ(sink.rows[0].cells[0].what, Cell::NoValue);
    EXPECT_EQ(sink.rows[0].cells[1].what, Cell::NoValue);
}

TEST(FixedRows, PreviewSinkHandsRowsToTheModel)
{
    CTableDefinition def;
    CDefinitionMaker maker;
    maker.Fill(def, {{"a", MYSQL_TYPE_TINY, 4, 0}, {"b", MYSQL_TYPE_STRING, 3, 1}});
    BuiltTable t({1, 1, 3});
    CPreviewRowModel model;
    model.SetColumnNames({"a", "b"});
    RetrievingOn on;
    {
        // The sink's scope closes before the event loop runs, so everything it has handed on is
        // pending by the time processEvents is called.
        CPreviewRowSink sink(&model, 2);
        for (int i = 0; i < 5; ++i) {
            // Each row is five bytes: the flag byte (0x03 on row 3, which makes a NULL), then a =
            // i, then b = 'r', a digit and a zero byte. The positions 0, 5, 10, ... give record
            // indexes 0..4.
            t.row = B({0x01 | (i == 3 ? 0x02 : 0), i, 'r', '0' + i, 0});
            t.Decode(def, RowUse::Preview, &sink, i == 0 ? 0 : i * 5);
        }
    }
    // The event loop has to run before the model's row count is checked, so that whatever the sink
    // sent to the model is applied.
    QCoreApplication::processEvents();
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.CellText(0, 0), QStringLiteral("0"));
    // b shows "r2" because the preview text stops at its zero byte.
    EXPECT_EQ(model.CellText(2, 1), QStringLiteral("r2"));
    EXPECT_EQ(model.CellText(3, 0), QStringLiteral("NULL"));
}

TEST(FixedRows, PreviewRowsFromAWorkerArriveInOrder)
{
    CTableDefinition def;
    CDefinitionMaker maker;
    maker.Fill(def, {{"n", MYSQL_TYPE_LONG, 11, 1}});
    CPreviewRowModel model;
    model.SetColumnNames({"n"});
    const int rows = 20000;
    std::vector<unsigned char> data;
    for (int i = 0; i < rows; ++i) {
        // Each row is one flag byte (no NULLs) followed by i as four little-endian bytes.
        data.push_back(0x01);
        for (int b = 0; b < 4; ++b)
            data.push_back(static_cast<unsigned char>(i >> (8 * b)));
    }
    std::vector<MYICOLUMNINFO> entries(2);
    entries[0].length = 1;
    entries[1].length = 4;
    MYIBASEINFO base;
    base.fields = 2;
    g_bRetrieving = 1;
    std::thread worker([&] {
        CPreviewRowSink sink(&model);
        // The context is built on the worker thread and covers the whole buffer, so the offset and
        // the file position are the same value.
        const CRowDecodeContext context(def, def, RowUse::Preview, entries, base, int64_t(data.size()), &sink);
        for (int64_t at = 0; at < int64_t(data.size());)
            at += DecodeFixedRow(context, data.data(), int64_t(data.size()), at, at).length;
    });
    // The UI thread pumps its events until the last batch has arrived (bounded, so a lost
    // batch fails the test instead of hanging it).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (model.rowCount() < rows && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    QCoreApplication::processEvents();
    // No RetrievingOn guard is used in this test, so the flag is cleared by hand once the worker
    // has joined.
    g_bRetrieving = 0;
    ASSERT_EQ(model.rowCount(), rows);
    // Sample indexes across the whole run must each show their own row number, so no row may be
    // dropped, doubled or reordered between the threads.
    for (int i : {0, 1, 4095, 4096, 12345, rows - 1})
        EXPECT_EQ(model.CellText(i, 0), QString::number(i));
}

// ---- tables the server wrote ---------------------------------------------------------------

#include "saving/ado_connection.h"
#include "saving/ado_recordset.h"

namespace {

// Runs SQL bytes through the mariadb client unchanged (binary character set both ways).
QByteArray RunSqlBytes(const TestServer &server, const QString &db, const QByteArray &sql, QString *error)
{
    QProcess p;
    // -B gives tab-separated batch output and -N drops the header line; --local-infile lets LOAD
    // DATA LOCAL read a file on the client side.
    QStringList args{"--default-character-set=binary", "--protocol=TCP", "-h", server.host, "-P",
                     QString::number(server.port), "-u", server.user, "-B", "-N", "--local-infile=1",
                     ClientSessionZone()};
    if (!db.isEmpty())
        args << "-D" << db;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password travels in the environment and not as an argument.
    env.insert("MYSQL_PWD", server.password);
    p.setProcessEnvironment(env);
    p.start("mariadb", args);
    p.waitForStarted(10000);
    p.write(sql);
    p.closeWriteChannel();
    // Allows up to ten minutes for a long load.
    p.waitForFinished(600000);
    // Standard error is kept only on a nonzero exit, and the output is returned either way, so
    // callers check error and not the bytes.
    if (p.exitCode() != 0 && error)
        *error = QString::fromUtf8(p.readAllStandardError());
    return p.readAllStandardOutput();
}

// Undoes the client's batch escaping of one cell (\0 \t \n \\).
std::string Unescape(const QByteArray &cell)
{
    std::string out;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        char c = cell[i];
        if (c == '\\' && i + 1 < cell.size()) {
            const char n = cell[++i];
            c = n == '0' ? '\0' : n == 't' ? '\t' : n == 'n' ? '\n' : n;
        }
        out.push_back(c);
    }
    return out;
}

// Because the batch output escapes newlines and tabs inside cells, splitting on raw '\n' and '\t'
// keeps every cell whole. Empty lines are skipped.
std::vector<std::vector<QByteArray>> SplitRows(const QByteArray &raw)
{
    std::vector<std::vector<QByteArray>> rows;
    for (const QByteArray &line : raw.split('\n')) {
        if (line.isEmpty())
            continue;
        std::vector<QByteArray> cells;
        for (const QByteArray &cell : line.split('\t'))
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// A DECIMAL text in one form: sign, integer digits without leading zeros, fraction digits
// without trailing zeros.
std::string CanonicalDecimal(std::string s)
{
    bool negative = !s.empty() && s[0] == '-';
    if (negative)
        s.erase(0, 1);
    std::string i = s, f;
    const size_t dot = s.find('.');
    if (dot != std::string::npos) {
        i = s.substr(0, dot);
        f = s.substr(dot + 1);
    }
    while (!i.empty() && i[0] == '0')
        i.erase(0, 1);
    while (!f.empty() && f.back() == '0')
        f.pop_back();
    if (i.empty() && f.empty())
        negative = false;
    return (negative ? "-" : "") + i + "." + f;
}

// The SQL type of each column by the definition's type code; how a decoded text is
// compared with the server's.
enum class Compare { Exact, Float, Double, Decimal, Char, DateTime, Year, EnumSet };

Compare CompareFor(const COLUMNINFO &c)
{
    switch (c.nType) {
    case MYSQL_TYPE_FLOAT: return Compare::Float;
    case MYSQL_TYPE_DOUBLE: return Compare::Double;
    case MYSQL_TYPE_NEWDECIMAL: return Compare::Decimal;
    case MYSQL_TYPE_STRING: return Compare::Char;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: return Compare::DateTime;
    case MYSQL_TYPE_YEAR: return Compare::Year;
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET: return Compare::EnumSet;
    default: return Compare::Exact;
    }
}

// A definition from the server's own column list, for when no classic .frm reader is at hand.
bool DefinitionFromServer(const TestServer &server, const QString &db, const QString &table, CTableDefinition &holder,
                          CDefinitionMaker &maker, QString *error)
{
    // The columns come back in ORDINAL_POSITION order, one tab-joined row per column, and the
    // nulls of length, precision and scale are turned into 0.
    const QStringList rows = server.Query(
        "SELECT DATA_TYPE, COLUMN_TYPE, IS_NULLABLE, COLUMN_KEY, IFNULL(CHARACTER_OCTET_LENGTH,0), "
        "IFNULL(NUMERIC_PRECISION,0), IFNULL(NUMERIC_SCALE,0), COLUMN_NAME FROM information_schema.COLUMNS "
        "WHERE TABLE_SCHEMA='" + db + "' AND TABLE_NAME='" + table + "' ORDER BY ORDINAL_POSITION",
        QString(), error);
    if (rows.isEmpty())
        return false;
    std::vector<ColumnSpec> specs;
    std::vector<QStringList> lists;
    int valueCount = 0;
    // Type names that are not listed get code 0 through value()'s default.
    const QHash<QString, int> codes = {{"tinyint", 1}, {"smallint", 2}, {"int", 3}, {"float", 4}, {"double", 5},
                                       {"timestamp", 7}, {"bigint", 8}, {"mediumint", 9}, {"date", 14}, {"time", 11},
                                       {"datetime", 12}, {"year", 13}, {"decimal", 246}, {"enum", 247}, {"set", 248},
                                       {"char", 254}, {"binary", 254}, {"varchar", 15}, {"varbinary", 15}};
    for (const QString &row : rows) {
        const QStringList f = row.split('\t');
        ColumnSpec s;
        s.name = f[7];
        s.type = codes.value(f[0], 0);
        s.isUnsigned = f[1].contains("unsigned");
        // 0 means nullable, 1 NOT NULL with no key, and 2 NOT NULL and part of a key.
        s.keyFlag = f[2] == "YES" ? 0 : (f[3].isEmpty() ? 1 : 2);
        if (s.type == 246) {
            const int p = f[5].toInt(), sc = f[6].toInt();
            // This always comes to 100 * scale + precision + 2: DECIMAL(5,2) gives 200 + 5 + 1 + 1
            // = 207, and DECIMAL(12,0) gives 12 + 1 + 1 = 14.
            s.length = 100 * sc + p + (sc > 0 ? 1 : 0) + 1 + (sc == 0 ? 1 : 0);
        } else {
            s.length = f[4].toInt();
        }
        if (s.type == 247 || s.type == 248) {
            // Drops everything up to the first parenthesis and the final ')' of COLUMN_TYPE,
            // leaving the quoted list.
            const QString inner = f[1].mid(f[1].indexOf('(') + 1).chopped(1);
            QStringList values;
            // Each quoted member may hold doubled quotes; 'b''q' is captured as b''q and then
            // becomes b'q.
            static const QRegularExpression re("'((?:[^']|'')*)'");
            for (auto it = re.globalMatch(inner); it.hasNext();)
                values << it.next().captured(1).replace("''", "'");
            // The total adds each list's members plus one, so ENUM('a','b''q','c') adds 4.
            valueCount += int(values.size()) + 1;
            lists.push_back(values);
        }
        specs.push_back(s);
    }
    maker.Fill(holder, specs);
    maker.SetEnumLists(lists);
    holder.m_nEnumValueCount = valueCount;
    return true;
}

// The table's definition: the classic .frm the fixture builder makes from the server's
// table, read by the program's own reader; the server's column list when that gives none.
bool LoadDefinition(const TestServer &server, const QString &db, const QString &table, const QString &frmPath,
                    CTableDefinition &holder, std::optional<CDefinitionMaker> &maker, QString *how)
{
    // The .frm is used only if it exists and the reader finds columns in it; otherwise the
    // server's column list fills the same holder.
    if (!frmPath.isEmpty() && QFile::exists(frmPath)) {
        holder.LoadTableDefinition(frmPath);
        if (!holder.m_columns.empty()) {
            *how = "classic .frm";
            return true;
        }
    }
    *how = "server column list";
    QString error;
    // The maker is put in the caller's optional, so it lives as long as the caller keeps the
    // definition.
    maker.emplace();
    return DefinitionFromServer(server, db, table, holder, *maker, &error);
}

// SET columns before the first variable-length column, as the definition pass counts them.
int CountSetColumns(const CTableDefinition &def)
{
    int n = 0;
    for (const COLUMNINFO &c : def.m_columns) {
        // Counting stops at the first variable-length column, so a SET after it is not counted.
        if (IsDynamicType(c.nType))
            break;
        if (c.nType == MYSQL_TYPE_SET)
            ++n;
    }
    return n;
}

// Decodes every row of a fixed-row table (no deleted rows) into sink.
int DecodeAllRows(const QString &base, const CTableDefinition &def, RowUse use, IRowSink *sink)
{
    // The SET count and the column count are passed along to ReadMyiHeader.
    int sets = CountSetColumns(def);
    const CMyiHeaderInfo header = ReadMyiHeader(base + ".MYI", int(def.m_columns.size()), sets);
    EXPECT_TRUE(header.bUsable) << base.toStdString();
    QFile data(base + ".MYD");
    if (!data.open(QIODevice::ReadOnly))
        return -1;
    // The whole .MYD is read at once, and the window is the file itself.
    QByteArray bytes = data.readAll();
    const auto *window = reinterpret_cast<const unsigned char *>(bytes.constData());
    const CRowDecodeContext context(def, def, use, header.entries, header.base, bytes.size(), sink);
    int64_t position = 0;
    int rows = 0;
    // Reset before the first row so that every index in this run comes from DecodeFixedRow.
    g_nRecordIndex = -1;
    while (position < bytes.size()) {
        const CDecodedRow decoded = DecodeFixedRow(context, window, bytes.size(), position, position);
        // Decoding stops on the first row that does not end, or whose length is not positive, and
        // the rows counted so far are returned; -1 means the .MYD could not be opened.
        if (decoded.result != RowDecodeResult::Ended || decoded.length <= 0)
            break;
        position += decoded.length;
        ++rows;
    }
    return rows;
}

// Compares decoded rows with the server's SELECT of the same table; the SELECT gives
// temporal values in the decoder's colon form.
void CompareWithServer(const TestServer &server, const QString &db, const QString &table, const CTableDefinition &def,
                       const std::vector<Row> &decoded)
{
    QStringList select;
    int i = 0;
    for (const COLUMNINFO &c : def.m_columns) {
        const QString name = "`" + def.m_arrColumnNames.value(i++) + "`";
        // Every value gets a leading 'v', so a NULL and a text reading NULL differ.
        if (CompareFor(c) == Compare::DateTime)
            select << "CONCAT('v', REPLACE(REPLACE(CAST(" + name + " AS CHAR), '-', ':'), ' ', '  '))";
        else
            select << "CONCAT('v', " + name + ")";
    }
    QString error;
    const QByteArray raw = RunSqlBytes(server, db,
                                       ("SELECT " + select.join(",") + " FROM `" + table + "`;").toUtf8(),
                                       &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const auto rows = SplitRows(raw);
    ASSERT_EQ(decoded.size(), rows.size()) << table.toStdString();
    std::vector<COLUMNINFO> cols(def.m_columns.begin(), def.m_columns.end());

    for (size_t r = 0; r < rows.size(); ++r) {
        ASSERT_TRUE(decoded[r].ended);
        ASSERT_EQ(decoded[r].cells.size(), cols.size()) << "row " << r;
        for (size_t c = 0; c < cols.size(); ++c) {
            const Cell &cell = decoded[r].cells[c];
            const QByteArray &theirs = rows[r][c];
            const std::string where = table.toStdString() + " row " + std::to_string(r) + " column " +
                                      def.m_arrColumnNames.value(int(c)).toStdString();
            // Since every value starts with 'v', a bare NULL can only be SQL NULL; the text 'NULL'
            // arrives as "vNULL".
            if (theirs == "NULL") {
                EXPECT_EQ(cell.what, Cell::Null) << where;
                continue;
            }
            ASSERT_EQ(cell.what, Cell::Value) << where;
            ASSERT_TRUE(theirs.startsWith('v')) << where;
            const std::string server = Unescape(theirs.mid(1));
            std::string mine = cell.saved;
            switch (CompareFor(cols[c])) {
            case Compare::Exact: EXPECT_EQ(mine, server) << where; break;
            case Compare::Float:
                // Floats and doubles are compared as parsed numbers, since the two sides may print
                // different digits for the same value.
                EXPECT_EQ(std::strtof(mine.c_str(), nullptr), std::strtof(server.c_str(), nullptr)) << where << " " << mine;
                break;
            case Compare::Double:
                EXPECT_EQ(std::strtod(mine.c_str(), nullptr), std::strtod(server.c_str(), nullptr)) << where << " " << mine;
                break;
            case Compare::Decimal: EXPECT_EQ(CanonicalDecimal(mine), CanonicalDecimal(server)) << where; break;
            case Compare::Char:
                // The server drops the padding spaces of a CHAR value (and keeps a BINARY's zeros).
                while (!mine.empty() && mine.back() == ' ')
                    mine.pop_back();
                EXPECT_EQ(mine, server) << where;
                break;
            case Compare::DateTime: EXPECT_EQ(mine, server) << where; break;
            case Compare::Year:
                // A two-digit YEAR shows its last two digits; the four-digit text stores the same.
                EXPECT_EQ(server.size() == 2 && mine.size() == 4 ? mine.substr(2) : mine, server) << where;
                break;
            case Compare::EnumSet:
                // The empty SET and the ENUM error value (index 0) are written 0, which the
                // server stores as the same value.
                EXPECT_EQ(mine == "0" ? std::string() : mine, server) << where;
                break;
            }
        }
    }
}

// The fixture gives each test its running server as server.
class ServerTable : public CServerDatabasesTest
{
};

// 27 columns and a key clause; every column but id is nullable, which leaves room for the nine or
// more NULL flags checked later.
const char *kAllTypesColumns[] = {
    "id INT NOT NULL", "ti TINYINT", "tu TINYINT UNSIGNED", "si SMALLINT", "su SMALLINT UNSIGNED", "mi MEDIUMINT",
    "mu MEDIUMINT UNSIGNED", "ii INT", "iu INT UNSIGNED", "bi BIGINT", "bu BIGINT UNSIGNED", "f FLOAT", "d DOUBLE",
    "d1 DECIMAL(5,2)", "d2 DECIMAL(20,6)", "d3 DECIMAL(12,0)", "d4 DECIMAL(10,7)", "d5 DECIMAL(65,30)", "dt DATE",
    "tm TIME", "dtm DATETIME", "ts TIMESTAMP NULL DEFAULT NULL", "y YEAR", "c CHAR(20)", "b BINARY(6)",
    "e ENUM('a','b''q','c')", "s SET('x','y','z')", "PRIMARY KEY (id)"};

// The rows hold each type's lows, highs and zeros, a row of all NULLs, and mixed values; row 7
// stores the text 'NULL' in c, which must come back as a value and not as NULL.
const char *kAllTypesRows =
    "INSERT INTO t VALUES "
    "(1,-128,0,-32768,0,-8388608,0,-2147483648,0,-9223372036854775808,0,-3.40282e38,-1.7976931348623157e308,"
    "-999.99,-12345678901234.123456,-999999999999,-1.2345678,"
    "-12345678901234567890123456789012345.123456789012345678901234567890,"
    "'1000-01-01','-838:59:59','1000-01-01 00:00:00','1970-01-01 00:00:01',1901,'a,b\\\\c',x'000102030405','a',''),"
    "(2,127,255,32767,65535,8388607,16777215,2147483647,4294967295,9223372036854775807,18446744073709551615,"
    "3.40282e38,1.7976931348623157e308,999.99,99999999999999.999999,999999999999,999.9999999,"
    "99999999999999999999999999999999999.999999999999999999999999999999,"
    "'9999-12-31','838:59:59','9999-12-31 23:59:59','2038-01-19 03:14:07',2155,'it''s\\r\\n\\t end',x'FFFE2C0A0D5C',"
    "'c','x,y,z'),"
    "(3,0,0,0,0,0,0,0,0,0,0,1e-10,1e-300,0,0,0,0,0,'1899-12-31','100:00:00','0000-00-00 00:00:00',"
    "'0000-00-00 00:00:00',0,'',x'','',''),"
    "(4,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,"
    "NULL,NULL,NULL,NULL,NULL),"
    "(5,-1,1,-2,2,-257,70000,-65536,3000000000,-4294967296,9223372036854775808,3.14,-0.5,-0.25,1.05,100,-0.0000001,"
    "-0.000000000000000000000000000001,'2009-05-12','-00:00:01','2009-05-12 14:03:07','2009-05-12 14:03:07',2000,"
    "'\xE9t\xE9',x'00','b''q','y'),"
    "(6,-256,1,-3,3,-256,1,1,1,1,1,0.1,0.1,3,10.5,7,0.1,1,'2000-02-29','00:00:00','1999-12-31 23:59:59',"
    "'2000-01-01 00:00:00',1999,' lead',x'20',NULL,'x,z'),"
    "(7,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,"
    "NULL,'NULL',x'5C4E00000000',NULL,NULL);";

} // namespace

TEST_F(ServerTable, AllFixedTypesDecodeSaveAndLoadBack)
{
    const QString db = "fixed_types";
    QString error;
    ASSERT_TRUE(server.Exec("DROP DATABASE IF EXISTS " + db + "; CREATE DATABASE " + db, QString(), &error))
        << error.toStdString();
    QStringList columns;
    for (const char *c : kAllTypesColumns)
        columns << c;
    // The fixture builder makes the table and its classic .frm (kept beside the test, not
    // in the server's folder).
    ScopedTempDir tmp;
    const QString frm = tmp.path() + "/t.frm";
    // If the builder cannot make the .frm, the failure is recorded and the table is created
    // directly, so LoadDefinition will fall back to the server's column list.
    if (!BuildClassicFrmFromColumns(server, db, "t", columns, frm, &error,
                                    "ENGINE=MyISAM ROW_FORMAT=FIXED DEFAULT CHARSET=latin1")) {
        ADD_FAILURE() << "classic .frm: " << error.toStdString();
        ASSERT_TRUE(server.Exec("CREATE TABLE t (" + columns.join(",") + ") ENGINE=MyISAM ROW_FORMAT=FIXED DEFAULT CHARSET=latin1",
                                db, &error))
            << error.toStdString();
    }
    // An empty sql_mode admits the zero dates and out-of-range values of the rows, and FLUSH
    // TABLES makes the server write its files before the .MYD is read.
    RunSqlBytes(server, db, QByteArray("SET sql_mode=''; ") + kAllTypesRows + " FLUSH TABLES;", &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(server.Query("SELECT COUNT(*) FROM t", db), QStringList{"7"});

    CTableDefinition def;
    std::optional<CDefinitionMaker> maker;
    QString how;
    ASSERT_TRUE(LoadDefinition(server, db, "t", frm, def, maker, &how));
    std::cout << "[ definition from the " << how.toStdString() << " ]\n";
    ASSERT_EQ(def.m_columns.size(), 27u);
    ASSERT_GE(def.m_nNullableCount, 9);

    // Decode every row into all three outputs at once.
    const QString base = server.dataDir + "/" + db + "/t";
    RecordingSink rec;
    COneByteFile dataFile;
    ASSERT_TRUE(dataFile.Open(tmp.path() + "/t_Insert.isql(1)", COneByteFile::Binary));
    CDataLineSink lines(&dataFile);
    std::vector<QString> statements;
    CInsertStatementSink insert([&](const QString &s) { statements.push_back(s); return TRUE; }, "t2");
    TeeSink tee;
    tee.sinks = {&rec, &lines, &insert};
    // A single pass feeds the recording, the data lines and the collected statements together.
    EXPECT_EQ(DecodeAllRows(base, def, RowUse::Save, &tee), 7);
    dataFile.Close();
    CompareWithServer(server, db, "t", def, rec.rows);

    // Spot checks of the texts themselves.
    ASSERT_EQ(rec.rows.size(), 7u);
    EXPECT_EQ(rec.rows[2].cells[18].saved, "1899-12-31");
    // Row index 2 is id 3: a YEAR of 0 saves "0000", and the zero TIMESTAMP saves the colon form.
    EXPECT_EQ(rec.rows[2].cells[22].saved, "0000");
    EXPECT_EQ(rec.rows[2].cells[21].saved, "0000:00:00  00:00:00");
    EXPECT_EQ(rec.rows[0].cells[19].saved, "-838:59:59");
    EXPECT_EQ(rec.rows[4].cells[5].saved, "-257");
    // The expected text has 29 fraction digits where the inserted value had 30, the last of which
    // was 0.
    EXPECT_EQ(rec.rows[0].cells[17].saved, "-12345678901234567890123456789012345.12345678901234567890123456789");

    // The statements run on the server through the recordset, into a fresh table.
    ASSERT_TRUE(server.Exec("CREATE TABLE t2 LIKE t; CREATE TABLE t3 LIKE t;", db, &error)) << error.toStdString();
    CADOConnection connection;
    const QString connect = QString("Driver={MySQL ODBC 5.1 Driver};Server=%1;Port=%2;Database=%3")
                                .arg(server.host).arg(server.port).arg(db);
    ASSERT_TRUE(connection.Open(connect, server.user, server.password)) << connection.GetLastError().toStdString();
    CADORecordset recordset(&connection);
    // An empty sql_mode on this connection's session lets the zero dates of row 3 insert into t2.
    recordset.Open("SET sql_mode=''", 1);
    g_bInsertFailed = 0;
    {
        // This sink sends each statement through the recordset; no statement may fail and
        // g_bInsertFailed must stay 0.
        CInsertStatementSink toServer(&recordset, "t2");
        EXPECT_EQ(DecodeAllRows(base, def, RowUse::Save, &toServer), 7);
        EXPECT_EQ(toServer.statementsFailed(), 0) << recordset.GetLastError().toStdString();
    }
    EXPECT_EQ(g_bInsertFailed.load(), 0);
    connection.Close();

    // The data lines load back with the Load.sql line's terminators.
    const QString load = "SET sql_mode=''; load data local infile '" + tmp.path() + "/t_Insert.isql(1)' into table t3 "
                         "FIELDS TERMINATED BY ',' LINES TERMINATED BY '\\r\\n';";
    RunSqlBytes(server, db, load.toUtf8(), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();

    // t2 and t3 must both dump byte for byte the same as t once ordered by id.
    const QByteArray source = server.QueryRaw("SELECT * FROM t ORDER BY id", db);
    EXPECT_EQ(server.QueryRaw("SELECT * FROM t2 ORDER BY id", db), source);
    EXPECT_EQ(server.QueryRaw("SELECT * FROM t3 ORDER BY id", db), source);
    server.Exec("DROP DATABASE " + db);
}

TEST_F(ServerTable, RealClassicFilesMatchTheServer)
{
    REQUIRE_FIXTURES();
    struct Case { const char *folder; const char *table; };
    const Case cases[] = {
        {"mysql51/mysql", "help_keyword"}, {"mysql55/mysql", "help_keyword"}, {"mysql51/mysql", "db"},
        {"mysql55/mysql", "db"}, {"std/test", "bug36055"}, {"std/test", "wl6219_41"}, {"std/test", "55_temporal"},
        {"view_with_column_names/view_with_column_names", "t1"}, {"std/test", "bug37631"},
        {"std/test", "bug17532932"},
    };
    int index = 0;
    for (const Case &c : cases) {
        const QString db = QString("fixed_real%1").arg(index++);
        const QString source = FixturesDir() + "/" + c.folder + "/" + c.table;
        unsigned char raw[kMyiHeaderSize];
        ReadMyiHeaderBytes(source + ".MYI", raw);
        // The test reads bit 0 of header byte 5 as the packed-rows mark; such a table is reported
        // and skipped.
        if (raw[5] & 1) {
            ADD_FAILURE() << c.table << " has packed rows";
            continue;
        }
        QString error;
        ASSERT_TRUE(server.Exec("DROP DATABASE IF EXISTS " + db + "; CREATE DATABASE " + db, QString(), &error))
            << error.toStdString();
        const QString folder = server.dataDir + "/" + db;
        // The three files are copied into a fresh database folder, and FLUSH TABLES makes the
        // server open the copies.
        for (const char *ext : {".frm", ".MYD", ".MYI"})
            ASSERT_TRUE(QFile::copy(source + ext, folder + "/" + c.table + ext)) << c.table << ext;
        server.Exec("FLUSH TABLES", db);

        CTableDefinition def;
        std::optional<CDefinitionMaker> maker;
        QString how;
        // The definition comes from the fixture's own .frm, not from the copy in the server's
        // folder.
        ASSERT_TRUE(LoadDefinition(server, db, c.table, source + ".frm", def, maker, &how)) << c.table;
        RecordingSink rec;
        const int rows = DecodeAllRows(folder + "/" + c.table, def, RowUse::Save, &rec);
        const QStringList count = server.Query(QString("SELECT COUNT(*) FROM `%1`").arg(c.table), db, &error);
        ASSERT_EQ(count.size(), 1) << c.table << " " << error.toStdString();
        // The number of rows decoded must equal the server's COUNT(*) for the same files.
        EXPECT_EQ(rows, count[0].toInt()) << c.table;
        CompareWithServer(server, db, c.table, def, rec.rows);
        std::cout << "[ " << c.folder << "/" << c.table << ": " << rows << " rows, definition from the "
                  << how.toStdString() << " ]\n";
        server.Exec("DROP DATABASE " + db);
    }
}

// MySQL 4.x and 5.0 before 5.0.3 kept DECIMAL as ASCII digits right-aligned in a fixed
// width; no server of today writes it, so the row is built by hand. DECIMAL(5,2) signed is
// seven bytes (five digits, the point, the sign place); UNSIGNED DECIMAL(4,0) four.
TEST(FixedRows, OldDecimalReadsItsDigits)
{
    CTableDefinition def;
    CDefinitionMaker maker;
    // nLength as the readers give it: 100 * decimals + precision + 2.
    maker.Fill(def, {{"a", MYSQL_TYPE_DECIMAL, 207, 0}, {"b", MYSQL_TYPE_DECIMAL, 207, 1},
                     {"c", MYSQL_TYPE_DECIMAL, 6, 1}});
    // Of the three, only c is UNSIGNED, with length 100 * 0 + 4 + 2 = 6 for four digit bytes.
    def.m_columns.back().bUnsigned = true;
    struct Case { std::string a, b, c; bool aNull; const char *wantA, *wantB, *wantC; };
    const std::vector<Case> cases = {
        {" 123.45", "  -0.50", "0042", false, "123.45", "-0.50", "0042"},
        {"       ", "-999.99", "9999", true, nullptr, "-999.99", "9999"},
        {"  1.2x4", "   0.00", "   0", false, nullptr, "0.00", "0"}, // not a number: NULL
    };
    for (const Case &c : cases) {
        // Each case is named by its expected b text in failure messages.
        SCOPED_TRACE(c.wantB);
        // One flag byte, two seven-byte signed fields and one four-byte unsigned field.
        BuiltTable t({1, 7, 7, 4});
        t.row = B({0x01 | (c.aNull ? 0x02 : 0)});
        Append(t.row, c.a);
        Append(t.row, c.b);
        Append(t.row, c.c);
        RecordingSink rec;
        ASSERT_EQ(t.Decode(def, RowUse::Save, &rec), RowDecodeResult::Ended);
        const auto &cells = rec.rows.at(0).cells;
        ASSERT_EQ(cells.size(), 3u);
        if (c.wantA) {
            EXPECT_EQ(cells[0].what, Cell::Value);
            EXPECT_EQ(cells[0].saved, c.wantA);
        } else {
            EXPECT_EQ(cells[0].what, Cell::Null);
        }
        EXPECT_EQ(cells[1].saved, c.wantB);
        EXPECT_EQ(cells[2].saved, c.wantC);
    }
}
