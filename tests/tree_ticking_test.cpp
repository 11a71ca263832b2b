// The object tree's ticking rules and the four selection lists.
#include "platform/message_box.h"
#include "saving/save_settings.h"
#include "ui/object_tree_ctrl.h"
#include "ui/ui_state.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each node starts enabled, selectable and unticked, with a kind tag in UserRole. The database
// node gets 1, AddTable gives tables 2, keys 3, triggers 4 and views 5, and group nodes keep the
// default 0.
QTreeWidgetItem *Add(QTreeWidgetItem *parent, const QString &text, int data = 0)
{
    auto *item = new QTreeWidgetItem(parent, QStringList{text});
    item->setData(0, Qt::UserRole, data);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

// The groups are always made in the order Keys, Triggers, Views, so Group(table, 0..2) and
// Leaf(table, g, i) can index them. An empty name list still makes its group node.
QTreeWidgetItem *AddTable(QTreeWidgetItem *database, const QString &name, const QStringList &keys,
                          const QStringList &triggers, const QStringList &views)
{
    QTreeWidgetItem *table = Add(database, name, 2);
    QTreeWidgetItem *k = Add(table, "Keys");
    QTreeWidgetItem *t = Add(table, "Triggers");
    QTreeWidgetItem *v = Add(table, "Views");
    for (const QString &s : keys)
        Add(k, s, 3);
    for (const QString &s : triggers)
        Add(t, s, 4);
    for (const QString &s : views)
        Add(v, s, 5);
    return table;
}

class TreeTicking : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set to the database node's text before the tree is built.
        g_strTreeDatabasePath = "/data/shop";
        // The selection lists are globals shared by every case, so they are emptied both before
        // and after each one.
        ClearLists();
        root = new QTreeWidgetItem(QStringList{"MySQL DB Objects"});
        root->setCheckState(0, Qt::Unchecked);
        tree.addTopLevelItem(root);
        database = Add(root, "/data/shop", 1);
        // orders has one key, two triggers and two views; items has only one view, which gives the
        // empty groups that some cases need.
        orders = AddTable(database, "orders", {"orders_PK(1)"}, {"audit", "log"}, {"recent", "v2"});
        items = AddTable(database, "items", {}, {}, {"v3"});
        // Expanded so that every node has a row; the rect and hit-test cases need this.
        tree.expandAll();
    }
    void TearDown() override { ClearLists(); }
    static void ClearLists()
    {
        g_arrSelectedTables.clear();
        g_arrSelectedKeys.clear();
        g_arrSelectedTriggers.clear();
        g_arrSelectedViews.clear();
    }
    QTreeWidgetItem *Group(QTreeWidgetItem *table, int i) { return table->child(i); }
    QTreeWidgetItem *Leaf(QTreeWidgetItem *table, int group, int i) { return table->child(group)->child(i); }
    // Calls the tree's tick handler directly, as a click on the box would, without a mouse event.
    void Click(QTreeWidgetItem *item) { tree.OnCheckBoxClicked(item); }
    static bool Ticked(QTreeWidgetItem *item) { return CObjectTreeCtrl::IsChecked(item); }

    CObjectTreeCtrl tree;
    QTreeWidgetItem *root = nullptr;
    QTreeWidgetItem *database = nullptr;
    QTreeWidgetItem *orders = nullptr;
    QTreeWidgetItem *items = nullptr;
};

} // namespace

TEST_F(TreeTicking, TableTicksEverythingBelowAndUntickingRemovesIt)
{
    // Ticking a table appends its name, then every leaf name of its groups in tree order.
    Click(orders);
    EXPECT_EQ(g_arrSelectedTables, QStringList{"orders"});
    EXPECT_EQ(g_arrSelectedKeys, QStringList{"orders_PK(1)"});
    EXPECT_EQ(g_arrSelectedTriggers, (QStringList{"audit", "log"}));
    EXPECT_EQ(g_arrSelectedViews, (QStringList{"recent", "v2"}));
    for (int g = 0; g < 3; ++g) {
        EXPECT_TRUE(Ticked(Group(orders, g)));
        for (int i = 0; i < Group(orders, g)->childCount(); ++i)
            EXPECT_TRUE(Ticked(Leaf(orders, g, i)));
    }
    // A second click on the same table unticks it and removes every name it added.
    Click(orders);
    EXPECT_TRUE(g_arrSelectedTables.isEmpty());
    EXPECT_TRUE(g_arrSelectedKeys.isEmpty());
    EXPECT_TRUE(g_arrSelectedTriggers.isEmpty());
    EXPECT_TRUE(g_arrSelectedViews.isEmpty());
    for (int g = 0; g < 3; ++g)
        EXPECT_FALSE(Ticked(Group(orders, g)));
    // Leaf(orders, 1, 1) is the trigger "log".
    EXPECT_FALSE(Ticked(Leaf(orders, 1, 1)));
}

