#pragma once
// Where the folder scan puts what it finds. The scan runs on a worker thread and never
// touches a widget: it calls this interface, and the main pane's implementation hands each
// call over to the UI thread (in order). Tests implement it without a window.
//
// Nodes are named by ids the scan hands out (CObjectCatalogue::NewNodeId); id 0 stands for
// the top level of the tree. The caller registers the nodes that exist before the scan
// (the root and the database node) with the catalogue.
#include <QString>

// The kind of a node, as the tree's item data carries it.
enum CatalogueItemData : int {
    kItemNone = 0,     // the root and the "Keys", "Triggers" and "Views" groups
    kItemDatabase = 1,
    kItemTable = 2,
    kItemKey = 3,
    kItemTrigger = 4,
    kItemView = 5,
};

// Image numbers of the tree's image list, in this order.
enum CatalogueImage : int {
    kImageRoot = 0,
    kImageDatabase = 1,
    kImageTable = 2,
    kImageKeys = 3,
    kImageTriggers = 4,
    kImageViews = 5,
};

class ICatalogueSink
{
public:
    virtual ~ICatalogueSink() = default;

    // A node inserted at the end of parentId's children (0: the top level).
    virtual void InsertNode(int id, int parentId, const QString &text, int image, int itemData) = 0;
    virtual void ExpandNode(int id) = 0;
    // A text item appended to the "Attributes" group.
    virtual void AddAttributeItem(const QString &caption) = 0;
    // The count texts of the "Attributes" panel.
    virtual void SetViewCountText(const QString &text) = 0;
    virtual void SetTriggerCountText(const QString &text) = 0;
};
