/*
 * Shows a database's tables and their key, trigger and view groups, and keeps the ticks on them in
 * step with four global lists of selected tables, keys, triggers and views. A mouse press is
 * hit-tested against the check box and label rectangles that the style gives for the row: a check
 * box click toggles the tick and runs ApplyTickRules, and a label click or Enter hands the object
 * to the owning pane. ApplyTickRules chooses by node kind, so ticking or clearing a table, group,
 * leaf, database or root node changes the lists in different ways. Each input handler first copies
 * the pane's database path into g_strTreeDatabasePath, because database nodes are recognised by
 * that label. The single column is kept at least as wide as its widest label through a coalesced,
 * queued refit.
 */
#include "ui/object_tree_ctrl.h"

#include "platform/message_box.h"
#include "saving/focus_mark.h"
#include "saving/save_settings.h"
#include "tablefiles/folder/folder_scan.h"
#include "tablefiles/run_state.h"
#include "ui/main_pane_dlg.h"
#include "ui/ui_state.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace {

// Groups are recognised by label alone, so any node whose text equals one of the three group texts
// counts as a group.
bool IsGroupText(const QString &text)
{
    return text == QLatin1String(kKeysGroupText) || text == QLatin1String(kTriggersGroupText) ||
           text == QLatin1String(kViewsGroupText);
}

// Removes every copy of name, keeping the order of the others.
void RemoveAll(QStringList &list, const QString &name)
{
    // Ticking appends names without checking for duplicates, so one name can sit in a list more
    // than once, and all copies must go.
    list.removeAll(name);
}

// Used before a root or database node is ticked or cleared, so the walk that follows starts from
// empty lists instead of adding to old names.
void ClearSelectionLists()
{
    g_arrSelectedTables.clear();
    g_arrSelectedKeys.clear();
    g_arrSelectedTriggers.clear();
    g_arrSelectedViews.clear();
}

// Returns the first direct child whose label equals text; nullptr when parent is null or no child
// matches.
QTreeWidgetItem *ChildWithText(QTreeWidgetItem *parent, const char *text)
{
    if (parent == nullptr)
        return nullptr;
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == QLatin1String(text))
            return parent->child(i);
    }
    return nullptr;
}

} // namespace

CObjectTreeCtrl::CObjectTreeCtrl(QWidget *parent) : QTreeWidget(parent)
{
    // The delegate is created with this control as its parent.
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setExpandsOnDoubleClick(true);
    setIconSize(QSize(16, 16));
    setItemDelegate(new CFocusMarkItemDelegate(this));
    // A label is never cut short: the one column is as wide as its widest label and the
    // tree scrolls sideways, as a tree control does.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Fixed);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Row inserts, removals, label changes and expanding or collapsing can all change the widest
    // shown label, so each one asks for a refit.
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this] { RequestFitColumn(); });
    connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] { RequestFitColumn(); });
    connect(model(), &QAbstractItemModel::dataChanged, this, [this] { RequestFitColumn(); });
    connect(this, &QTreeWidget::itemExpanded, this, [this] { RequestFitColumn(); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this] { RequestFitColumn(); });
    // Only the rows near the view are measured; the widest of them sets the width.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { RequestFitColumn(); });
}

CObjectTreeCtrl::~CObjectTreeCtrl() = default;

void CObjectTreeCtrl::RequestFitColumn()
{
    // Coalesced: a scan inserts its nodes one by one.
    if (m_bFitPending)
        return;
    m_bFitPending = true;
    // The flag stays set until the queued call runs, so many requests in one event-loop pass give
    // one FitColumn. It is cleared before FitColumn so that a request made during the fit queues a
    // new one.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bFitPending = false;
            FitColumn();
        },
        Qt::QueuedConnection);
}

void CObjectTreeCtrl::FitColumn()
{
    // The column is never narrower than the viewport. Example: with a viewport of 200 px and a
    // widest label of 340 px the section becomes 340 and the sideways scroll bar appears; with a
    // widest label of 120 px it stays at 200.
    const int wanted = std::max(viewport()->width(), sizeHintForColumn(0));
    // Resizing only on a change avoids a relayout on every request.
    if (header()->sectionSize(0) != wanted)
        header()->resizeSection(0, wanted);
}

