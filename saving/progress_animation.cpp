/*
 * Draws a widget showing a folder, a drum and a page whose position follows the current frame. An
 * 80 ms timer calls NextFrame, which steps from m_nFrom to m_nTo and restarts the range while
 * repeats remain. Open must come first: Play returns false and paintEvent draws nothing until it
 * has run.
 */
#include "saving/progress_animation.h"

#include <QPainter>
#include <cmath>

CProgressAnimation::CProgressAnimation(QWidget *parent) : QWidget(parent)
{
    m_timer.setInterval(80);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { NextFrame(); });
}

bool CProgressAnimation::Open()
{
    m_bOpen = true;
    m_nFrame = 0;
    update();
    return true;
}

bool CProgressAnimation::Play(int from, int to, int repeat)
{
    if (!m_bOpen)
        return false;
    m_nFrom = qBound(0, from, kFrameCount - 1);
    // A negative to means the last frame, and to is never below from; Play(3, -1, 2) plays frames
    // 3 through 11.
    m_nTo = to < 0 ? kFrameCount - 1 : qBound(m_nFrom, to, kFrameCount - 1);
    m_nRepeat = repeat;
    m_nFrame = m_nFrom;
    m_timer.start();
    update();
    return true;
}

void CProgressAnimation::Stop()
{
    m_timer.stop();
}

void CProgressAnimation::NextFrame()
{
    if (m_nFrame < m_nTo) {
        ++m_nFrame;
    } else if (m_nRepeat < 0 || --m_nRepeat > 0) {
        m_nFrame = m_nFrom;
    } else {
        m_timer.stop();
    }
    update();
}

void CProgressAnimation::paintEvent(QPaintEvent *)
{
    // Nothing is drawn before Open.
    if (!m_bOpen)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = width();
    const int h = height();
    // A folder on the left, a database drum on the right, a page on its way between them.
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(QColor(240, 200, 90));
    painter.drawRect(QRectF(4, h * 0.35, w * 0.18, h * 0.45));
    painter.setBrush(QColor(120, 160, 210));
    const QRectF drum(w * 0.76, h * 0.3, w * 0.2, h * 0.55);
    painter.drawRect(drum.adjusted(0, drum.height() * 0.12, 0, -drum.height() * 0.12));
    painter.drawEllipse(QRectF(drum.left(), drum.top(), drum.width(), drum.height() * 0.24));
    painter.drawEllipse(QRectF(drum.left(), drum.bottom() - drum.height() * 0.24, drum.width(), drum.height() * 0.24));
    // t runs from 0 at frame 0 to 1 at frame 11.
    const double t = static_cast<double>(m_nFrame) / (kFrameCount - 1);
    // The page starts at the folder's right edge and moves 0.48 of the width.
    const double x = 4 + w * 0.18 + t * (w * 0.58 - w * 0.1);
    // A half sine arc lifts the page by up to 0.3 of the height at t = 0.5 and sets it back down
    // at the end.
    const double y = h * 0.45 - std::sin(t * 3.14159265) * h * 0.3;
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(x, y, w * 0.08, h * 0.28));
}
