#pragma once
// The keyboard focus mark that can be seen on any background. The styles' own marks are
// drawn in the highlight colour, faint or invisible on a light window and on a dark
// selection; this one is a dotted line in black or white, whichever stands out more from
// the colour under it.
#include <QColor>
#include <QRadioButton>
#include <QRect>
#include <QStyledItemDelegate>

class QPainter;

// Draws the dotted rectangle along the inside of rect.
void DrawFocusMark(QPainter &painter, const QRect &rect, const QColor &background);

// A radio button that shows the focus mark around its caption (around the whole button
// when it has none) while it has the keyboard's focus.
class CFocusMarkRadioButton : public QRadioButton
{
public:
    explicit CFocusMarkRadioButton(const QString &text, QWidget *parent = nullptr) : QRadioButton(text, parent) {}
    explicit CFocusMarkRadioButton(QWidget *parent = nullptr) : QRadioButton(parent) {}

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Paints a view's items as the style does, but the current item's focus mark as this one,
// which shows also in a dark selection, where the style's own is lost.
class CFocusMarkItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