bool CObjectTreeCtrl::viewportEvent(QEvent *event)
{
    // The viewport width is the lower bound in FitColumn, so a resize must refit.
    if (event->type() == QEvent::Resize)
        RequestFitColumn();
    return QTreeWidget::viewportEvent(event);
}

QString CObjectTreeCtrl::DatabasePath() const
{
    // With no pane this returns the global itself, so handlers that copy it back leave it
    // unchanged.
    return m_pPane != nullptr ? m_pPane->GetDatabasePath() : g_strTreeDatabasePath;
}

bool CObjectTreeCtrl::IsChecked(const QTreeWidgetItem *item)
{
    return item != nullptr && item->checkState(0) == Qt::Checked;
}

void CObjectTreeCtrl::SetChecked(QTreeWidgetItem *item, bool checked)
{
    // Callers pass parent() or child(0) results that can be null, so a null item is ignored.
    if (item != nullptr)
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

bool CObjectTreeCtrl::IsRoot(const QTreeWidgetItem *item) const
{
    return item != nullptr && item->text(0) == QLatin1String(kRootText);
}

bool CObjectTreeCtrl::IsDatabaseNode(const QTreeWidgetItem *item) const
{
    // Depends on g_strTreeDatabasePath having been set from DatabasePath() before the call.
    return item != nullptr && item->text(0) == g_strTreeDatabasePath;
}

bool CObjectTreeCtrl::IsTableNode(const QTreeWidgetItem *item) const
{
    // Any direct child of a database node is a table node.
    return item != nullptr && item->parent() != nullptr && IsDatabaseNode(item->parent());
}

bool CObjectTreeCtrl::IsGroupNode(const QTreeWidgetItem *item)
{
    return item != nullptr && IsGroupText(item->text(0));
}

bool CObjectTreeCtrl::IsTopLevelLeaf(const QTreeWidgetItem *item) const
{
    // A top-level leaf is a top-level item, other than the root, whose kind is key, trigger or
    // view.
    return item != nullptr && item->parent() == nullptr && !IsRoot(item) && TopLevelLeafList(item) != nullptr;
}

QStringList *CObjectTreeCtrl::TopLevelLeafList(const QTreeWidgetItem *leaf)
{
    // The item kind is read from UserRole data in column 0; other kinds give nullptr. leaf must
    // not be null.
    switch (leaf->data(0, Qt::UserRole).toInt()) {
    case kItemKey:
        return &g_arrSelectedKeys;
    case kItemTrigger:
        return &g_arrSelectedTriggers;
    case kItemView:
        return &g_arrSelectedViews;
    default:
        return nullptr;
    }
}

void CObjectTreeCtrl::SetTopLevelLeaves(bool checked)
{
    // IsTopLevelLeaf guarantees a non-null list for each item that is changed below.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = topLevelItem(i);
        if (!IsTopLevelLeaf(item))
            continue;
        SetChecked(item, checked);
        if (checked)
            *TopLevelLeafList(item) << item->text(0);
        else
            RemoveAll(*TopLevelLeafList(item), item->text(0));
    }
}

// ---------------------------------------------------------------------------------------
// Hit test and input

bool CObjectTreeCtrl::RowStyleOption(QTreeWidgetItem *item, QStyleOptionViewItem *opt) const
{
    // Fills a style option for the row with a check indicator, text and an icon if one is set, so
    // that the style's sub-element rectangles follow the row's geometry; false when the item has
    // no valid index.
    const QModelIndex index = indexFromItem(item);
    if (!index.isValid())
        return false;
    // initViewItemOption is a non-const member of the view, hence the cast in this const method.
    const_cast<CObjectTreeCtrl *>(this)->initViewItemOption(opt);
    opt->rect = visualRect(index);
    opt->index = index;
    opt->features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    if (!item->icon(0).isNull())
        opt->features |= QStyleOptionViewItem::HasDecoration;
    opt->text = item->text(0);
    opt->icon = item->icon(0);
    opt->decorationSize = iconSize();
    return true;
}

