/*
 * Workers build a batch as one byte string with running cell and row ends. AppendRows moves a
 * batch's finished rows into chunk storage in one of three ways: appending to the last chunk,
 * adopting a large batch's buffers whole, or starting a new chunk. It then records one RowRef per
 * row. Reads turn a row's chunk-relative cell index into a byte span through CellRange and make
 * Latin-1 text only when a view asks.
 */
#include "tablefiles/preview_row_model.h"

namespace {
// A chunk takes further batches until it holds this many bytes.
const size_t kChunkBytes = size_t(4) << 20;
// A batch at least this large becomes a chunk of its own, its bytes moved in rather than
// copied: the UI thread then does no work per byte of a large table.
const size_t kOwnChunkBytes = size_t(1) << 20;
} // namespace

void CPreviewRowBatch::AddCell(const char *data, size_t size)
{
    bytes.append(data, size);
    // Ends are running totals within the batch: a 3-byte cell after 5 bytes ends at 8.
    cellEnds.push_back(uint32_t(bytes.size()));
}

// A row's end is the cell count so far, so EndRow with no cells since the last row makes a row of
// zero cells.
void CPreviewRowBatch::EndRow() { rowEnds.push_back(uint32_t(cellEnds.size())); }

void CPreviewRowBatch::clear()
{
    bytes.clear();
    cellEnds.clear();
    rowEnds.clear();
}

CPreviewRowModel::CPreviewRowModel(QObject *parent) : QAbstractTableModel(parent) {}

void CPreviewRowModel::SetColumnNames(const QStringList &names)
{
    beginResetModel();
    m_columnNames = names;
    endResetModel();
}

void CPreviewRowModel::Clear()
{
    beginResetModel();
    m_chunks.clear();
    m_rows.clear();
    m_cellEnds.clear();
    endResetModel();
}

void CPreviewRowModel::AppendRows(CPreviewRowBatch &&batch)
{
    if (batch.rowEnds.empty()) {
        batch.clear();
        return;
    }
    // Cells after the last finished row belong to no row.
    const uint32_t usedCells = batch.rowEnds.back();
    // Example: rowEnds {2,5} and cellEnds {3,7,9,9,12,15} give usedCells 5 and usedBytes 12, so
    // the sixth cell is dropped.
    const size_t usedBytes = usedCells ? batch.cellEnds[usedCells - 1] : 0;

    uint32_t firstCellOfBatch = 0;
    // The last chunk is reused only while it stays within kChunkBytes and below UINT32_MAX cells,
    // which keeps 32-bit offsets and cell indices valid.
    const bool reuse = !m_chunks.empty() && usedBytes < kOwnChunkBytes &&
                       m_chunks.back().size() + usedBytes <= kChunkBytes &&
                       m_cellEnds.back().size() + usedCells < UINT32_MAX;
    if (reuse) {
        std::string &bytes = m_chunks.back();
        std::vector<uint32_t> &ends = m_cellEnds.back();
        const uint32_t base = uint32_t(bytes.size());
        firstCellOfBatch = uint32_t(ends.size());
        bytes.append(batch.bytes.data(), usedBytes);
        // Batch offsets start at 0, so each one is shifted by the chunk's length before the
        // append.
        for (uint32_t i = 0; i < usedCells; ++i)
            ends.push_back(base + batch.cellEnds[i]);
    } else if (usedBytes >= kOwnChunkBytes) {
        // Unfinished trailing cells are cut before the move, so the adopted chunk holds only used
        // bytes and cells.
        batch.bytes.resize(usedBytes);
        batch.cellEnds.resize(usedCells);
        m_chunks.push_back(std::move(batch.bytes));
        m_cellEnds.push_back(std::move(batch.cellEnds));
    } else {
        m_chunks.emplace_back();
        // This reserves about twice the batch, capped at kChunkBytes, so later small batches
        // append without regrowth; for example, 100 KB reserves 200 KB.
        m_chunks.back().reserve(std::max(usedBytes, std::min(kChunkBytes, usedBytes * 2)));
        m_chunks.back().append(batch.bytes.data(), usedBytes);
        m_cellEnds.emplace_back(batch.cellEnds.begin(), batch.cellEnds.begin() + usedCells);
    }
    const uint32_t chunk = uint32_t(m_chunks.size() - 1);

    const int first = int(m_rows.size());
    const int last = first + int(batch.rowEnds.size()) - 1;
    beginInsertRows(QModelIndex(), first, last);
    uint32_t cell = 0;
    for (uint32_t end : batch.rowEnds) {
        // With rowEnds {2,5} and firstCellOfBatch 40, the rows get (firstCell 40, count 2) and
        // (firstCell 42, count 3).
        m_rows.push_back(RowRef{chunk, firstCellOfBatch + cell, end - cell});
        cell = end;
    }
    endInsertRows();
    batch.clear();
}

int CPreviewRowModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int CPreviewRowModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columnNames.size());
}

QVariant CPreviewRowModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    if (index.row() < 0 || index.row() >= int(m_rows.size()) || index.column() >= CellCount(index.row()))
        return QVariant();
    return CellText(index.row(), index.column());
}

QVariant CPreviewRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section >= 0 && section < m_columnNames.size())
            return m_columnNames[section];
        return QVariant();
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

int CPreviewRowModel::CellCount(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return 0;
    return int(m_rows[size_t(row)].cellCount);
}

QByteArray CPreviewRowModel::CellBytes(int row, int column) const
{
    if (column < 0 || column >= CellCount(row))
        return QByteArray();
    const RowRef &r = m_rows[size_t(row)];
    const auto [begin, end] = CellRange(r.chunk, r.firstCell + uint32_t(column));
    return QByteArray(m_chunks[r.chunk].data() + begin, qsizetype(end - begin));
}

QString CPreviewRowModel::CellText(int row, int column) const
{
    return QString::fromLatin1(CellBytes(row, column));
}
