#pragma once
// The preview's row sink: collects rows in a compact batch on the worker thread and hands
// the batch to the preview model on the UI thread every few thousand rows or about every
// 50 ms, so the list fills while the retrieval runs and the UI thread stays responsive.
#include "tablefiles/preview_row_model.h"
#include "tablefiles/row_sink.h"

#include <QPointer>
#include <chrono>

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

    // Hands the rows collected so far to the model (a row still open is ended first).
    void Flush();
    size_t rowsHandedOver() const { return m_nHandedOver; }

private:
    void FinishRow();

    QPointer<CPreviewRowModel> m_model;
    CPreviewRowBatch m_batch;
    bool m_bInRow = false;
    size_t m_nRowsPerBatch;
    std::chrono::milliseconds m_interval;
    std::chrono::steady_clock::time_point m_lastFlush;
    size_t m_nHandedOver = 0;
};
