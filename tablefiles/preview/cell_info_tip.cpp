#include "tablefiles/preview/cell_info_tip.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>

namespace {
// A tip is for reading, not for a whole BLOB: longer texts are shown up to here.
constexpr int kLongestTip = 4096;
// What the tip window adds around its text (frame and margins), on each axis.
constexpr int kTipFrame = 32;
// A comfortable line for reading, in average characters, where the screen has room.
constexpr int kReadingLineChars = 80;

const QString kEllipsis = QStringLiteral("...");
} // namespace

QStringList CellTipLines(const QString &text, const QFont &font, const QSize &room)
{
    const QFontMetrics metrics(font);
    const int readingLine = metrics.averageCharWidth() * kReadingLineChars;
    const int width = std::max(metrics.averageCharWidth(), std::min(room.width(), readingLine));
    const int maxLines = std::max(1, room.height() / std::max(1, metrics.lineSpacing()));
    QStringList lines;
    bool cut = false;
    // The value's own line ends stay line ends; each of its lines then wraps at spaces, and
    // a run without spaces wider than the line (a hash, a path, a hex dump) anywhere.
    const QStringList paragraphs = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &paragraph : paragraphs) {
        if (lines.size() >= maxLines) {
            cut = true;
            break;
        }
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (lines.size() >= maxLines) {
                cut = true;
                break;
            }
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    if (cut && !lines.isEmpty()) {
        // The last line that fits ends in "..." within the width.
        QString &last = lines.last();
        while (!last.isEmpty() && metrics.horizontalAdvance(last + kEllipsis) > width)
            last.chop(1);
        last += kEllipsis;
    }
    return lines;
}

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
        shown += kEllipsis;
    // The tip wraps here, to fit the screen it shows on: left to itself, a tip wraps only at
    // spaces, and a long value without any ran past the screen's edge.
    const QScreen *screen = QGuiApplication::screenAt(event.globalPos());
    if (screen == nullptr)
        screen = view.screen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const QStringList lines = CellTipLines(shown, QToolTip::font(), area.size() - QSize(kTipFrame, kTipFrame));
    // Cell texts are data: escaped, so markup in a row is shown as typed, and kept in the
    // lines made above.
    const QString html = QStringLiteral("<p style='white-space:pre'>") + lines.join(QLatin1Char('\n')).toHtmlEscaped() +
                         QStringLiteral("</p>");
    QToolTip::showText(event.globalPos(), html, view.viewport(), cell);
    return true;
}
