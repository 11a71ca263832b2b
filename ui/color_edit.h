#pragma once
// The read-only text pane of the main pane: black text on a background colour chosen by the
// owner. A right-button press is swallowed, so the pane has no context menu. Read-only, it
// shows no text cursor, so its frame shows in the selection colour while it has the
// keyboard focus.
#include <QColor>
#include <QPlainTextEdit>

class CColorEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CColorEdit(QWidget *parent = nullptr);

    // The band between the frame and the text that the focus mark takes with the frame.
    static constexpr int kFocusBand = 1;

    void SetBkColor(const QColor &colour);
    QColor textColour() const { return m_crText; }
    QColor backColour() const { return m_crBack; }
    bool hasBackColour() const { return m_bHasBack; }

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QColor m_crText = Qt::black;
    QColor m_crBack;
    bool m_bHasBack = false; // before the first SetBkColor the parent's colouring applies
};
