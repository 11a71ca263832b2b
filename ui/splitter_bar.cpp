/*
 * Draws and drags a splitter bar. A press grabs the mouse and records the bar's centre in screen
 * coordinates. Each move clamps the pointer to the range in the parent's coordinates and redraws a
 * CDragLine overlay there. The release hides the overlay, moves the bar by the same distance and
 * emits Notify with the delta. m_nX or m_nY, picked by m_nType, carries the screen position
 * between these handlers.
 */
#include "ui/splitter_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace {
constexpr int kThickness = 5;
const QColor kLineColour(200, 200, 200);
const QColor kFillColour(200, 220, 220);

// The two thin lines that follow the mouse during a drag. A child of the bar's parent, on
// top of every sibling, transparent for the mouse.
class CDragLine : public QWidget
{
public:
    CDragLine(QWidget *parent, bool vertical) : QWidget(parent), m_vertical(vertical)
    {
        // The overlay never takes clicks or moves from the widgets it covers.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(QPen(kLineColour.darker(160), 1));
        // The two lines sit at offsets 0 and 2 of the 3-pixel strip DrawLine gives the overlay, so
        // the middle pixel, at the pointer position, stays uncovered.
        if (m_vertical) {
            p.drawLine(0, 0, 0, height() - 1);
            p.drawLine(2, 0, 2, height() - 1);
        } else {
            p.drawLine(0, 0, width() - 1, 0);
            p.drawLine(0, 2, width() - 1, 2);
        }
    }

private:
    bool m_vertical;
};
} // namespace

CSplitterBar::CSplitterBar(QWidget *parent) : QWidget(parent) {}

CSplitterBar::~CSplitterBar()
{
    // The line is a child of the parent, not of this bar, so it would outlive the bar otherwise;
    // the QPointer is null if the parent already deleted it, and deleting null does nothing.
    delete m_line.data();
}

bool CSplitterBar::Create(const QRect &rect, QWidget *parent, int id)
{
    QRect r = rect;
    // A rectangle 5 wide and 300 high gives a vertical bar that moves left and right; a square
    // counts as horizontal.
    if (r.width() < r.height()) {
        m_nType = Vertical;
        r.setWidth(kThickness);
    } else {
        m_nType = Horizontal;
        r.setHeight(kThickness);
    }
    // setParent hides a widget even when the parent is the same one, so it is called only on a
    // real change.
    if (parent != parentWidget())
        setParent(parent);
    m_nId = id;
    setObjectName(objectName().isEmpty() ? QStringLiteral("m_splitter") : objectName());
    setGeometry(r);
    setCursor(m_nType == Vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    // Both limits become the current centre, so a drag cannot move the bar until the owner widens
    // the range.
    SetRange(0, 0);
    return true;
}

int CSplitterBar::CentreAlongAxis() const
{
    const QRect g = geometry();
    // This is left plus half the width, rounded down: left 100 and width 5 give 205 / 2 = 102.
    return m_nType == Vertical ? (g.left() + g.left() + g.width()) / 2 : (g.top() + g.top() + g.height()) / 2;
}

void CSplitterBar::SetRange(int before, int after, int root)
{
    if (root < 0)
        root = CentreAlongAxis();
    // For example, centre 102 with SetRange(50, 80) allows positions 52 to 182.
    m_nMin = root - before;
    m_nMax = root + after;
}

void CSplitterBar::ChangeWidth(QWidget *window, int delta, int side)
{
    if (window == nullptr || window->parentWidget() == nullptr)
        return;
    QRect r = window->geometry();
    if (side == 1)
        r.setRight(r.right() + delta);
    else if (side == 2)
        r.setLeft(r.left() - delta);
    window->setGeometry(r);
    window->update();
}

void CSplitterBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    const QPalette &pal = palette();
    // A 3-D frame: highlight on the top and left, shadow on the bottom and right.
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    // The inner rectangle is invalid when the bar is 2 pixels or less across, and then only the
    // frame is drawn.
    const QRect inner = r.adjusted(1, 1, -1, -1);
    if (inner.isValid()) {
        p.setPen(QPen(kLineColour, 1));
        p.setBrush(kFillColour);
        // drawRect with a 1-pixel pen covers one pixel more than the rectangle, so the rectangle
        // is shrunk by one first.
        p.drawRect(inner.adjusted(0, 0, -1, -1));
    }
}