TEST_F(TreeTicking, LeavesAndGroupsOfAnUntickedTableAreRefused)
{
    // Each refusal is checked against its own text and icon, because the wording and icon differ
    // between leaves and groups and between kinds.
    struct Case
    {
        QTreeWidgetItem *item;
        const char *text;
        MsgIcon icon;
    } cases[] = {
        {Leaf(orders, 2, 0), "Only View Can not be Selected", MsgIcon::None},
        {Leaf(orders, 1, 0), "Only Trigger(s) can't be selected", MsgIcon::Error},
        {Leaf(orders, 0, 0), "Only Keys Can not be Selected", MsgIcon::None},
        {Group(orders, 2), "Only View(s) can't be selected", MsgIcon::Error},
        {Group(orders, 1), "Only Trigger(s) can't be selected", MsgIcon::Error},
        {Group(orders, 0), "Only Key(s) can't be selected", MsgIcon::Error},
    };
    for (const Case &c : cases) {
        // A fresh scripted box holder for each case records only the boxes raised by this click.
        CScriptedMessageBoxes boxes;
        Click(c.item);
        ASSERT_EQ(boxes.boxes().size(), 1u) << c.text;
        EXPECT_EQ(boxes.boxes()[0].text, c.text);
        EXPECT_EQ(boxes.boxes()[0].icon, c.icon) << c.text;
        EXPECT_EQ(boxes.boxes()[0].buttons, MsgButtons::Ok);
        // The refused item and all its children stay unticked.
        EXPECT_FALSE(Ticked(c.item)) << c.text;
        for (int i = 0; i < c.item->childCount(); ++i)
            EXPECT_FALSE(Ticked(c.item->child(i)));
    }
    EXPECT_TRUE(g_arrSelectedViews.isEmpty());
    EXPECT_TRUE(g_arrSelectedTriggers.isEmpty());
    EXPECT_TRUE(g_arrSelectedKeys.isEmpty());
}

TEST_F(TreeTicking, EmptyGroupOfATickedTableTicksAndListsNothing)
{
    Click(items);
    // The lists are captured after ticking items, to show that the later group clicks change none
    // of them.
    const QStringList keys = g_arrSelectedKeys, triggers = g_arrSelectedTriggers, views = g_arrSelectedViews;
    // items has no keys or triggers, so unticking and reticking those groups toggles their ticks
    // while adding or removing no names.
    for (int g = 0; g < 2; ++g) { // "Keys" and "Triggers" of items are empty
        Click(Group(items, g));   // untick
        EXPECT_FALSE(Ticked(Group(items, g)));
        Click(Group(items, g)); // tick again
        EXPECT_TRUE(Ticked(Group(items, g)));
    }
    EXPECT_EQ(g_arrSelectedKeys, keys);
    EXPECT_EQ(g_arrSelectedTriggers, triggers);
    EXPECT_EQ(g_arrSelectedViews, views);
}

TEST_F(TreeTicking, DatabaseNodeTwiceListsEveryNameOnce)
{
    // Tick then untick leaves empty lists. The third click ticks again and lists each name once,
    // though the database was ticked before.
    Click(database);
    Click(database);
    EXPECT_TRUE(g_arrSelectedTables.isEmpty());
    EXPECT_FALSE(Ticked(Leaf(orders, 2, 1)));
    Click(database);
    // Tables follow tree order, orders then items, and the views of both tables follow the same
    // order.
    EXPECT_EQ(g_arrSelectedTables, (QStringList{"orders", "items"}));
    EXPECT_EQ(g_arrSelectedKeys, QStringList{"orders_PK(1)"});
    EXPECT_EQ(g_arrSelectedTriggers, (QStringList{"audit", "log"}));
    EXPECT_EQ(g_arrSelectedViews, (QStringList{"recent", "v2", "v3"}));
    EXPECT_TRUE(Ticked(Leaf(items, 2, 0)));
}

TEST_F(TreeTicking, RootTicksTheWholeTreeAndEmptiesTheListsFirst)
{
    // orders is already ticked, yet ticking the root lists it only once: the lists are emptied
    // before the whole tree is added.
    Click(orders);
    Click(root);
    EXPECT_TRUE(Ticked(database));
    EXPECT_EQ(g_arrSelectedTables, (QStringList{"orders", "items"}));
    EXPECT_EQ(g_arrSelectedViews, (QStringList{"recent", "v2", "v3"}));
    Click(root);
    EXPECT_TRUE(g_arrSelectedTables.isEmpty());
    EXPECT_TRUE(g_arrSelectedViews.isEmpty());
    EXPECT_FALSE(Ticked(Leaf(orders, 1, 0)));
}

