#pragma once
// A retrieval pane whose preview goes into the list's own sink and model, as the main
// pane's does (its rows then decoded ahead on several threads, as in the program): its
// cells are the texts the list shows. The texts the retrieval shows are kept for the test.
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/preview/preview_row_model.h"
#include "tablefiles/preview/preview_row_sink.h"
#include "tablefiles/preview/retrieval_pane.h"

#include <QCoreApplication>
#include <QString>

class CModelPane : public IRetrievalPane
{
public:
    explicit CModelPane(CTableDefinition &definition) : m_definition(definition), m_sink(&model) {}
    void ShowInfoText(const QString &text) override { info = text; }
    void ClearTextPane() override {}
    void RepaintPreviewList() override {}
    void ShowRecordCountLabel(bool) override {}
    void SetRecordCountText(const QString &text) override { count = text; }
    const CTableDefinition &PreviewDefinition() const override { return m_definition; }
    IRowSink *PreviewSink() override { return &m_sink; }
    // Hands the last rows to the model.
    void Finish()
    {
        m_sink.Flush();
        QCoreApplication::processEvents();
    }

    CPreviewRowModel model;
    QString info;  // the information label's last text
    QString count; // the count label's last text

private:
    CTableDefinition &m_definition;
    CPreviewRowSink m_sink;
};
