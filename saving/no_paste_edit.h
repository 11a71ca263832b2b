#pragma once
// A multi-line edit into which nothing can be pasted: not with Ctrl+V or Shift+Insert, not
// from the context menu, not with the middle mouse button and not by dropping. It sits with
// the saving dialogs, the lowest layer that uses it (the progress dialog's hidden edit).
#include <QPlainTextEdit>

class CNoPasteEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CNoPasteEdit(QWidget *parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};
