#pragma once
// The preview's row sink: collects rows in a compact batch on the worker thread and hands
// the batch to the preview model on the UI thread, so the list fills while the retrieval
// runs and the UI thread stays responsive. The first batch goes as soon as it has a few
// thousand rows (the list shows rows at once); later ones about every 50 ms, and never while
// the UI thread has not yet taken the previous one: a worker faster than the list then
// sends fewer, larger batches instead of a queue of them that the UI thread would have to
// work off in one go.
#include "tablefiles/decode/kept_row_sink.h"
#include "tablefiles/decode/row_sink.h"
#include "tablefiles/preview/preview_cell_text.h"
#include "tablefiles/preview/preview_row_model.h"

#include <QPointer>
#include <atomic>
#include <chrono>
#include <memory>

class CPreviewRowSink : public IRowSink
{
public:
    // model belongs to the UI thread; batches reach it through the UI-thread hand-over
    // (dropped when the model is gone by then).
    explicit CPreviewRowSink(CPreviewRowModel *model, size_t rowsPerBatch = 4096,
                             std::chrono::milliseconds interval = std::chrono::milliseconds(50));
    ~CPreviewRowSink() override;

    void BeginRow(int rowIndex) override;
    void Value(std::string_view saved, std::string_view shown, CellKind kind) override;
    void Null(std::string_view shown) override;
    void NoValue(std::string_view shown) override;
    void EndRow() override;
    void AbandonRow() override;
    // A long value shows its size text only: its bytes are never read for the preview.
    void BeginValue(std::string_view shown, CellKind kind) override;
    void ValuePart(std::string_view) override {}
    void EndValue() override {}
    bool WantsValueBytes() const override { return false; }

    // Each column's character set, by which its values are shown; set before the rows come.
    void SetColumnTexts(const CTableDefinition &definition) { m_cellTexts.Set(definition); }
    const CPreviewCellTexts &cellTexts() const { return m_cellTexts; }

    // Hands the rows collected so far to the model (a row still open is ended first).
    void Flush();
    // Takes the row-th row of a batch decoded on another thread as the next row.
    void AppendRowOf(const CPreviewRowBatch &from, size_t row);
    size_t rowsHandedOver() const { return m_nHandedOver; }

private:
    void FinishRow();
    // After a row's end: the batch goes to the model when it is time.
    void RowEnded();
    void ReserveBatch();
    bool NextRowMayNotFit() const;

    QPointer<CPreviewRowModel> m_model;
    CPreviewRowBatch m_batch;
    CPreviewCellTexts m_cellTexts;
    size_t m_nCell = 0; // the open row's cells so far
    bool m_bInRow = false;
    // Where the open row starts in the batch, and the size of the longest row ended that a
    // batch can hold.
    size_t m_nRowStartBytes = 0;
    size_t m_nLongestRowBytes = 0;
    size_t m_nRowsPerBatch;
    std::chrono::milliseconds m_interval;
    std::chrono::steady_clock::time_point m_lastFlush;
    size_t m_nHandedOver = 0;
    unsigned m_nRowsSinceClock = 0;
    // Set while a handed-over batch has not reached the model yet.
    std::shared_ptr<std::atomic<bool>> m_pInFlight = std::make_shared<std::atomic<bool>>(false);
};

// The rows of a range decoded ahead on another thread, kept as the preview keeps them (a row
// given up is not kept) until the walk's thread hands each on to the preview.
class CKeptPreviewRows : public IKeptRowSink
{
public:
    explicit CKeptPreviewRows(CPreviewRowSink *output) : m_pOutput(output) {}

    void BeginRow(int) override
    {
        FinishRow();
        m_bInRow = true;
        m_nCell = 0;
    }
    void Value(std::string_view saved, std::string_view shown, CellKind kind) override
    {
        m_pOutput->cellTexts().AddValue(m_kept, m_nCell++, saved, shown, kind);
    }
    void Null(std::string_view shown) override { Own(shown); }
    void NoValue(std::string_view shown) override { Own(shown); }
    void BeginValue(std::string_view shown, CellKind) override { Own(shown); }
    void ValuePart(std::string_view) override {}
    void EndValue() override {}
    bool WantsValueBytes() const override { return false; }
    void EndRow() override { FinishRow(); }
    void AbandonRow() override
    {
        if (!m_bInRow)
            return;
        m_bInRow = false;
        m_kept.DropOpenRow();
    }
    void ClearKept() override
    {
        m_kept.clear();
        m_bInRow = false;
    }
    void PassKeptRow(size_t index) override { m_pOutput->AppendRowOf(m_kept, index); }

private:
    void FinishRow()
    {
        if (!m_bInRow)
            return;
        m_bInRow = false;
        m_kept.EndRow();
    }

    void Own(std::string_view shown)
    {
        CPreviewCellTexts::AddOwn(m_kept, shown);
        ++m_nCell;
    }

    CPreviewRowSink *m_pOutput;
    CPreviewRowBatch m_kept;
    size_t m_nCell = 0;
    bool m_bInRow = false;
};
