/*
 * Small helpers the saving dialogs share to name and place a control and to derive a bold font.
 */
#include "saving/dialog_controls.h"

#include <QFont>
#include <QWidget>

void PlaceControl(QWidget *control, const char *name, int x, int y, int cx, int cy)
{
    control->setObjectName(QLatin1String(name));
    control->setGeometry(x, y, cx, cy);
}

QFont BoldFont(const QWidget *widget)
{
    QFont font = widget->font();
    font.setBold(true);
    return font;
}
