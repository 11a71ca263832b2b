#pragma once
// A thin draggable bar between two groups of controls. The bar only reports how far it was
// dragged; the parent moves the controls on both sides (ChangeWidth helps with that).
#include <QPointer>
#include <QRect>
#include <QWidget>

class CSplitterBar : public QWidget
{
    Q_OBJECT
public:
    // Notification code the bar sends with the delta when a drag ends.
    static constexpr int kNotifyCode = 1025;
    enum { Vertical = 1, Horizontal = 2 };

    explicit CSplitterBar(QWidget *parent = nullptr);
    ~CSplitterBar() override;

    // Places the bar over rect (parent coordinates): vertical when the rectangle is narrower
    // than it is high, otherwise horizontal; cut to a thickness of 5 pixels. The range starts
    // empty (0 before, 0 after), so the bar does not move until SetRange.
    bool Create(const QRect &rect, QWidget *parent, int id);
    // Limits along the axis of movement, in the parent's coordinates, around root (the bar's
    // centre when root is negative).
    void SetRange(int before, int after, int root = -1);
    // side 1: the right edge moves by +delta; side 2: the left edge moves by -delta; any
    // other side leaves the geometry as it is. Nothing happens without a parent.
    static void ChangeWidth(QWidget *window, int delta, int side);

    int id() const { return m_nId; }
    int type() const { return m_nType; }
    int minimum() const { return m_nMin; }
    int maximum() const { return m_nMax; }
    bool isDragging() const { return m_bDragging; }

signals:
    // Sent synchronously to the parent's slot when a drag ends (a drag that ends where it
    // began sends 0).
    void Notify(int id, int code, int delta);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int CentreAlongAxis() const; // in the parent's coordinates
    void DrawLine(int screenPos);
    void HideLine();

    bool m_bDragging = false;
    int m_nType = Vertical;
    int m_nX = 0;
    int m_nY = 0;
    int m_nMin = -1;
    int m_nMax = -1;
    int m_nStartPos = 0;
    int m_nId = 0;
    QPointer<QWidget> m_line; // the drag line, drawn over the parent while dragging
};
