#include "ui/color_edit.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

CColorEdit::CColorEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setContextMenuPolicy(Qt::PreventContextMenu);
    setViewportMargins(kFocusBand, kFocusBand, kFocusBand, kFocusBand);
    QPalette pal = palette();
    pal.setColor(QPalette::Text, m_crText);
    setPalette(pal);
}

void CColorEdit::SetBkColor(const QColor &colour)
{
    m_crBack = colour;
    m_bHasBack = true;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, colour);
    pal.setColor(QPalette::Text, m_crText);
    setPalette(pal);
    viewport()->update();
}

namespace {

// Fills the band of the given thickness just inside the rectangle's edge.
void FillRing(QPainter &painter, const QRect &outer, int thickness, const QColor &colour)
{
    const QRect inner = outer.adjusted(thickness, thickness, -thickness, -thickness);
    painter.fillRect(QRect(outer.topLeft(), QPoint(outer.right(), inner.top() - 1)), colour);
    painter.fillRect(QRect(QPoint(outer.left(), inner.bottom() + 1), outer.bottomRight()), colour);
    painter.fillRect(QRect(QPoint(outer.left(), inner.top()), QPoint(inner.left() - 1, inner.bottom())), colour);
    painter.fillRect(QRect(QPoint(inner.right() + 1, inner.top()), QPoint(outer.right(), inner.bottom())), colour);
}

} // namespace

bool CColorEdit::event(QEvent *event)
{
    const bool handled = QPlainTextEdit::event(event);
    // The frame is the scroll area's own paint (the text is its viewport's), so the focus
    // mark goes on top of it here: the frame and the band of kFocusBand inside it in the
    // selection colour, or that band in the text's background while the focus is elsewhere.
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        const int frame = frameWidth();
        if (hasFocus())
            FillRing(painter, rect(), frame + kFocusBand, palette().color(QPalette::Active, QPalette::Highlight));
        else
            FillRing(painter, rect().adjusted(frame, frame, -frame, -frame), kFocusBand,
                     palette().color(QPalette::Base));
    }
    return handled;
}

void CColorEdit::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    update();
}

void CColorEdit::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    update();
}

void CColorEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QPlainTextEdit::mousePressEvent(event);
}

void CColorEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QPlainTextEdit::mouseReleaseEvent(event);
}

void CColorEdit::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
}