TEST_F(TreeTicking, DatabaseNodeBeforeAnyTableAddsNothing)
{
    // A separate tree whose database node has no table children: the node ticks, but no list gains
    // a name.
    CObjectTreeCtrl empty;
    auto *r = new QTreeWidgetItem(QStringList{"MySQL DB Objects"});
    empty.addTopLevelItem(r);
    QTreeWidgetItem *db = Add(r, "/data/shop", 1);
    empty.OnCheckBoxClicked(db);
    EXPECT_TRUE(CObjectTreeCtrl::IsChecked(db));
    EXPECT_TRUE(g_arrSelectedTables.isEmpty());
    EXPECT_TRUE(g_arrSelectedKeys.isEmpty());
}

TEST_F(TreeTicking, ViewTickedAloneThenByItsGroupIsListedTwice)
{
    // Trace: ticking orders lists recent and v2. Unticking recent removes it, and unticking Views
    // then removes v2. Ticking recent alone lists it; ticking the group appends recent again, plus
    // v2, without checking the list. Unticking the group removes both copies.
    Click(orders);
    Click(Leaf(orders, 2, 0)); // untick "recent"
    Click(Group(orders, 2));   // untick "Views": v2 removed
    EXPECT_TRUE(g_arrSelectedViews.isEmpty());
    Click(Leaf(orders, 2, 0)); // tick "recent" alone
    Click(Group(orders, 2));   // tick the group: recent again, and v2
    EXPECT_EQ(g_arrSelectedViews, (QStringList{"recent", "recent", "v2"}));
    Click(Group(orders, 2)); // untick the group: every copy goes
    EXPECT_TRUE(g_arrSelectedViews.isEmpty());
}

TEST_F(TreeTicking, UntickingATableRemovesLeavesTickedOneByOne)
{
    // Each leaf is removed and appended again on its own, so the lists' order no longer follows
    // the tree. Unticking the table must still remove every name.
    Click(orders);
    Click(Leaf(orders, 1, 1)); // untick "log"
    Click(Leaf(orders, 1, 1)); // tick it again on its own
    Click(Leaf(orders, 0, 0)); // untick the key
    Click(Leaf(orders, 0, 0)); // and tick it again
    Click(orders);
    EXPECT_TRUE(g_arrSelectedTables.isEmpty());
    EXPECT_TRUE(g_arrSelectedKeys.isEmpty());
    EXPECT_TRUE(g_arrSelectedTriggers.isEmpty());
    EXPECT_TRUE(g_arrSelectedViews.isEmpty());
}

TEST_F(TreeTicking, KeysGroupUntickHandlesItsFirstLeaf)
{
    // Group 0 is Keys with a single leaf at index 0. Unticking the group must clear that leaf and
    // the keys list while the triggers list keeps its two names.
    Click(orders);
    Click(Group(orders, 0));
    EXPECT_FALSE(Ticked(Leaf(orders, 0, 0)));
    EXPECT_TRUE(g_arrSelectedKeys.isEmpty());
    EXPECT_EQ(g_arrSelectedTriggers.size(), 2); // other groups untouched
}

// Views over no table of the folder hang at the top level beside the root, where no table
// tick reaches them: each is ticked on its own, and ticking the whole database takes them
// along, so that they can be saved.
TEST_F(TreeTicking, TopLevelViewLeavesAreTickedOnTheirOwnAndWithTheDatabase)
{
    // Each item is tagged 5 like a view leaf and added beside the root, not under any table.
    auto topLevel = [this](const QString &text) {
        auto *item = new QTreeWidgetItem(QStringList{text});
        item->setData(0, Qt::UserRole, 5);
        item->setCheckState(0, Qt::Unchecked);
        tree.addTopLevelItem(item);
        return item;
    };
    QTreeWidgetItem *other = topLevel("over_other");
    QTreeWidgetItem *one = topLevel("one");
    QTreeWidgetItem *named = topLevel("Views"); // a view named like a group is still a view

    {
        CScriptedMessageBoxes boxes;
        Click(one); // no table to wait for: no refusal
        EXPECT_TRUE(boxes.boxes().empty());
    }
    EXPECT_TRUE(Ticked(one));
    EXPECT_EQ(g_arrSelectedViews, QStringList{"one"});
    EXPECT_TRUE(g_arrSelectedTables.isEmpty());
    Click(named);
    EXPECT_EQ(g_arrSelectedViews, (QStringList{"one", "Views"}));
    // Unticking both top-level views that were ticked empties the list.
    Click(one);
    Click(named);
    EXPECT_FALSE(Ticked(one));
    EXPECT_TRUE(g_arrSelectedViews.isEmpty());

    // The database node: its views in tree order, then the top-level ones.
    Click(one);
    Click(database);
    // one, ticked on its own just before, appears once and in its place among the top-level views,
    // not at the front.
    EXPECT_EQ(g_arrSelectedViews, (QStringList{"recent", "v2", "v3", "over_other", "one", "Views"}));
    EXPECT_TRUE(Ticked(other) && Ticked(named));
    Click(database);
    EXPECT_TRUE(g_arrSelectedViews.isEmpty());
    EXPECT_FALSE(Ticked(other) || Ticked(one) || Ticked(named));

    // The root, for the whole tree.
    Click(root);
    EXPECT_EQ(g_arrSelectedViews, (QStringList{"recent", "v2", "v3", "over_other", "one", "Views"}));
    Click(root);
    EXPECT_TRUE(g_arrSelectedViews.isEmpty());
    EXPECT_FALSE(Ticked(one));
}

