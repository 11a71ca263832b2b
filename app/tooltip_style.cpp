#include "app/tooltip_style.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace {

// One part of a tip, already as markup, laid out at the width its text needs up to the
// description width, where it wraps. The tip window would otherwise choose a width of its
// own for rich text, a fraction of a line, and wrap even a short label into several lines.
QString WithinDescriptionWidth(const QString &markup, int naturalWidth)
{
    if (naturalWidth <= CToolTipStyle::kDescriptionWidth)
        return QStringLiteral("<nobr>") + markup + QStringLiteral("</nobr>");
    return QStringLiteral("<table cellspacing='0' cellpadding='0'><tr><td width='%1'>%2</td></tr></table>")
        .arg(CToolTipStyle::kDescriptionWidth)
        .arg(markup);
}

} // namespace

QString CToolTipStyle::Compose(const QString &label, const QString &description, const QFont &font)
{
    QString html;
    const QString shownLabel = label.trimmed();
    if (!shownLabel.isEmpty()) {
        QFont bold = font;
        bold.setBold(true);
        html += WithinDescriptionWidth(QStringLiteral("<b>") + shownLabel.toHtmlEscaped() + QStringLiteral("</b>"),
                                       QFontMetrics(bold).horizontalAdvance(shownLabel));
    }
    const QString shownDescription = description.trimmed();
    if (shownDescription.isEmpty() || shownDescription == shownLabel)
        return html;
    if (!html.isEmpty())
        html += QStringLiteral("<hr/>");
    html += WithinDescriptionWidth(shownDescription.toHtmlEscaped(),
                                   QFontMetrics(font).horizontalAdvance(shownDescription));
    return html;
}

bool CToolTipStyle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    const QString tip = widget->toolTip();
    // Widgets without a tip of their own (a list showing a cell's text) and tips that are
    // already laid out go their own way.
    if (tip.isEmpty() || Qt::mightBeRichText(tip))
        return QObject::eventFilter(watched, event);
    auto *help = static_cast<QHelpEvent *>(event);
    QToolTip::setPalette(QApplication::palette());
    const QString statusTip = widget->statusTip();
    QToolTip::showText(help->globalPos(), Compose(tip, statusTip, QToolTip::font()), widget, QRect(),
                       widget->toolTipDuration());
    return true;
}

void InstallToolTipStyle()
{
    static CToolTipStyle *style = nullptr;
    if (style != nullptr || qApp == nullptr)
        return;
    style = new CToolTipStyle();
    style->setParent(qApp);
    qApp->installEventFilter(style);
}
