#pragma once
// A retrieval pane whose preview goes into a real preview model, as the main pane's does:
// its cells are the texts the list shows.
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/preview/preview_row_model.h"
#include "tablefiles/preview/preview_row_sink.h"
#include "tablefiles/preview/retrieval_pane.h"

#include <QCoreApplication>

class CModelPane : public IRetrievalPane
{
public:
    explicit CModelPane(CTableDefinition &definition) : m_definition(definition), m_sink(&model) {}
    void ShowInfoText(const QString &) override {}
    void ClearTextPane() override {}
    void RepaintPreviewList() override {}
    void ShowRecordCountLabel(bool) override {}
    void SetRecordCountText(const QString &) override {}
    const CTableDefinition &PreviewDefinition() const override { return m_definition; }
    IRowSink *PreviewSink() override { return &m_sink; }
    // Hands the last rows to the model.
    void Finish()
    {
        m_sink.Flush();
        QCoreApplication::processEvents();
    }

    CPreviewRowModel model;

private:
    CTableDefinition &m_definition;
    CPreviewRowSink m_sink;
};