QRect CObjectTreeCtrl::CheckBoxRect(QTreeWidgetItem *item) const
{
    QStyleOptionViewItem opt;
    if (!RowStyleOption(item, &opt))
        return QRect();
    // An empty rectangle from a failed option contains no point, so HitTest then never reports a
    // check box.
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, this);
}

QRect CObjectTreeCtrl::LabelRect(QTreeWidgetItem *item) const
{
    QStyleOptionViewItem opt;
    if (!RowStyleOption(item, &opt))
        return QRect();
    QRect icon = style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, this);
    QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, this);
    // The label ends with its text; the rest of the row is not part of it.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // The text area is cut to the text width plus two focus margins. Example: a 300 px text area,
    // 60 px of text and a 2 px margin give 64 px, so a click further right is Elsewhere.
    text.setWidth(std::min(text.width(), fontMetrics().horizontalAdvance(opt.text) + 2 * margin));
    // The icon is joined with the text, so a click on the icon counts as a label click.
    return icon.isValid() && !icon.isEmpty() ? icon.united(text) : text;
}

CObjectTreeCtrl::HitPart CObjectTreeCtrl::HitTest(const QPoint &pos, QTreeWidgetItem **itemOut) const
{
    const QModelIndex index = indexAt(pos);
    QTreeWidgetItem *item = index.isValid() ? itemFromIndex(index) : nullptr;
    if (itemOut != nullptr)
        *itemOut = item;
    if (item == nullptr)
        return HitPart::Nowhere;
    // The check box is tested before the label, so a point inside both counts as the check box.
    if (CheckBoxRect(item).contains(pos))
        return HitPart::CheckBox;
    const QRect label = LabelRect(item);
    if (label.contains(pos))
        return HitPart::Label;
    return HitPart::Elsewhere;
}

void CObjectTreeCtrl::mousePressEvent(QMouseEvent *event)
{
    QTreeWidgetItem *item = nullptr;
    // The part is judged against the rows as they were at the press, before the base handler
    // reacts to it.
    const HitPart part = HitTest(event->position().toPoint(), &item);
    // The control's own handling first (selection, expand buttons).
    QTreeWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || item == nullptr)
        return;
    // Set before the rules run, because IsDatabaseNode compares labels against this global.
    g_strTreeDatabasePath = DatabasePath();
    if (part == HitPart::CheckBox)
        OnCheckBoxClicked(item);
    else if (part == HitPart::Label || part == HitPart::Icon)
        OnLabelClicked(item);
}

void CObjectTreeCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click is no new click for the rules: only the control's
    // own handling (expanding or collapsing) runs, and never on a check box.
    QTreeWidgetItem *item = nullptr;
    if (HitTest(event->position().toPoint(), &item) == HitPart::CheckBox)
        return;
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CObjectTreeCtrl::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        // Return and Enter are swallowed on press so the base class does nothing with them; the
        // action runs on release.
        event->accept(); // Space never toggles a check box
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept(); // handled on key up
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CObjectTreeCtrl::keyReleaseEvent(QKeyEvent *event)
{
    // Auto-repeat releases are skipped, so holding Enter selects the object once.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        event->accept();
        OnEnterKey();
        return;
    }
    QTreeWidget::keyReleaseEvent(event);
}

void CObjectTreeCtrl::OnCheckBoxClicked(QTreeWidgetItem *item)
{
    if (item == nullptr)
        return;
    g_strTreeDatabasePath = DatabasePath();
    // The tick is flipped first; ApplyTickRules reads the new state to decide what to do.
    SetChecked(item, !IsChecked(item));
    ApplyTickRules(item);
}

void CObjectTreeCtrl::OnLabelClicked(QTreeWidgetItem *item)
{
    if (item == nullptr)
        return;
    g_strTreeDatabasePath = DatabasePath();
    g_strCurrentObject = item->text(0);
    // A label click stops a running retrieval by clearing both the pane's flag and the global one.
    if (m_pPane != nullptr && m_pPane->m_bRetrieving) {
        m_pPane->m_bRetrieving = 0;
        g_bRetrieving = 0;
    }
    if (m_pPane != nullptr)
        m_pPane->OnObjectSelected(item->text(0), item);
}

