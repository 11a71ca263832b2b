#pragma once
// The preview list's info tips: resting the mouse on a cell whose text the column cuts
// short shows the whole text in a tooltip; a cell shown in full shows none.
class QAbstractItemView;
class QHelpEvent;

// Handles a tooltip request on the view's viewport; true when it was answered here.
bool ShowCellInfoTip(QAbstractItemView &view, const QHelpEvent &event);
