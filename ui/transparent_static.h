#pragma once
// A text label drawn straight onto its parent's background (a picture, say), with no box of
// its own. Changing the text repaints the parent under it, so no trace of the old text stays.
#include <QLabel>

class CTransparentStatic : public QLabel
{
    Q_OBJECT
public:
    explicit CTransparentStatic(QWidget *parent = nullptr);
    explicit CTransparentStatic(const QString &text, QWidget *parent = nullptr);

    void SetWindowText(const QString &text);
};