void CObjectTreeCtrl::OnEnterKey()
{
    // Enter acts on the current item and, unlike a label click, leaves a running retrieval alone.
    QTreeWidgetItem *item = currentItem();
    if (item == nullptr)
        return;
    g_strTreeDatabasePath = DatabasePath();
    g_strCurrentObject = item->text(0);
    if (m_pPane != nullptr)
        m_pPane->OnObjectSelected(item->text(0), item);
}

void CObjectTreeCtrl::ShowSaveButton()
{
    if (m_pPane != nullptr)
        m_pPane->ShowSaveAfterTick();
}

// ---------------------------------------------------------------------------------------
// The ticking rules

void CObjectTreeCtrl::ApplyTickRules(QTreeWidgetItem *item)
{
    // Called after the tick has been flipped. Top-level leaves only update their list; a ticked
    // table ticks its groups' leaves; a ticked leaf inside a group is kept only when its table is
    // ticked; other ticked nodes tick their subtree. Clearing mirrors these cases.
    if (item == nullptr)
        return;
    QTreeWidgetItem *parent = item->parent();
    const QString parentText = parent != nullptr ? parent->text(0) : QString();
    const QString text = item->text(0);

    // A leaf without a table node has no table whose tick it must wait for: its own tick
    // lists it, or it could never be saved.
    if (IsTopLevelLeaf(item)) {
        if (IsChecked(item))
            *TopLevelLeafList(item) << text;
        else
            RemoveAll(*TopLevelLeafList(item), text);
        return;
    }

    if (IsChecked(item)) {
        if (IsTableNode(item)) {
            SelectTable(item);
            return;
        }
        struct LeafRule
        {
            const char *group;
            QStringList *list;
            const char *refusal;
            MsgIcon icon;
        };
        // A leaf inside a group is listed only when the group's parent, its table, is ticked;
        // otherwise the tick is undone and the rule's refusal is shown.
        const LeafRule leafRules[] = {
            {kViewsGroupText, &g_arrSelectedViews, "Only View Can not be Selected", MsgIcon::None},
            {kTriggersGroupText, &g_arrSelectedTriggers, "Only Trigger(s) can't be selected", MsgIcon::Error},
            {kKeysGroupText, &g_arrSelectedKeys, "Only Keys Can not be Selected", MsgIcon::None},
        };
        for (const LeafRule &rule : leafRules) {
            // A rule matches only on the parent's label, so ticking a group itself falls through
            // to the code below.
            if (parent == nullptr || parentText != QLatin1String(rule.group))
                continue;
            // IsChecked accepts null, so a group without a parent refuses its leaves.
            if (IsChecked(parent->parent())) {
                *rule.list << text;
            } else {
                SetChecked(item, false);
                ShowMessageBox(QString::fromLatin1(rule.refusal), rule.icon, MsgButtons::Ok);
            }
            return;
        }
        // Any other node.
        if (IsRoot(item) || IsDatabaseNode(item))
            ClearSelectionLists();
        // For a group node CheckSubtree checks the table's tick and may refuse it.
        CheckSubtree(item);
        // The leaves without a table node belong to the same database: ticking all of it
        // ticks them too.
        if (IsRoot(item) || IsDatabaseNode(item))
            SetTopLevelLeaves(true);
        // The save button is shown for a group, the root or a database, but not after ticking a
        // table or a leaf.
        if (IsGroupNode(item) || IsRoot(item) || IsDatabaseNode(item))
            ShowSaveButton();
        return;
    }

    if (IsTableNode(item)) {
        DeselectTable(item);
        return;
    }
    // The group and its leaves are matched by their own label or their parent's label.
    if (text == QLatin1String(kTriggersGroupText) || parentText == QLatin1String(kTriggersGroupText)) {
        DeselectTriggers(item);
        return;
    }
    if (text == QLatin1String(kViewsGroupText) || parentText == QLatin1String(kViewsGroupText)) {
        DeselectViews(item);
        return;
    }
    if (text == QLatin1String(kKeysGroupText) || parentText == QLatin1String(kKeysGroupText)) {
        DeselectKeys(item);
        return;
    }
    // Unticking the root or a database empties every list before clearing the ticks.
    if (IsRoot(item) || IsDatabaseNode(item))
        ClearSelectionLists();
    UncheckSubtree(item);
    if (IsRoot(item) || IsDatabaseNode(item))
        SetTopLevelLeaves(false);
}