void CSplitterBar::DrawLine(int screenPos)
{
    QWidget *parent = parentWidget();
    if (parent == nullptr)
        return;
    // The overlay is created on the first drag and reused afterwards.
    if (m_line.isNull()) {
        m_line = new CDragLine(parent, m_nType == Vertical);
    }
    const QRect g = geometry();
    if (m_nType == Vertical) {
        // Only the axis of movement is mapped from the screen; the other axis comes from the bar's
        // geometry, so the line spans exactly the bar's length.
        const int x = parent->mapFromGlobal(QPoint(screenPos, 0)).x();
        m_line->setGeometry(x - 1, g.top(), 3, g.height());
    } else {
        const int y = parent->mapFromGlobal(QPoint(0, screenPos)).y();
        m_line->setGeometry(g.left(), y - 1, g.width(), 3);
    }
    // It is raised on every call, so siblings raised since the last call stay under it.
    m_line->raise();
    m_line->show();
}

void CSplitterBar::HideLine()
{
    if (!m_line.isNull())
        m_line->hide();
}

void CSplitterBar::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    m_bDragging = true;
    // Grabbing keeps the moves and the release coming here even when the pointer leaves the thin
    // bar.
    grabMouse();
    QWidget *parent = parentWidget();
    const int centre = CentreAlongAxis();
    if (m_nType == Vertical) {
        m_nX = parent ? parent->mapToGlobal(QPoint(centre, 0)).x() : centre;
        m_nStartPos = m_nX;
    } else {
        m_nY = parent ? parent->mapToGlobal(QPoint(0, centre)).y() : centre;
        m_nStartPos = m_nY;
    }
    DrawLine(m_nStartPos);
}

void CSplitterBar::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bDragging) {
        QWidget *parent = parentWidget();
        if (parent != nullptr) {
            const QPoint global = event->globalPosition().toPoint();
            QPoint inParent = parent->mapFromGlobal(global);
            if (m_nType == Vertical)
                inParent.setX(std::clamp(inParent.x(), std::min(m_nMin, m_nMax), m_nMax));
            else
                inParent.setY(std::clamp(inParent.y(), std::min(m_nMin, m_nMax), m_nMax));
            // The position is mapped back to screen coordinates, the form in which m_nX, m_nY and
            // m_nStartPos are kept.
            const QPoint back = parent->mapToGlobal(inParent);
            if (m_nType == Vertical)
                m_nX = back.x();
            else
                m_nY = back.y();
            DrawLine(m_nType == Vertical ? m_nX : m_nY);
        }
    }
    QWidget::mouseMoveEvent(event);
}

void CSplitterBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_bDragging && event->button() == Qt::LeftButton) {
        HideLine();
        m_bDragging = false;
        QWidget *parent = parentWidget();
        if (parent != nullptr) {
            const int current = m_nType == Vertical ? m_nX : m_nY;
            QRect g = geometry();
            if (m_nType == Vertical) {
                const int x = parent->mapFromGlobal(QPoint(current, 0)).x();
                // The bar moves by the drop point's distance from its centre: with centre 102 and
                // a release at parent x 140, the left edge moves by 38.
                g.moveLeft(g.left() + (x - CentreAlongAxis()));
            } else {
                const int y = parent->mapFromGlobal(QPoint(0, current)).y();
                g.moveTop(g.top() + (y - CentreAlongAxis()));
            }
            setGeometry(g);
            update();
            // The delta is taken in screen coordinates; it equals the move in the parent, since
            // that mapping only translates. Notify is sent after the bar has moved.
            emit Notify(m_nId, kNotifyCode, current - m_nStartPos);
        }
    }
    QWidget::mouseReleaseEvent(event);
    // The grab is released after the base handler, and only if this bar still holds it.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}
