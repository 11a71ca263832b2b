#pragma once
// A panel of expandable, captioned groups of text items (the pane's "Attributes" panel).
#include <QFrame>
#include <QString>
#include <QStringList>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

class CTaskPanelGroup : public QWidget
{
    Q_OBJECT
public:
    CTaskPanelGroup(int id, const QString &caption, QWidget *parent = nullptr);

    int id() const { return m_nId; }
    QString caption() const;
    void SetExpandable(bool expandable);
    void SetExpanded(bool expanded);
    bool isExpanded() const { return m_bExpanded; }
    // Appends a text item with this caption.
    void AddTextItem(const QString &caption);
    QStringList items() const { return m_items; }

private:
    int m_nId;
    bool m_bExpandable = true;
    bool m_bExpanded = true;
    QToolButton *m_header = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QStringList m_items;
};

class CTaskPanel : public QFrame
{
    Q_OBJECT
public:
    explicit CTaskPanel(QWidget *parent = nullptr);

    CTaskPanelGroup *AddGroup(int id, const QString &caption);
    // Removes every group with its items.
    void RemoveAllGroups();
    std::vector<CTaskPanelGroup *> groups() const { return m_groups; }

private:
    QVBoxLayout *m_layout = nullptr;
    std::vector<CTaskPanelGroup *> m_groups;
};
