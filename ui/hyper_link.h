#pragma once
// A text link drawn straight onto its parent: blue, red while the mouse is over it, purple
// once visited, with a hand cursor. A click marks it visited and emits clicked(); the owner
// decides what opens.
#include <QWidget>

class CHyperLink : public QWidget
{
    Q_OBJECT
public:
    explicit CHyperLink(const QString &text = QString(), QWidget *parent = nullptr);

    void SetText(const QString &text);
    QString text() const { return m_strText; }
    bool isVisited() const { return m_bVisited; }
    bool isHovered() const { return m_bHover; }
    QColor currentColour() const;
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_strText;
    bool m_bVisited = false;
    bool m_bHover = false;
};
