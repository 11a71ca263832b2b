#pragma once
// The preview list's rows, stored compactly: every row is a run of cells in one byte buffer
// with cell end offsets, so millions of rows cost little more than their bytes. Cells hold
// the bytes of the database file (one byte per character, ISO-8859-1); text is made only
// when a view asks for a visible cell.
//
// Workers fill a CPreviewRowBatch and hand it to the UI thread, which appends it.
#include <QAbstractTableModel>
#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct CPreviewRowBatch
{
    std::string bytes;              // the cells' bytes, back to back
    std::vector<uint32_t> cellEnds; // end offset (in bytes) of each cell
    std::vector<uint32_t> rowEnds;  // end (in cells) of each row

    void AddCell(const char *data, size_t size);
    void AddCell(const std::string &cell) { AddCell(cell.data(), cell.size()); }
    void EndRow();
    size_t rowCount() const { return rowEnds.size(); }
    bool empty() const { return rowEnds.empty(); }
    void clear();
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
    QByteArray CellBytes(int row, int column) const;
    QString CellText(int row, int column) const; // ISO-8859-1

private:
    QStringList m_columnNames;
    // Byte storage in chunks of a few megabytes: rows refer to a chunk and a cell by index,
    // so a chunk that grows (or a new one) never invalidates older rows.
    std::vector<std::string> m_chunks;
    struct RowRef { uint32_t chunk; uint32_t firstCell; uint32_t cellCount; };
    std::vector<RowRef> m_rows;
    // Per chunk: the end offset of each cell (a cell starts where the one before it ends,
    // the chunk's first cell at 0). A large batch's own vectors become a chunk as they are.
    std::vector<std::vector<uint32_t>> m_cellEnds;
    // Cell byte range in a chunk.
    std::pair<uint32_t, uint32_t> CellRange(uint32_t chunk, uint32_t cell) const
    {
        const std::vector<uint32_t> &ends = m_cellEnds[chunk];
        return {cell == 0 ? 0u : ends[cell - 1], ends[cell]};
    }
};
