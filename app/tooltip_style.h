#pragma once
// The look of every tooltip of the program: the tip text as a bold label, and where the
// control has a longer description (its status-line prompt) a separator line and that
// description. Each is at most 200 pixels wide. The colours are those of the current look.
#include <QObject>
#include <QString>

class QFont;

class CToolTipStyle : public QObject
{
public:
    static constexpr int kDescriptionWidth = 200;

    // The tip's rich text for a label and a description (either may be empty), each on one
    // line when it fits in the description width and wrapped at that width otherwise. font:
    // the tips' font (the label is shown in its bold form).
    static QString Compose(const QString &label, const QString &description, const QFont &font);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Puts the style in place for the whole application (once; later calls do nothing).
void InstallToolTipStyle();
