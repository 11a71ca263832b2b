// The preview list's rows: batches appended from workers, stored as bytes, shown as
// ISO-8859-1 text; and the list's headings, which a worker's load changes on the UI thread.
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/preview/preview_row_model.h"
#include "tablefiles/preview/preview_row_sink.h"
#include "ui/table_list_ctrl.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

CPreviewRowBatch Batch(const std::vector<std::vector<std::string>> &rows)
{
    CPreviewRowBatch b;
    for (const auto &row : rows) {
        for (const auto &cell : row)
            b.AddCell(cell);
        b.EndRow();
    }
    return b;
}

} // namespace

TEST(PreviewRowModel, BatchesAppendRowsWithTheirCells)
{
    CPreviewRowModel model;
    model.SetColumnNames({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("note")});
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.AppendRows(Batch({{"1", "alpha", ""}, {"2", "beta"}}));
    CPreviewRowBatch second = Batch({{"3", "gamma", "x"}});
    second.AddCell("dangling", 8); // no EndRow: belongs to no row
    model.AppendRows(std::move(second));
    EXPECT_TRUE(second.empty());

    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 3);
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 1);
    EXPECT_EQ(inserted[1][1].toInt(), 2);
    EXPECT_EQ(inserted[1][2].toInt(), 2);

    EXPECT_EQ(model.CellCount(0), 3);
    EXPECT_EQ(model.CellCount(1), 2); // a row cut short
    EXPECT_EQ(model.CellText(0, 1), QStringLiteral("alpha"));
    EXPECT_EQ(model.CellText(0, 2), QString());
    EXPECT_EQ(model.CellText(2, 2), QStringLiteral("x"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("beta"));
    EXPECT_FALSE(model.data(model.index(1, 2)).isValid());
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::EditRole).isValid());
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("name"));
    // Out of range asks get nothing, not a crash.
    EXPECT_EQ(model.CellBytes(3, 0), QByteArray());
    EXPECT_EQ(model.CellBytes(-1, 0), QByteArray());
    EXPECT_EQ(model.CellBytes(0, 7), QByteArray());
    EXPECT_EQ(model.CellCount(99), 0);

    // An empty batch changes nothing.
    model.AppendRows(CPreviewRowBatch());
    EXPECT_EQ(model.rowCount(), 3);

    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 3);
}

// Every byte value survives as the character of the same code.
TEST(PreviewRowModel, EveryByteSurvives)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(char(i));
    CPreviewRowModel model;
    model.SetColumnNames({QStringLiteral("b")});
    model.AppendRows(Batch({{all}}));
    const QByteArray bytes = model.CellBytes(0, 0);
    ASSERT_EQ(bytes.size(), 256);
    EXPECT_EQ(bytes, QByteArray(all.data(), 256));
    // A cell's bytes are its text in UTF-8; the value of a column without a character set
    // (a BLOB, a number's bytes) reaches it one character per byte.
    {
        CPreviewRowSink sink(&model);
        sink.BeginRow(1);
        sink.Value(all, all, CellKind::Binary);
        sink.EndRow();
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(model.rowCount(), 2);
    const QString text = model.CellText(1, 0);
    ASSERT_EQ(text.size(), 256);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(text[i].unicode(), i);
}

