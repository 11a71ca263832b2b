#pragma once
// The main pane's pictures, drawn here: the six tree images and the header pieces.
#include <QIcon>
#include <QPainter>
#include <QPixmap>

// Tree image 0..5: root, database, table, keys, triggers, views.
QIcon PaneTreeImage(int index);

// The buttons' images: 0 Recover, 1 Stop, 2 Save, 3 Browse, 4 Back, 5 Cancel.
QIcon PaneButtonImage(int index);

// The header pieces of the pane, drawn at their own sizes at the given place.
void DrawPaneLogoBanner(QPainter &painter, const QPoint &at);      // 425 x 132
void DrawPaneTopLeftCorner(QPainter &painter, const QPoint &at);   // 104 x 132
void DrawPaneTopRightCorner(QPainter &painter, const QPoint &at);  // 104 x 132
void DrawPaneBottomLeftCorner(QPainter &painter, const QPoint &at);  // 52 x 35
void DrawPaneBottomRightCorner(QPainter &painter, const QPoint &at); // 52 x 35
void DrawPaneTopEdge(QPainter &painter, const QRect &rect);        // stretched to rect
