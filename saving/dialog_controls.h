#pragma once
// What the saving dialogs do alike to their controls: each control carries its member name
// as object name, at a fixed place.
class QFont;
class QWidget;

void PlaceControl(QWidget *control, const char *name, int x, int y, int cx, int cy);

// The widget's font, bold.
QFont BoldFont(const QWidget *widget);