// Millions of rows in batches: all there, each cell where it was put.
TEST(PreviewRowModel, HoldsMillionsOfRowsFromManyBatches)
{
    CPreviewRowModel model;
    model.SetColumnNames({QStringLiteral("n"), QStringLiteral("text")});
    const int total = 2000000, perBatch = 5000;
    for (int start = 0; start < total; start += perBatch) {
        CPreviewRowBatch b;
        for (int i = start; i < start + perBatch; ++i) {
            const std::string n = std::to_string(i);
            b.AddCell(n);
            b.AddCell(i % 7 == 0 ? std::string() : std::string(size_t(i % 13), char('a' + i % 26)));
            b.EndRow();
        }
        model.AppendRows(std::move(b));
    }
    ASSERT_EQ(model.rowCount(), total);
    for (int i : {0, 1, 4999, 5000, 777777, 1048576, total - 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(model.CellText(i, 0), QString::number(i));
        EXPECT_EQ(model.CellBytes(i, 1),
                  QByteArray(i % 7 == 0 ? 0 : i % 13, char('a' + i % 26)));
    }
    // Many one-row batches share storage and stay correct.
    for (int i = 0; i < 20000; ++i)
        model.AppendRows(Batch({{std::to_string(i)}}));
    EXPECT_EQ(model.rowCount(), total + 20000);
    EXPECT_EQ(model.CellText(total + 12345, 0), QStringLiteral("12345"));
    EXPECT_EQ(model.CellCount(total + 12345), 1);
}

// Large batches (kept as they are) between small ones (copied into shared storage), each
// ending with the cells of a row that never ended: every row reads back its own cells,
// and the unended cells belong to no row.
TEST(PreviewRowModel, LargeAndSmallBatchesKeepEveryCellInItsRow)
{
    CPreviewRowModel model;
    model.SetColumnNames({QStringLiteral("n"), QStringLiteral("text")});
    auto text = [](int i) { return std::string(size_t(i % 300), char('a' + i % 26)); };
    int next = 0;
    std::vector<int> batchStarts;
    for (int rows : {20000, 3, 15000, 1, 1, 9000, 2}) {
        batchStarts.push_back(next);
        CPreviewRowBatch b;
        for (int i = next; i < next + rows; ++i) {
            b.AddCell(std::to_string(i));
            b.AddCell(text(i));
            b.EndRow();
        }
        next += rows;
        b.AddCell("unended");
        model.AppendRows(std::move(b));
    }
    ASSERT_EQ(model.rowCount(), next);
    std::vector<int> probes = {next - 1};
    for (int start : batchStarts)
        probes.insert(probes.end(), {start, start + 1, std::max(0, start - 1)});
    for (int i : probes) {
        SCOPED_TRACE(i);
        ASSERT_EQ(model.CellCount(i), 2);
        EXPECT_EQ(model.CellText(i, 0), QString::number(i));
        const std::string t = text(i);
        EXPECT_EQ(model.CellBytes(i, 1), QByteArray(t.data(), qsizetype(t.size())));
    }
}

// Cells ending in spaces (a CHAR column's padding is kept as the length of its run) and
// cells long enough to need a longer length read back byte for byte, from a batch copied
// into shared storage and from one kept as its own chunk, between ordinary cells.
TEST(PreviewRowModel, SpacedAndLongCellsReadBackExactly)
{
    const std::vector<std::string> cases = {
        "",
        " ",
        "a ",
        std::string(7, ' '),
        std::string(8, ' '),
        "abcdefg ",
        std::string("x") + std::string(171, ' '),
        std::string("  lead and  middle  ") + std::string(20, ' '),
        std::string(40, ' ') + "z",
        std::string("ze\0ro\0x", 7) + std::string(30, ' ') + std::string("\0  ", 3),
        std::string(130, 'q'),
        std::string(70000, 'w') + std::string(300, ' '),
        std::string(200000, ' '),
    };
    const int columns = int(cases.size()) + 1;
    // Rows 5 to 44 come in one batch of several megabytes, a chunk of its own; the small
    // batches around them (without the long cases) share chunks.
    auto expected = [&](int row, int column) {
        if (column == 0)
            return std::to_string(row);
        const std::string &text = cases[size_t((column - 1 + row) % int(cases.size()))];
        const bool large = row >= 5 && row < 45;
        return large || text.size() < 1000 ? text : std::to_string(text.size()) + "     ";
    };
    CPreviewRowModel model;
    model.SetColumnNames(QStringList(columns, QStringLiteral("c")));
    int next = 0;
    for (int rows : {3, 2, 40, 2, 1}) {
        CPreviewRowBatch b;
        for (int r = next; r < next + rows; ++r) {
            for (int c = 0; c < columns; ++c)
                b.AddCell(expected(r, c));
            b.EndRow();
        }
        b.AddCell(std::string(50, ' ')); // no row end: belongs to no row
        next += rows;
        model.AppendRows(std::move(b));
    }
    ASSERT_EQ(model.rowCount(), next);
    for (int r = 0; r < next; ++r) {
        ASSERT_EQ(model.CellCount(r), columns) << "row " << r;
        for (int c = 0; c < columns; ++c) {
            const std::string want = expected(r, c);
            ASSERT_EQ(model.CellBytes(r, c), QByteArray(want.data(), qsizetype(want.size()))) << "row " << r << " column " << c;
        }
    }
    EXPECT_EQ(model.CellText(1, 7), QStringLiteral("  lead and  middle  ") + QString(20, QLatin1Char(' ')));
}

// The sink hands rows over in batches bounded by size, guessing each next row from the last:
// rows far longer than the ones before (a megabyte, then more than a whole batch) still
// arrive whole, in order, with their own cells; rows given up leave nothing (a save writes
// nothing of them).
TEST(PreviewRowSink, RowsOfEverySizeArriveWholeAndInOrder)
{
    auto cell = [](int row, int column) {
        if (row == 150000 && column == 1)
            return std::string(1 << 20, 'm');
        if (row == 150001 && column == 2)
            return std::string(20 << 20, 'g') + "   ";
        return std::to_string(row * 7 + column) + std::string(size_t((row + column) % 90), ' ');
    };
    const int rows = 300000, columns = 3;
    // The sink as the preview makes it (cut by size and by the clock), and one cut by size
    // alone, whose count of batches is then the same on any machine.
    for (const bool clocked : {true, false}) {
        SCOPED_TRACE(clocked ? "cut by size and clock" : "cut by size");
        CPreviewRowModel model;
        model.SetColumnNames({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        int batches = 0;
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&batches] { ++batches; });
        {
            CPreviewRowSink sink(&model, 4096, clocked ? std::chrono::milliseconds(50) : std::chrono::hours(1));
            for (int r = 0; r < rows; ++r) {
                sink.BeginRow(r);
                const int filled = r % 1000 == 999 ? 1 : columns; // given up after its first cell
                for (int c = 0; c < filled; ++c) {
                    const std::string text = cell(r, c);
                    sink.Value(text, text, CellKind::Text);
                }
                if (filled < columns)
                    sink.AbandonRow();
                else
                    sink.EndRow();
            }
        }
        QCoreApplication::processEvents();
        const int givenUp = rows / 1000;
        ASSERT_EQ(model.rowCount(), rows - givenUp);
        // The rows after the 20 MiB one still share batches: not one batch, with a whole
        // batch's buffers, for each of them.
        if (!clocked) {
            EXPECT_LT(batches, 100);
        }
        int shown = 0;
        for (int r = 0; r < rows; ++r) {
            if (r % 1000 == 999)
                continue;
            ASSERT_EQ(model.CellCount(shown), columns) << "row " << r;
            for (int c = 0; c < columns; ++c) {
                const std::string want = cell(r, c);
                ASSERT_EQ(model.CellBytes(shown, c), QByteArray(want.data(), qsizetype(want.size())))
                    << "row " << r << " column " << c;
            }
            ++shown;
        }
    }
}

// A definition loaded on a worker changes the headings on the UI thread, in order; a
// holder gone before the hand-over runs is no harm.
TEST(TableListHeadings, WorkerLoadsChangeHeadingsOnTheUiThread)
{
    CTableListCtrl holder;
    std::thread worker([&holder]() {
        holder.m_definition.m_arrColumnNames = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        holder.m_definition.RebuildColumns();
        holder.m_definition.m_arrColumnNames = QStringList{QStringLiteral("x")};
        holder.m_definition.RebuildColumns();
    });
    worker.join();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(holder.previewModel()->columnNames(), QStringList{QStringLiteral("x")});
    EXPECT_EQ(holder.model()->columnCount(), 1);

    // On the UI thread the headings change at once: exactly the new names, no headings
    // of an earlier, wider table left over.
    QStringList sixty;
    for (int i = 0; i < 60; ++i)
        sixty << QStringLiteral("c%1").arg(i);
    holder.m_definition.m_arrColumnNames = sixty;
    holder.m_definition.RebuildColumns();
    EXPECT_EQ(holder.previewModel()->columnCount(), 60);
    holder.m_definition.m_arrColumnNames = QStringList{QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("r")};
    holder.m_definition.RebuildColumns();
    EXPECT_EQ(holder.previewModel()->columnNames(), holder.m_definition.m_arrColumnNames);

    auto *gone = new CTableListCtrl;
    std::thread late([gone]() {
        gone->m_definition.m_arrColumnNames = QStringList{QStringLiteral("z")};
        gone->m_definition.RebuildColumns();
    });
    late.join();
    delete gone;
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

// The list itself over a million rows: shown, scrolled to the end, it paints the last
// rows without measuring every row.
TEST(TableListHeadings, ListShowsAMillionRows)
{
    CTableListCtrl list;
    list.m_definition.m_arrColumnNames = QStringList{QStringLiteral("n"), QStringLiteral("v")};
    list.m_definition.RebuildColumns();
    for (int start = 0; start < 1000000; start += 10000) {
        CPreviewRowBatch b;
        for (int i = start; i < start + 10000; ++i) {
            b.AddCell(std::to_string(i));
            b.AddCell("value");
            b.EndRow();
        }
        list.previewModel()->AppendRows(std::move(b));
    }
    list.resize(400, 300);
    list.show();
    list.scrollToBottom();
    QCoreApplication::processEvents();
    const QModelIndex last = list.indexAt(QPoint(5, list.viewport()->height() - 5));
    ASSERT_TRUE(last.isValid());
    EXPECT_GT(last.row(), 999000);
    EXPECT_EQ(list.model()->data(list.model()->index(999999, 0)).toString(), QStringLiteral("999999"));
    EXPECT_EQ(list.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("v"));
}
