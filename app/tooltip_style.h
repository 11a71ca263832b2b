#pragma once
// The look of every tooltip of the program: the tip text as a bold label, and where the
// control has a longer description (its status-line prompt) a separator line and that
// description, at most 200 pixels wide. The colours are those of the current look.
#include <QObject>
#include <QString>

class QFontMetrics;

class CToolTipStyle : public QObject
{
public:
    static constexpr int kDescriptionWidth = 200;

    // The tip's rich text for a label and a description (either may be empty).
    static QString Compose(const QString &label, const QString &description, const QFontMetrics &metrics);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Puts the style in place for the whole application (once; later calls do nothing).
void InstallToolTipStyle();
