/*
 * Tracks the link's state: hover comes from enter and leave events, and visited comes from a
 * left-button release inside the widget. Each change repaints in the colour currentColour picks.
 */
#include "ui/hyper_link.h"

#include <QMouseEvent>
#include <QPainter>

CHyperLink::CHyperLink(const QString &text, QWidget *parent) : QWidget(parent), m_strText(text)
{
    setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_Hover);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
}

void CHyperLink::SetText(const QString &text)
{
    m_strText = text;
    // sizeHint depends on the text, so layouts must ask for it again.
    updateGeometry();
    update();
}

QColor CHyperLink::currentColour() const
{
    // Hover is tested first, so a visited link still turns red under the mouse.
    if (m_bHover)
        return QColor(255, 0, 0);
    if (m_bVisited)
        return QColor(128, 0, 128);
    return QColor(0, 0, 255);
}

QSize CHyperLink::sizeHint() const
{
    const QFontMetrics fm(font());
    // Two extra pixels each way keep the underline and edge glyphs inside the widget.
    return QSize(fm.horizontalAdvance(m_strText) + 2, fm.height() + 2);
}

void CHyperLink::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(currentColour());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, m_strText);
}

void CHyperLink::enterEvent(QEnterEvent *event)
{
    m_bHover = true;
    update();
    QWidget::enterEvent(event);
}

void CHyperLink::leaveEvent(QEvent *event)
{
    m_bHover = false;
    update();
    QWidget::leaveEvent(event);
}

void CHyperLink::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the rectangle, after dragging off the link, neither marks it visited nor
    // emits clicked.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_bVisited = true;
        update();
        emit clicked();
    }
    QWidget::mouseReleaseEvent(event);
}
