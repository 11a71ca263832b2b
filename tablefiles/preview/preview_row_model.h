#pragma once
// The preview list's rows, stored compactly: every row is a run of cells in one byte buffer,
// each cell its length and its bytes, so millions of rows cost little more than their bytes.
// Cells hold their text in UTF-8 (see preview_cell_text.h); a QString is made only when a
// view asks for a visible cell.
//
// A cell is stored as a length (LEB128, one byte below 64 bytes) that says whether a run of
// spaces follows, its bytes, and the run's length (LEB128): the space padding of a CHAR
// column, most of the text of many tables of fixed rows, then takes a byte or two. A view
// asks for a few visible cells at a time, so finding a cell by stepping over the row's
// earlier ones costs nothing noticeable, and no offset per cell is kept.
//
// Workers fill a CPreviewRowBatch and hand it to the UI thread, which appends it.
#include "platform/large_block_allocator.h"
#include "platform/large_block_buffer.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The cells' bytes take most of a large table's memory: they live in large blocks (see
// large_block_allocator.h) that fill with few page faults.
using CPreviewBytes = CLargeBlockBuffer;

struct CPreviewRowBatch
{
    struct RowEnd
    {
        uint32_t byteEnd;   // where the row's cells end in bytes
        uint32_t cellCount; // how many cells the row has
    };

    CPreviewBytes bytes;         // the cells, stored back to back
    std::vector<RowEnd, CLargeBlockAllocator<RowEnd>> rowEnds; // one per ended row

    void AddCell(const char *data, size_t size)
    {
        if (size >= kShortestSpacedCell && data[size - 1] == ' ') {
            AddSpacedCell(data, size);
            return;
        }
        char *out = bytes.Room(kMaxLengthBytes + size);
        const size_t n = PutLength(out, uint64_t(size) << 1);
        if (size != 0) // an empty cell may come without bytes at all
            std::memcpy(out + n, data, size);
        bytes.Commit(n + size);
        ++m_nOpenCells;
    }
    void AddCell(const std::string &cell) { AddCell(cell.data(), cell.size()); }
    void EndRow();
    // Forgets the cells of the row not yet ended.
    void DropOpenRow()
    {
        bytes.truncate(rowEnds.empty() ? 0 : rowEnds.back().byteEnd);
        m_nOpenCells = 0;
    }
    // Appends the row-th ended row of another batch as this batch's next row.
    void AppendRow(const CPreviewRowBatch &from, size_t row);
    size_t rowCount() const { return rowEnds.size(); }
    bool empty() const { return rowEnds.empty(); }
    void clear();

    // The stored form of a cell, for the model that reads it back.
    static constexpr size_t kMaxLengthBytes = 10;
    static size_t PutLength(char *out, uint64_t value)
    {
        size_t n = 0;
        while (value >= 0x80) {
            out[n++] = char(uint8_t(value) | 0x80);
            value >>= 7;
        }
        out[n++] = char(value);
        return n;
    }
    static uint64_t GetLength(const char *&in)
    {
        uint64_t value = 0;
        for (int shift = 0;; shift += 7) {
            const uint8_t b = uint8_t(*in++);
            value |= uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80))
                return value;
        }
    }

private:
    // Shorter cells are stored as they are, whatever they end with.
    static constexpr size_t kShortestSpacedCell = 8;
    void AddSpacedCell(const char *data, size_t size);

    // Cells added since the last row end.
    uint32_t m_nOpenCells = 0;
};

class CPreviewRowModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit CPreviewRowModel(QObject *parent = nullptr);

    // UI thread only.
    void SetColumnNames(const QStringList &names);
    QStringList columnNames() const { return m_columnNames; }
    void Clear();
    void AppendRows(CPreviewRowBatch &&batch);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The cells of a row (fewer than the columns when the row was cut short).
    int CellCount(int row) const;
    QByteArray CellBytes(int row, int column) const; // UTF-8
    QString CellText(int row, int column) const;

private:
    QStringList m_columnNames;
    // Byte storage in chunks of a few megabytes: rows refer to a chunk and a byte offset,
    // so a chunk that grows (or a new one) never invalidates older rows. A large batch's
    // own bytes become a chunk as they are.
    std::vector<CPreviewBytes> m_chunks;
    struct RowRef { uint32_t chunk; uint32_t begin; uint32_t cellCount; };
    std::vector<RowRef, CLargeBlockAllocator<RowRef>> m_rows;
};
