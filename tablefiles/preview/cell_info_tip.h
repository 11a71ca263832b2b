#pragma once
// The preview list's info tips: resting the mouse on a cell whose text the column cuts
// short shows the whole text in a tooltip; a cell shown in full shows none. The tip fits the
// screen: long lines wrap, also where they have no space, and a text taller than the screen
// ends in "...".
#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QHelpEvent;

// Handles a tooltip request on the view's viewport; true when it was answered here.
bool ShowCellInfoTip(QAbstractItemView &view, const QHelpEvent &event);

// The lines a tip shows text in, in this font, within room (the screen less the tip's frame):
// none wider than the room nor than a reading line, and no more than the room's height
// holds, the last one then ending in "...". Joined, the lines are the text (or its
// beginning) with no character lost.
QStringList CellTipLines(const QString &text, const QFont &font, const QSize &room);
