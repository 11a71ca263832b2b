#include "tablefiles/preview/cell_info_tip.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

namespace {
// A tip is for reading, not for a whole BLOB: longer texts are shown up to here.
constexpr int kLongestTip = 4096;
} // namespace

bool ShowCellInfoTip(QAbstractItemView &view, const QHelpEvent &event)
{
    const QModelIndex index = view.indexAt(event.pos());
    const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
    const QRect cell = view.visualRect(index);
    // The delegate's own measure of the text, margins included, against the cell's width.
    // A text longer than any column could show is not measured at all.
    const bool cutShort = !text.isEmpty() &&
                          (text.size() > kLongestTip || text.contains(QLatin1Char('\n')) ||
                           text.contains(QLatin1Char('\r')) || view.sizeHintForIndex(index).width() > cell.width());
    if (!cutShort) {
        QToolTip::hideText();
        return true;
    }
    QString shown = text.left(kLongestTip);
    if (text.size() > kLongestTip)
        shown += QStringLiteral("...");
    // Cell texts are data: escaped, so markup in a row is shown as typed, and kept in
    // their own lines.
    const QString html = QStringLiteral("<p style='white-space:pre-wrap'>") + shown.toHtmlEscaped() + QStringLiteral("</p>");
    QToolTip::showText(event.globalPos(), html, view.viewport(), cell);
    return true;
}
