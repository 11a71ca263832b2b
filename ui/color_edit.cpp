#include "ui/color_edit.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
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
