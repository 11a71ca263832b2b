#pragma once
// The main pane's pictures, drawn here: the six tree images and the header pieces.
#include <QIcon>
#include <QPainter>
#include <QPixmap>

// Tree image 0..5: root, database, table, keys, triggers, views.
QIcon PaneTreeImage(int index);

// The buttons' images: 0 Recover, 1 Stop, 2 Save, 3 Browse, 4 Back, 5 Cancel.
QIcon PaneButtonImage(int index);

// The header pieces of the pane, by their bitmap numbers.
enum PaneBitmap {
    kBitmapLogoBanner = 178,        // 425 x 132
    kBitmapTopRightCorner = 179,    // 104 x 132
    kBitmapTopEdge = 184,           // 225 x 132, drawn stretched
    kBitmapBottomRightCorner = 187, // 52 x 35
    kBitmapBottomLeftCorner = 188,  // 52 x 35
    kBitmapTopLeftCorner = 214,     // 104 x 132
};

// Draws the bitmap at its own size with its top-left corner at the point. A number that
// names no bitmap draws nothing.
void DrawBitmapAt(QPainter &painter, int bitmap, const QPoint &at);
// Draws the bitmap at its own height and at the given width (nothing for a width below 1).
void StretchBitmapAt(QPainter &painter, int bitmap, const QPoint &at, int width);
