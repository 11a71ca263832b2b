#include "saving/focus_mark.h"

#include <QApplication>
#include <QBrush>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// Black or white, whichever contrasts more with background.
QColor FocusMarkColour(const QColor &background)
{
    // Relative luminance, with the sRGB channels taken as linear: enough to choose between
    // the two ends.
    const double luminance = 0.2126 * background.redF() + 0.7152 * background.greenF() + 0.0722 * background.blueF();
    return luminance < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace

void DrawFocusMark(QPainter &painter, const QRect &rect, const QColor &background)
{
    if (rect.width() < 2 || rect.height() < 2)
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    // Every other pixel, as the classic dotted focus rectangle.
    painter.setBrush(QBrush(FocusMarkColour(background), Qt::Dense4Pattern));
    painter.setBrushOrigin(rect.topLeft());
    painter.drawRect(QRect(rect.left(), rect.top(), rect.width(), 1));
    painter.drawRect(QRect(rect.left(), rect.bottom(), rect.width(), 1));
    painter.drawRect(QRect(rect.left(), rect.top() + 1, 1, rect.height() - 2));
    painter.drawRect(QRect(rect.right(), rect.top() + 1, 1, rect.height() - 2));
    painter.restore();
}

void CFocusMarkRadioButton::paintEvent(QPaintEvent *event)
{
    QRadioButton::paintEvent(event);
    // As the styles do: the mark shows once the keyboard has moved the focus in the window.
    if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    QStyleOptionButton option;
    initStyleOption(&option);
    // Without a caption the style's place for the mark is a ring just inside the small
    // indicator, too short a line to catch the eye: the mark goes round the whole button.
    const QRect place =
        text().isEmpty() ? rect() : style()->subElementRect(QStyle::SE_RadioButtonFocusRect, &option, this);
    QPainter painter(this);
    DrawFocusMark(painter, place, palette().color(backgroundRole()));
}

void CFocusMarkItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
    if (!(option.state & QStyle::State_HasFocus) || !(option.state & QStyle::State_KeyboardFocusChange))
        return;
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QStyle *style = option.widget != nullptr ? option.widget->style() : QApplication::style();
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    const QColor background =
        option.palette.color(group, (option.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Base);
    DrawFocusMark(*painter, style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &item, option.widget),
                  background);
}
