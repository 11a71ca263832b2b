#include "tablefiles/preview/preview_row_model.h"

#include "tablefiles/values/char_padding.h"

#include <algorithm>
#include <cstring>

namespace {
// A chunk takes further batches until it holds this many bytes.
const size_t kChunkBytes = size_t(4) << 20;
// A batch at least this large becomes a chunk of its own, its bytes moved in rather than
// copied: the UI thread then does no work per byte of a large table.
const size_t kOwnChunkBytes = size_t(1) << 20;
// The rows' references are reserved for this many rows (address space only: pages are
// taken as rows arrive), so a table of millions of rows does not copy them to ever larger
// blocks on the UI thread as it fills the list.
const size_t kReservedRows = size_t(4) << 20;
} // namespace

void CPreviewRowBatch::AddSpacedCell(const char *data, size_t size)
{
    const size_t kept = WithoutTrailingSpaces(std::string_view(data, size)).size();
    char *out = bytes.Room(2 * kMaxLengthBytes + kept);
    size_t n = PutLength(out, (uint64_t(kept) << 1) | 1);
    std::memcpy(out + n, data, kept);
    n += kept;
    n += PutLength(out + n, uint64_t(size - kept));
    bytes.Commit(n);
    ++m_nOpenCells;
}

void CPreviewRowBatch::EndRow()
{
    rowEnds.push_back(RowEnd{uint32_t(bytes.size()), m_nOpenCells});
    m_nOpenCells = 0;
}

void CPreviewRowBatch::AppendRow(const CPreviewRowBatch &from, size_t row)
{
    const uint32_t begin = row == 0 ? 0 : from.rowEnds[row - 1].byteEnd;
    const RowEnd &end = from.rowEnds[row];
    bytes.append(from.bytes.data() + begin, end.byteEnd - begin);
    m_nOpenCells += end.cellCount;
    EndRow();
}

void CPreviewRowBatch::clear()
{
    bytes.clear();
    rowEnds.clear();
    m_nOpenCells = 0;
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
    // Their memory goes as well.
    decltype(m_rows)().swap(m_rows);
    endResetModel();
}

void CPreviewRowModel::AppendRows(CPreviewRowBatch &&batch)
{
    if (batch.rowEnds.empty()) {
        batch.clear();
        return;
    }
    // Cells after the last ended row belong to no row.
    const size_t usedBytes = batch.rowEnds.back().byteEnd;

    uint32_t base = 0; // where the batch's bytes start in their chunk
    const bool reuse = !m_chunks.empty() && usedBytes < kOwnChunkBytes && m_chunks.back().size() + usedBytes <= kChunkBytes;
    if (reuse) {
        CPreviewBytes &bytes = m_chunks.back();
        base = uint32_t(bytes.size());
        bytes.append(batch.bytes.data(), usedBytes);
    } else if (usedBytes >= kOwnChunkBytes) {
        batch.bytes.truncate(usedBytes);
        m_chunks.push_back(std::move(batch.bytes));
    } else {
        m_chunks.emplace_back();
        m_chunks.back().reserve(std::max(usedBytes, std::min(kChunkBytes, usedBytes * 2)));
        m_chunks.back().append(batch.bytes.data(), usedBytes);
    }
    const uint32_t chunk = uint32_t(m_chunks.size() - 1);

    if (m_rows.capacity() < kReservedRows)
        m_rows.reserve(kReservedRows);
    const int first = int(m_rows.size());
    const int last = first + int(batch.rowEnds.size()) - 1;
    beginInsertRows(QModelIndex(), first, last);
    uint32_t begin = base;
    for (const CPreviewRowBatch::RowEnd &end : batch.rowEnds) {
        m_rows.push_back(RowRef{chunk, begin, end.cellCount});
        begin = base + end.byteEnd;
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
    const char *at = m_chunks[r.chunk].data() + r.begin;
    for (int c = 0;; ++c) {
        const uint64_t length = CPreviewRowBatch::GetLength(at);
        const size_t kept = size_t(length >> 1);
        const bool spaced = length & 1;
        if (c == column) {
            if (!spaced)
                return QByteArray(at, qsizetype(kept));
            const char *run = at + kept;
            const size_t spaces = size_t(CPreviewRowBatch::GetLength(run));
            QByteArray bytes(qsizetype(kept + spaces), ' ');
            std::memcpy(bytes.data(), at, kept);
            return bytes;
        }
        at += kept;
        if (spaced)
            CPreviewRowBatch::GetLength(at);
    }
}

QString CPreviewRowModel::CellText(int row, int column) const
{
    return QString::fromUtf8(CellBytes(row, column));
}