void CObjectTreeCtrl::SelectTable(QTreeWidgetItem *table)
{
    g_arrSelectedTables << table->text(0);
    // Groups are taken by position here: child 0 as keys, 1 as triggers, 2 as views. A table with
    // two children gets keys and triggers only.
    QTreeWidgetItem *keys = table->childCount() > 0 ? table->child(0) : nullptr;
    SetChecked(keys, true);
    if (keys != nullptr)
        CheckKeyLeaves(keys);
    if (table->childCount() > 1)
        CheckTriggerLeaves(table->child(1));
    if (table->childCount() > 2)
        CheckViewLeaves(table->child(2));
}

void CObjectTreeCtrl::DeselectTable(QTreeWidgetItem *table)
{
    RemoveAll(g_arrSelectedTables, table->text(0));
    // Groups are found by label here, so a missing group is skipped.
    QTreeWidgetItem *groups[] = {ChildWithText(table, kKeysGroupText), ChildWithText(table, kTriggersGroupText),
                                 ChildWithText(table, kViewsGroupText)};
    for (QTreeWidgetItem *group : groups)
        SetChecked(group, false);
    // Each group is cleared starting from its first leaf, so all of its leaves are unticked.
    if (groups[0] != nullptr && groups[0]->childCount() > 0)
        UncheckKeyLeaves(groups[0]->child(0));
    if (groups[1] != nullptr && groups[1]->childCount() > 0)
        UncheckTriggerLeaves(groups[1]->child(0));
    if (groups[2] != nullptr && groups[2]->childCount() > 0)
        UncheckViewLeaves(groups[2]->child(0));
}

void CObjectTreeCtrl::CheckLeaves(QTreeWidgetItem *group, QStringList &list)
{
    // group must not be null. Names are appended without a duplicate check.
    SetChecked(group, true);
    for (int i = 0; i < group->childCount(); ++i) {
        SetChecked(group->child(i), true);
        list << group->child(i)->text(0);
    }
}

void CObjectTreeCtrl::CheckKeyLeaves(QTreeWidgetItem *group)
{
    CheckLeaves(group, g_arrSelectedKeys);
}

void CObjectTreeCtrl::CheckTriggerLeaves(QTreeWidgetItem *group)
{
    CheckLeaves(group, g_arrSelectedTriggers);
}

void CObjectTreeCtrl::CheckViewLeaves(QTreeWidgetItem *group)
{
    CheckLeaves(group, g_arrSelectedViews);
}

void CObjectTreeCtrl::UncheckLeavesFrom(QTreeWidgetItem *firstLeaf, QStringList &list)
{
    QTreeWidgetItem *parent = firstLeaf->parent();
    // Only the given leaf and the siblings after it are cleared. Example: with four children and
    // firstLeaf at index 1, children 1 to 3 are unticked and removed.
    const int start = parent != nullptr ? parent->indexOfChild(firstLeaf) : 0;
    // A leaf without a parent clears only itself.
    if (parent == nullptr) {
        SetChecked(firstLeaf, false);
        RemoveAll(list, firstLeaf->text(0));
        return;
    }
    for (int i = start; i < parent->childCount(); ++i) {
        SetChecked(parent->child(i), false);
        RemoveAll(list, parent->child(i)->text(0));
    }
}

void CObjectTreeCtrl::UncheckKeyLeaves(QTreeWidgetItem *firstLeaf)
{
    UncheckLeavesFrom(firstLeaf, g_arrSelectedKeys);
}

void CObjectTreeCtrl::UncheckTriggerLeaves(QTreeWidgetItem *firstLeaf)
{
    UncheckLeavesFrom(firstLeaf, g_arrSelectedTriggers);
}

void CObjectTreeCtrl::UncheckViewLeaves(QTreeWidgetItem *firstLeaf)
{
    UncheckLeavesFrom(firstLeaf, g_arrSelectedViews);
}

