#include "ui/color_edit.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

CColorEdit::CColorEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setContextMenuPolicy(Qt::PreventContextMenu);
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

bool CColorEdit::event(QEvent *event)
{
    const bool handled = QPlainTextEdit::event(event);
    // The frame is the scroll area's own paint (the text is its viewport's), so the focus
    // mark goes on top of it here.
    if (event->type() == QEvent::Paint && hasFocus()) {
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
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
