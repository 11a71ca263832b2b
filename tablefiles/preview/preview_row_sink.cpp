#include "tablefiles/preview/preview_row_sink.h"

#include "platform/ui_thread.h"

#include <algorithm>
#include <memory>

namespace {
// A batch goes to the model once the next row, if it is as long as the longest one so far,
// could take its bytes past this size, even while the previous batch is still on its way.
// Its buffers are reserved with room beyond it (address space only: pages are touched as the
// cells fill them), so a longer row still fits without the batch being copied to a larger
// buffer; and a batch that stops short of the size fills whole huge pages (see
// large_block_allocator.h), with none touched for a few bytes past it.
const size_t kBatchBytes = size_t(16) << 20;
// The same for the number of rows, for tables of short rows.
const size_t kBatchRows = kBatchBytes / 64;

size_t WithRoom(size_t size) { return size + size / 4; }
} // namespace

CPreviewRowSink::CPreviewRowSink(CPreviewRowModel *model, size_t rowsPerBatch, std::chrono::milliseconds interval)
    : m_model(model), m_nRowsPerBatch(rowsPerBatch == 0 ? 1 : rowsPerBatch), m_interval(interval),
      m_lastFlush(std::chrono::steady_clock::now())
{
    ReserveBatch();
}

void CPreviewRowSink::ReserveBatch()
{
    m_batch.bytes.reserve(WithRoom(kBatchBytes));
    m_batch.rowEnds.reserve(WithRoom(kBatchRows));
}

bool CPreviewRowSink::NextRowMayNotFit() const
{
    return m_batch.bytes.size() + m_nLongestRowBytes > kBatchBytes || m_batch.rowCount() >= kBatchRows;
}

CPreviewRowSink::~CPreviewRowSink()
{
    Flush();
}

void CPreviewRowSink::BeginRow(int)
{
    if (m_bInRow)
        FinishRow();
    m_bInRow = true;
    m_nCell = 0;
    m_nRowStartBytes = m_batch.bytes.size();
}

void CPreviewRowSink::Value(std::string_view saved, std::string_view shown, CellKind kind)
{
    m_cellTexts.AddValue(m_batch, m_nCell++, saved, shown, kind);
}

void CPreviewRowSink::BeginValue(std::string_view shown, CellKind)
{
    CPreviewCellTexts::AddOwn(m_batch, shown);
    ++m_nCell;
}

void CPreviewRowSink::Null(std::string_view shown)
{
    CPreviewCellTexts::AddOwn(m_batch, shown);
    ++m_nCell;
}

void CPreviewRowSink::NoValue(std::string_view shown)
{
    CPreviewCellTexts::AddOwn(m_batch, shown);
    ++m_nCell;
}

void CPreviewRowSink::EndRow()
{
    FinishRow();
}

void CPreviewRowSink::AppendRowOf(const CPreviewRowBatch &from, size_t row)
{
    if (m_bInRow)
        FinishRow();
    m_nRowStartBytes = m_batch.bytes.size();
    m_batch.AppendRow(from, row);
    RowEnded();
}

void CPreviewRowSink::AbandonRow()
{
    // A row given up is not saved, so it is not shown either: the preview shows the rows
    // a save writes.
    if (!m_bInRow)
        return;
    m_bInRow = false;
    m_batch.DropOpenRow();
}

void CPreviewRowSink::FinishRow()
{
    if (!m_bInRow)
        return;
    m_bInRow = false;
    m_batch.EndRow();
    RowEnded();
}

void CPreviewRowSink::RowEnded()
{
    // A row longer than a whole batch fits with no other however the batches are cut: taken
    // as the guess, it would send every later row alone, each with a batch's buffers.
    const size_t rowBytes = m_batch.bytes.size() - m_nRowStartBytes;
    if (rowBytes <= kBatchBytes)
        m_nLongestRowBytes = std::max(m_nLongestRowBytes, rowBytes);
    if (NextRowMayNotFit()) {
        Flush();
        return;
    }
    if (m_pInFlight->load(std::memory_order_acquire))
        return;
    if (m_nHandedOver == 0 && m_batch.rowCount() >= m_nRowsPerBatch) {
        Flush();
        return;
    }
    // The clock is asked every 64 rows only: on some machines asking it costs more than a
    // short row's decoding.
    if ((++m_nRowsSinceClock & 63u) == 0 && std::chrono::steady_clock::now() - m_lastFlush >= m_interval)
        Flush();
}

void CPreviewRowSink::Flush()
{
    if (m_bInRow) {
        m_bInRow = false;
        m_batch.EndRow();
    }
    m_lastFlush = std::chrono::steady_clock::now();
    if (m_batch.empty())
        return;
    m_nHandedOver += m_batch.rowCount();
    auto batch = std::make_shared<CPreviewRowBatch>(std::move(m_batch));
    m_batch = CPreviewRowBatch();
    ReserveBatch();
    QPointer<CPreviewRowModel> model = m_model;
    std::shared_ptr<std::atomic<bool>> inFlight = m_pInFlight;
    inFlight->store(true, std::memory_order_release);
    PostToUiThread([model, batch, inFlight] {
        if (model)
            model->AppendRows(std::move(*batch));
        inFlight->store(false, std::memory_order_release);
    });
}
