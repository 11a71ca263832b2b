#pragma once
// The folder scan: lists the objects of one MyISAM database folder (tables, views, triggers
// and primary keys), builds the object tree through an ICatalogueSink and fills the scan
// lists. It runs on a worker thread; the main pane's members of the same names are thin
// calls into it.
#include "tablefiles/folder/catalogue_sink.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <vector>

class QFile;

// The text after the last separator of path (the whole path when it has none); for a
// database folder, the database's name. A path ending in a separator gives "".
QString GetDatabaseName(const QString &path);

// True when folder holds at least one file matching "*.frm" (any case).
bool FolderHasFrmFiles(const QString &folder);

// The scan's key reader: the key string of an open .frm file (the 1-based field numbers of
// the primary key's parts, one after the other; see frm_primary_key.h). "" when nothing
// stands where the first key's parts begin; "FK" when the first key is not named PRIMARY.
QString ReadPrimaryKeyFields(QFile &frmFile);

// The node texts of the scheme.
inline const char *const kRootText = "MySQL DB Objects";
inline const char *const kKeysGroupText = "Keys";
inline const char *const kTriggersGroupText = "Triggers";
inline const char *const kViewsGroupText = "Views";

// The key leaf's text: table + "_PK(" + length of the key string + ")".
QString KeyLeafText(const QString &table, const QString &keyString);

// The scan's own record of the tree it builds: the worker cannot read the tree widget, so
// group lookups walk this copy. Thread-safe.
class CObjectCatalogue
{
public:
    CObjectCatalogue();

    int NewNodeId();
    // Records a node (parentId 0: the top level) at the end of its parent's children.
    void AddNode(int id, int parentId, const QString &text, int image, int itemData);
    // The group node named group under the child of parent named table (exact texts), or 0.
    int FindObjectNode(int parentId, const QString &table, const QString &group) const;
    QString NodeText(int id) const;
    int NodeParent(int id) const;
    std::vector<int> Children(int id) const;
    void Clear();

private:
    struct Node
    {
        QString text;
        int image = 0;
        int itemData = 0;
        int parent = 0;
        std::vector<int> children;
    };
    mutable std::mutex m_mutex;
    QHash<int, Node> m_nodes; // id 0 is the top level
    int m_nextId = 1;
};

class CFolderScan
{
public:
    // databasePath: the current database folder; folderFieldText: the folder field's text
    // (the two are the same folder in the pane); databaseNodeId: the node tables go under.
    CFolderScan(ICatalogueSink &sink, CObjectCatalogue &catalogue, const QString &databasePath,
                const QString &folderFieldText, int databaseNodeId);

    // The whole scan, as the scan thread runs it: the table pass, then the view, key and
    // trigger leaves (the leaf adders run even when the table pass refused). Returns 1.
    int Run();

    // The table pass; false only for an empty database folder path.
    bool ScanTables();
    // The trigger pass; always 1. A .TRN file whose table lacks its .TRG file or definition
    // is passed over; triggers that a table's .TRG file defines without a .TRN file are
    // listed after those of the .TRN files.
    int ScanTriggers();
    // A .frm without data files: a view (listed with its base table, or with "" when its
    // query names no table of the folder) or a table node.
    void CheckFrmType(const QString &title);
    void AddTableNode(const QString &name, int parentId, int itemData);
    QString ReadTablePrimaryKey(const QString &table);
    void AddViewNodes();
    void AddKeyNodes();
    void AddTriggerNodes();

    // Asks a running scan to end at its next step (program exit, Back).
    void RequestStop() { m_stop = true; }
    bool StopRequested() const { return m_stop; }

    // The scan lists as this scan built them (pairs matched by index).
    const QStringList &ViewNames() const { return m_viewNames; }
    const QStringList &ViewBaseTables() const { return m_viewBaseTables; }
    const QStringList &TriggerNames() const { return m_triggerNames; }
    const QStringList &TriggerTables() const { return m_triggerTables; }
    const QStringList &PkTables() const { return m_pkTables; }
    const QStringList &PkFields() const { return m_pkFields; }
    int TableCount() const { return m_tableCount; }

private:
    // The existing file folder/name whatever its case on disk ("" when none), from one
    // listing of the folder per scan.
    QString FindInFolder(const QString &folder, const QString &name);
    void IndexFolder(const QString &folder);
    // The name a view's query selects from (its first table, by the scan's rules) when that
    // name has a .frm in folder, or "".
    QString ViewBaseName(const QString &folder, const QString &database, const QByteArray &data);
    // The triggers of the folder's .TRG files that no .TRN file listed.
    void ScanTriggerFiles(const QString &folder);
    int InsertNode(int parentId, const QString &text, int image, int itemData);
    void AddLeaves(const QStringList &tables, const QStringList &texts, const QString &group, int image, bool keyLeaves);

    ICatalogueSink &m_sink;
    CObjectCatalogue &m_catalogue;
    QString m_databasePath;
    QString m_folderField;
    int m_databaseNode;
    std::atomic<bool> m_stop{false};

    QString m_indexedFolder;
    bool m_indexed = false;
    QHash<QString, QString> m_folderIndex; // lower-case name -> name on disk
    QHash<QString, QString> m_stemIndex;   // name with a lower-case extension -> name on disk
    static QString StemIndexKey(const QString &name);

    QStringList m_viewNames, m_viewBaseTables;
    QStringList m_triggerNames, m_triggerTables;
    QStringList m_pkTables, m_pkFields;
    int m_tableCount = 0;
};

// The scan thread's procedure: sets *scanning while the scan runs (nothing waits on it),
// runs the whole scan, and returns 1.
int ScanFolderThreadProc(CFolderScan &scan, std::atomic<bool> &scanning);