void CObjectTreeCtrl::DeselectLeaves(QTreeWidgetItem *node, QStringList &list)
{
    // A group clears all of its leaves; a single leaf clears only itself. The group's own tick was
    // already cleared by the click.
    if (IsGroupNode(node)) {
        for (int i = 0; i < node->childCount(); ++i) {
            SetChecked(node->child(i), false);
            RemoveAll(list, node->child(i)->text(0));
        }
    } else {
        SetChecked(node, false);
        RemoveAll(list, node->text(0));
    }
}

void CObjectTreeCtrl::DeselectTriggers(QTreeWidgetItem *node)
{
    DeselectLeaves(node, g_arrSelectedTriggers);
}

void CObjectTreeCtrl::DeselectViews(QTreeWidgetItem *node)
{
    DeselectLeaves(node, g_arrSelectedViews);
}

void CObjectTreeCtrl::DeselectKeys(QTreeWidgetItem *node)
{
    // A table has at most one key leaf: the group's first leaf stands for all of them.
    QTreeWidgetItem *leaf = IsGroupNode(node) ? (node->childCount() > 0 ? node->child(0) : nullptr) : node;
    // An empty keys group has nothing to clear.
    if (leaf == nullptr)
        return;
    SetChecked(leaf, false);
    RemoveAll(g_arrSelectedKeys, leaf->text(0));
}

bool CObjectTreeCtrl::RefuseGroup(QTreeWidgetItem *group)
{
    // A group may stay ticked only while its table is ticked; returns true when the tick was
    // undone and refused.
    if (IsChecked(group->parent()))
        return false;
    SetChecked(group, false);
    const QString text = group->text(0);
    if (text == QLatin1String(kViewsGroupText))
        ShowMessageBox(QStringLiteral("Only View(s) can't be selected"), MsgIcon::Error, MsgButtons::Ok);
    else if (text == QLatin1String(kTriggersGroupText))
        ShowMessageBox(QStringLiteral("Only Trigger(s) can't be selected"), MsgIcon::Error, MsgButtons::Ok);
    else
        ShowMessageBox(QStringLiteral("Only Key(s) can't be selected"), MsgIcon::Error, MsgButtons::Ok);
    return true;
}

void CObjectTreeCtrl::CheckGroupByKind(QTreeWidgetItem *group)
{
    const QString text = group->text(0);
    // Anything that is not keys or triggers goes to views, so only group nodes may be passed here.
    if (text == QLatin1String(kKeysGroupText))
        CheckKeyLeaves(group);
    else if (text == QLatin1String(kTriggersGroupText))
        CheckTriggerLeaves(group);
    else
        CheckViewLeaves(group);
}

void CObjectTreeCtrl::CheckSubtree(QTreeWidgetItem *node)
{
    if (node == nullptr)
        return;
    // A group reached directly, for example a clicked group, must pass the table check.
    if (IsGroupNode(node)) {
        if (!RefuseGroup(node))
            CheckGroupByKind(node);
        return;
    }
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem *child = node->child(i);
        SetChecked(child, true);
        // Each table child is listed and its groups' leaves are ticked without the refusal check,
        // because the table was just ticked.
        if (IsTableNode(child)) {
            g_arrSelectedTables << child->text(0);
            // The table's groups start their leaf routines.
            for (int g = 0; g < child->childCount(); ++g) {
                QTreeWidgetItem *group = child->child(g);
                if (IsGroupNode(group))
                    CheckGroupByKind(group);
                else
                    SetChecked(group, true);
            }
        } else if (child->childCount() > 0) {
            // Nodes that are not tables recurse, so a ticked root reaches its databases and,
            // through them, their tables.
            CheckSubtree(child);
        }
    }
}

void CObjectTreeCtrl::UncheckSubtree(QTreeWidgetItem *node)
{
    if (node == nullptr)
        return;
    // Only ticks are cleared here; no list changes, so callers empty the lists where needed.
    for (int i = 0; i < node->childCount(); ++i) {
        SetChecked(node->child(i), false);
        UncheckSubtree(node->child(i));
    }
}
