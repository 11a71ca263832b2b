/*
 * Sets up a label with no background of its own; changing its text repaints that part of the
 * parent.
 */
#include "ui/transparent_static.h"

CTransparentStatic::CTransparentStatic(QWidget *parent) : CTransparentStatic(QString(), parent) {}

CTransparentStatic::CTransparentStatic(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setStyleSheet(QStringLiteral("background: transparent;"));
}

void CTransparentStatic::SetWindowText(const QString &text)
{
    setText(text);
    // geometry() is in the parent's coordinates, and repaint draws synchronously before returning.
    if (QWidget *parent = parentWidget())
        parent->repaint(geometry());
}
