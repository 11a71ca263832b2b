#pragma once
// The object tree of the main pane: check boxes for what is to be saved, a click on a label
// for what is to be previewed. The ticking rules keep the four selection lists
// (saving/save_settings.h) in step with the ticks.
//
// The kinds of node are told by their texts and places, never by item data: the root
// "MySQL DB Objects"; the database node, whose text is the database folder; a table node,
// whose parent is the database node; the groups "Keys", "Triggers" and "Views"; a leaf,
// whose parent is a group. A leaf whose table node the scan did not find (a view over no
// table of the folder) lies at the top level beside the root; there only its item data
// tells which kind of leaf it is.
#include <QTreeWidget>
#include <functional>

class CMainPaneDlg;

class CObjectTreeCtrl : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CObjectTreeCtrl(QWidget *parent = nullptr);
    ~CObjectTreeCtrl() override;

    // The pane whose database folder, retrieval flags, Save button and preview the tree uses.
    void SetPane(CMainPaneDlg *pane) { m_pPane = pane; }

    // Where a point of the viewport lies on an item.
    enum class HitPart { Nowhere, CheckBox, Icon, Label, Elsewhere };
    HitPart HitTest(const QPoint &viewportPos, QTreeWidgetItem **item) const;
    // The check box's rectangle of an item, in viewport coordinates.
    QRect CheckBoxRect(QTreeWidgetItem *item) const;
    QRect LabelRect(QTreeWidgetItem *item) const;

    // A click on an item's check box: toggles it, then applies the ticking rules.
    void OnCheckBoxClicked(QTreeWidgetItem *item);
    // A click on an item's icon or label: hands the item to the preview.
    void OnLabelClicked(QTreeWidgetItem *item);
    // Enter: the selected item to the preview, without touching the retrieval flags.
    void OnEnterKey();

    // The ticking rules for an item whose box has just changed to its present state.
    void ApplyTickRules(QTreeWidgetItem *item);

    void SelectTable(QTreeWidgetItem *table);
    void DeselectTable(QTreeWidgetItem *table);
    void CheckSubtree(QTreeWidgetItem *node);
    void UncheckSubtree(QTreeWidgetItem *node);
    void CheckKeyLeaves(QTreeWidgetItem *group);
    void CheckTriggerLeaves(QTreeWidgetItem *group);
    void CheckViewLeaves(QTreeWidgetItem *group);
    void UncheckKeyLeaves(QTreeWidgetItem *firstLeaf);
    void UncheckTriggerLeaves(QTreeWidgetItem *firstLeaf);
    void UncheckViewLeaves(QTreeWidgetItem *firstLeaf);
    void DeselectKeys(QTreeWidgetItem *node);
    void DeselectTriggers(QTreeWidgetItem *node);
    void DeselectViews(QTreeWidgetItem *node);

    static bool IsChecked(const QTreeWidgetItem *item);
    static void SetChecked(QTreeWidgetItem *item, bool checked);

    // Node kinds, by text and place.
    bool IsRoot(const QTreeWidgetItem *item) const;
    bool IsDatabaseNode(const QTreeWidgetItem *item) const;
    bool IsTableNode(const QTreeWidgetItem *item) const;
    static bool IsGroupNode(const QTreeWidgetItem *item);
    bool IsTopLevelLeaf(const QTreeWidgetItem *item) const;

    // Makes the column as wide as the widest label in view (at least the viewport), so a
    // long name scrolls into view sideways rather than being cut short.
    void FitColumn();

protected:
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QString DatabasePath() const;
    void ShowSaveButton();
    void CheckLeaves(QTreeWidgetItem *group, QStringList &list);
    void UncheckLeavesFrom(QTreeWidgetItem *firstLeaf, QStringList &list);
    void CheckGroupByKind(QTreeWidgetItem *group);
    bool RefuseGroup(QTreeWidgetItem *group);
    // Unticks a group's leaves (or the one leaf given) and takes them out of list.
    void DeselectLeaves(QTreeWidgetItem *node, QStringList &list);
    // The selection list of a top-level leaf's kind, or null.
    static QStringList *TopLevelLeafList(const QTreeWidgetItem *leaf);
    // Ticks or unticks every top-level leaf, listing those it ticks.
    void SetTopLevelLeaves(bool checked);
    // The style option the view paints item's row with; false when the item is not shown.
    bool RowStyleOption(QTreeWidgetItem *item, QStyleOptionViewItem *opt) const;

    void RequestFitColumn();

    CMainPaneDlg *m_pPane = nullptr;
    bool m_bFitPending = false;
};
