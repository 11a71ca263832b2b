/*
 * Paints every picture of the main pane in code: 16 by 16 tree and button icons chosen by index,
 * and the header pieces chosen by bitmap number. The header pieces sit in one table that pairs
 * each number with its natural size and a drawing function. DrawBitmapAt calls that function at
 * the given point. StretchBitmapAt uses the recorded size to scale the same drawing sideways to a
 * requested width.
 */
#include "ui/pane_images.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace {

// kBand is both the lower end of every header gradient and the colour of the bottom corner bands,
// so header and footer pieces end in the same colour.
const QColor kBand(230, 243, 252);
const QColor kDeep(33, 66, 132);
const QColor kMid(92, 140, 205);

// Draws tree image index on a transparent 16 by 16 pixmap. Indices 0 to 4 pick their own pictures,
// and any other index, 5 included, gets the views picture.
QPixmap MakeTreePixmap(int index)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case 0: // root: a stack of discs
        // Drawn from the bottom disc (i = 2, top at y 10) up to the top one (y 2), so each upper
        // disc is painted over the one below it.
        for (int i = 2; i >= 0; --i) {
            p.setPen(kDeep);
            p.setBrush(QColor(120, 170, 230));
            p.drawEllipse(QRectF(2, 2 + i * 4, 12, 5));
        }
        break;
    case 1: // database: a cylinder
        p.setPen(kDeep);
        p.setBrush(QColor(250, 200, 80));
        p.drawRect(QRectF(3, 4, 10, 9));
        p.drawEllipse(QRectF(3, 1.5, 10, 5));
        p.drawEllipse(QRectF(3, 10.5, 10, 5));
        break;
    case 2: // table: a grid
        p.setPen(kDeep);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.fillRect(QRectF(2, 3, 12, 3), kMid);
        p.drawLine(QPointF(1.5, 9.5), QPointF(14.5, 9.5));
        p.drawLine(QPointF(7.5, 6), QPointF(7.5, 13.5));
        break;
    case 3: // keys: a key
        p.setPen(QPen(QColor(170, 120, 0), 1.6));
        p.setBrush(QColor(250, 210, 60));
        p.drawEllipse(QRectF(1.5, 4.5, 6, 6));
        p.drawLine(QPointF(7.5, 7.5), QPointF(14.5, 7.5));
        p.drawLine(QPointF(12.5, 7.5), QPointF(12.5, 10.5));
        p.drawLine(QPointF(10.5, 7.5), QPointF(10.5, 10));
        break;
    case 4: { // triggers: a lightning bolt
        QPainterPath bolt;
        bolt.moveTo(9, 1);
        bolt.lineTo(3, 9);
        bolt.lineTo(8, 9);
        bolt.lineTo(6, 15);
        bolt.lineTo(13, 6);
        bolt.lineTo(8, 6);
        bolt.closeSubpath();
        p.setPen(QColor(180, 60, 0));
        p.setBrush(QColor(255, 150, 40));
        p.drawPath(bolt);
        break;
    }
    default: // views: an eye
        p.setPen(kDeep);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(1, 4, 14, 8));
        p.setBrush(kMid);
        p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
        break;
    }
    return pixmap;
}

// A vertical gradient from a slightly darker blue at the rectangle's top to kBand at its bottom.
// Every top header piece uses it, so neighbouring pieces match at their edges.
void FillGradient(QPainter &painter, const QRect &rect)
{
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0.0, QColor(214, 232, 250));
    g.setColorAt(1.0, kBand);
    painter.fillRect(rect, g);
}

} // namespace

// Uses the same transparent 16 by 16 canvas as the tree images. Indices 0 to 4 have their own
// pictures, and 5 or any other value draws the cross.
QIcon PaneButtonImage(int index)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case 0: { // Recover: a green arrow going round
        p.setPen(QPen(QColor(30, 140, 60), 2.2));
        // Arc angles are in sixteenths of a degree: the arc starts at 60 degrees and sweeps 270,
        // leaving a gap where the filled head is drawn.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 270 * 16);
        QPainterPath head;
        head.moveTo(9, 0.5);
        head.lineTo(14, 3.5);
        head.lineTo(9, 6.5);
        head.closeSubpath();
        p.fillPath(head, QColor(30, 140, 60));
        break;
    }
    case 1: // Stop: a red square
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 40, 40));
        p.drawRoundedRect(QRectF(3, 3, 10, 10), 2, 2);
        break;
    case 2: // Save: a disk
        p.setPen(kDeep);
        p.setBrush(kMid);
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        p.fillRect(QRectF(5, 3, 6, 4), Qt::white);
        p.fillRect(QRectF(5, 9, 6, 4), QColor(214, 232, 250));
        break;
    case 3: // Browse: a folder
        p.setPen(QColor(170, 120, 0));
        p.setBrush(QColor(250, 210, 90));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 2.5, 5, 2));
        break;
    case 4: { // Back: an arrow to the left
        QPainterPath arrow;
        arrow.moveTo(2, 8);
        arrow.lineTo(8, 2.5);
        arrow.lineTo(8, 5.5);
        arrow.lineTo(14, 5.5);
        arrow.lineTo(14, 10.5);
        arrow.lineTo(8, 10.5);
        arrow.lineTo(8, 13.5);
        arrow.closeSubpath();
        p.fillPath(arrow, kMid);
        break;
    }
    default: // Cancel: a cross
        p.setPen(QPen(QColor(200, 40, 40), 2.4));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    }
    return QIcon(pixmap);
}

QIcon PaneTreeImage(int index)
{
    // One picture for an item's normal and selected state: the selection colours the row,
    // never the picture.
    const QPixmap picture = MakeTreePixmap(index);
    QIcon icon(picture);
    icon.addPixmap(picture, QIcon::Selected);
    return icon;
}

