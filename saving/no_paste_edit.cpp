/*
 * Turns off every way of pasting into the plain-text edit: drops are refused, mime data is never
 * accepted or inserted, and the context menu's paste entry is greyed out.
 */
#include "saving/no_paste_edit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMenu>

CNoPasteEdit::CNoPasteEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setAcceptDrops(false);
}

bool CNoPasteEdit::canInsertFromMimeData(const QMimeData *) const
{
    return false;
}

void CNoPasteEdit::insertFromMimeData(const QMimeData *)
{
    // Every way of pasting ends here; nothing is inserted.
}

void CNoPasteEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu(event->pos());
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste") || action->shortcut() == QKeySequence::Paste)
            action->setEnabled(false);
    }
    // The menu is shown without blocking, so it has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}
