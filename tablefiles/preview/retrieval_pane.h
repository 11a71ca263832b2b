#pragma once
// What the record retrieval needs of the main pane: its labels, its text pane and its
// preview list and the table definition it shows. The pane implements it;
// tests implement it without a window. The retrieval runs on the record worker, so an
// implementation hands every widget change to the UI thread.
#include <QString>

class CTableDefinition;
class IRowSink;

class IRetrievalPane
{
public:
    virtual ~IRetrievalPane() = default;

    // The info label (1067) shows exactly this text.
    virtual void ShowInfoText(const QString &text) = 0;
    // Empties the text pane (1103).
    virtual void ClearTextPane() = 0;
    // Repaints the preview list (its area invalidated, background erased).
    virtual void RepaintPreviewList() = 0;
    // Shows or hides the record-count label (1092); showing also shows the info label.
    virtual void ShowRecordCountLabel(bool show) = 0;
    // The record-count label's text (the running count).
    virtual void SetRecordCountText(const QString &text) = 0;

    // The definition the preview list shows (read only by the worker).
    virtual const CTableDefinition &PreviewDefinition() const = 0;
    // Where preview rows go (the preview list's model, in batches).
    virtual IRowSink *PreviewSink() = 0;
};