namespace {

void DrawPaneLogoBanner(QPainter &painter, const QPoint &at)
{
    const QRect rect(at, QSize(425, 132));
    FillGradient(painter, rect);
    // Only the gradient is drawn before the save. The save and restore keep the antialiasing, pen,
    // brush and font changes out of the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A disc emblem with the product name beside it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kMid);
    // The outer 64 pixel disc and the inner 32 pixel disc share a centre at (56, 62) from at.
    painter.drawEllipse(QRect(at + QPoint(24, 30), QSize(64, 64)));
    painter.setBrush(QColor(250, 200, 80));
    painter.drawEllipse(QRect(at + QPoint(40, 46), QSize(32, 32)));
    QFont title = painter.font();
    title.setPointSize(18);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(kDeep);
    painter.drawText(QRect(at + QPoint(104, 34), QSize(320, 34)), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Dravolin"));
    QFont sub = painter.font();
    sub.setPointSize(10);
    sub.setBold(false);
    painter.setFont(sub);
    painter.drawText(QRect(at + QPoint(106, 68), QSize(320, 24)), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("for MySQL Database"));
    painter.restore();
}

void DrawPaneTopLeftCorner(QPainter &painter, const QPoint &at)
{
    FillGradient(painter, QRect(at, QSize(104, 132)));
}

void DrawPaneTopRightCorner(QPainter &painter, const QPoint &at)
{
    FillGradient(painter, QRect(at, QSize(104, 132)));
}

// A bottom corner piece (52 x 35): the side band (10 wide) and the bottom band (8 high)
// meeting in a rounded inner corner, so the pieces continue the bands around the footer
// instead of standing out as blocks. left: the piece of the left corner.
void DrawBottomCorner(QPainter &painter, const QPoint &at, bool left)
{
    const QRect piece(at, QSize(52, 35));
    // The x of the side band: flush left for the left piece, otherwise the last 10 columns. For a
    // piece at x 0, right() is 51, so the band covers 42 to 51.
    const int side = left ? piece.left() : piece.right() - 9;
    painter.fillRect(QRect(side, piece.top(), 10, piece.height()), kBand);
    // The bottom band takes the last 8 rows. With the piece at y 0, bottom() is 34, so the band
    // covers rows 27 to 34.
    painter.fillRect(QRect(piece.left(), piece.bottom() - 7, piece.width(), 8), kBand);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath fillet;
    // The point where the side band's inner edge meets the top of the bottom band; for the left
    // piece at (0, 0) that is (10, 27).
    const QPointF corner(left ? side + 10 : side, piece.bottom() - 7);
    const qreal r = 8;
    const qreal dx = left ? r : -r;
    // The path runs up r pixels from the corner, then curves back out r pixels sideways with the
    // corner as control point. Filled, it rounds the concave joint, e.g. (10, 27) to (10, 19),
    // curving to (18, 27).
    fillet.moveTo(corner);
    fillet.lineTo(corner + QPointF(0, -r));
    fillet.quadTo(corner, corner + QPointF(dx, 0));
    fillet.closeSubpath();
    painter.fillPath(fillet, kBand);
    painter.restore();
}

void DrawPaneBottomLeftCorner(QPainter &painter, const QPoint &at)
{
    DrawBottomCorner(painter, at, true);
}

void DrawPaneBottomRightCorner(QPainter &painter, const QPoint &at)
{
    DrawBottomCorner(painter, at, false);
}

void DrawPaneTopEdge(QPainter &painter, const QPoint &at)
{
    FillGradient(painter, QRect(at, QSize(225, 132)));
}

struct PaneBitmapPiece
{
    int bitmap;
    QSize size;
    void (*draw)(QPainter &, const QPoint &);
};

// Each entry pairs a bitmap number with its natural size and drawer. The size matters only to
// StretchBitmapAt, so it must match what the drawer paints.
const PaneBitmapPiece kPieces[] = {
    {kBitmapLogoBanner, QSize(425, 132), DrawPaneLogoBanner},
    {kBitmapTopRightCorner, QSize(104, 132), DrawPaneTopRightCorner},
    {kBitmapTopEdge, QSize(225, 132), DrawPaneTopEdge},
    {kBitmapBottomRightCorner, QSize(52, 35), DrawPaneBottomRightCorner},
    {kBitmapBottomLeftCorner, QSize(52, 35), DrawPaneBottomLeftCorner},
    {kBitmapTopLeftCorner, QSize(104, 132), DrawPaneTopLeftCorner},
};

// A linear search of kPieces. It returns null for a number not in the table, and both public
// drawers then draw nothing.
const PaneBitmapPiece *FindPiece(int bitmap)
{
    for (const PaneBitmapPiece &piece : kPieces)
        if (piece.bitmap == bitmap)
            return &piece;
    return nullptr;
}

} // namespace

void DrawBitmapAt(QPainter &painter, int bitmap, const QPoint &at)
{
    if (const PaneBitmapPiece *piece = FindPiece(bitmap))
        piece->draw(painter, at);
}

void StretchBitmapAt(QPainter &painter, int bitmap, const QPoint &at, int width)
{
    const PaneBitmapPiece *piece = FindPiece(bitmap);
    if (piece == nullptr || width < 1)
        return;
    painter.save();
    // Translating first and drawing at (0, 0) keeps the scale from moving the left edge. Only x is
    // scaled: the 225-wide top edge at width 450 gets a factor of 2.0 and keeps its height of 132.
    painter.translate(at);
    painter.scale(qreal(width) / piece->size.width(), 1.0);
    piece->draw(painter, QPoint(0, 0));
    painter.restore();
}

