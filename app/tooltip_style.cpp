#include "app/tooltip_style.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

QString CToolTipStyle::Compose(const QString &label, const QString &description, const QFontMetrics &metrics)
{
    QString html;
    const QString shownLabel = label.trimmed();
    if (!shownLabel.isEmpty())
        html += QStringLiteral("<b>") + shownLabel.toHtmlEscaped() + QStringLiteral("</b>");
    const QString shownDescription = description.trimmed();
    if (shownDescription.isEmpty() || shownDescription == shownLabel)
        return html;
    if (!html.isEmpty())
        html += QStringLiteral("<hr/>");
    // A description wider than the limit wraps inside a cell of exactly that width.
    if (metrics.horizontalAdvance(shownDescription) > kDescriptionWidth)
        html += QStringLiteral("<table cellspacing='0' cellpadding='0'><tr><td width='%1'>%2</td></tr></table>")
                    .arg(kDescriptionWidth)
                    .arg(shownDescription.toHtmlEscaped());
    else
        html += shownDescription.toHtmlEscaped();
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
    QToolTip::showText(help->globalPos(), Compose(tip, statusTip, QFontMetrics(QToolTip::font())), widget, QRect(),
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