TEST_F(TreeTicking, MouseOnTheBoxTicksAndOnTheLabelDoesNot)
{
    // The tree is shown at a real size so that items have rects for CheckBoxRect, LabelRect and
    // HitTest.
    tree.resize(400, 400);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    QTreeWidgetItem *table = orders;
    const QRect box = tree.CheckBoxRect(table);
    const QRect label = tree.LabelRect(table);
    ASSERT_FALSE(box.isEmpty());
    // Box and label must not overlap, or a click at one part's center could count as the other.
    ASSERT_FALSE(box.intersects(label));

    QTreeWidgetItem *hit = nullptr;
    EXPECT_EQ(tree.HitTest(box.center(), &hit), CObjectTreeCtrl::HitPart::CheckBox);
    EXPECT_EQ(hit, table);
    EXPECT_EQ(tree.HitTest(label.center(), &hit), CObjectTreeCtrl::HitPart::Label);
    // 40 pixels past the label's right edge is still on the row, but on neither the box nor the
    // label.
    EXPECT_EQ(tree.HitTest(QPoint(label.right() + 40, label.center().y()), &hit), CObjectTreeCtrl::HitPart::Elsewhere);

    // A click on the label only makes the item current; only a click inside the box ticks it.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, label.center());
    EXPECT_FALSE(Ticked(table));
    EXPECT_EQ(tree.currentItem(), table);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(Ticked(table));
    EXPECT_EQ(g_arrSelectedTables, QStringList{"orders"});

    // Space never toggles a box.
    QTest::keyClick(&tree, Qt::Key_Space);
    EXPECT_TRUE(Ticked(table));
}

TEST_F(TreeTicking, LongNamesScrollIntoViewRatherThanBeingCutShort)
{
    // The tree is 160 pixels wide, so the long name is wider than the viewport and needs sideways
    // scrolling.
    tree.resize(160, 300);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    QCoreApplication::processEvents();
    // The scroll range before the long name is the baseline that the last check returns to.
    const int scrollBefore = tree.horizontalScrollBar()->maximum();
    const QString longName = QStringLiteral("customer_order_lines_archive_2009_second_half_by_region");
    QTreeWidgetItem *table = AddTable(database, longName, {}, {}, {});
    // Lets the tree lay out again so that the new row's width enters the scroll range.
    QCoreApplication::processEvents();

    // The whole label has room, and the tree scrolls sideways to it.
    const int textWidth = tree.fontMetrics().horizontalAdvance(longName);
    // The label rect is at least as wide as the text, so the name is not cut short.
    EXPECT_GE(tree.LabelRect(table).width(), textWidth);
    QScrollBar *sideways = tree.horizontalScrollBar();
    ASSERT_GT(sideways->maximum(), scrollBefore);
    sideways->setValue(sideways->maximum());
    // Scrolled fully right, the label's right edge lies inside the viewport.
    EXPECT_LE(tree.LabelRect(table).right(), tree.viewport()->width());
    // The box stays the box and the label the label, wherever the tree is scrolled.
    QTreeWidgetItem *hit = nullptr;
    EXPECT_EQ(tree.HitTest(tree.LabelRect(table).center(), &hit), CObjectTreeCtrl::HitPart::Label);
    EXPECT_EQ(hit, table);

    // Without the long name the tree scrolls as far as before it, no further.
    delete table;
    QCoreApplication::processEvents();
    EXPECT_EQ(tree.horizontalScrollBar()->maximum(), scrollBefore);
}
