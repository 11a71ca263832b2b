#include "tablefiles/folder/folder_scan.h"

#include "platform/bytes_text.h"
#include "platform/file_names.h"
#include "platform/message_box.h"
#include "platform/status_line.h"
#include "platform/ui_thread.h"
#include "tablefiles/definition/frm_key_section.h"
#include "tablefiles/definition/frm_primary_key.h"
#include "tablefiles/definition/frm_sections.h"
#include "tablefiles/folder/backquoted_name.h"
#include "tablefiles/folder/object_file_name.h"
#include "tablefiles/folder/trigger_file.h"
#include "tablefiles/folder/view_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace {

QByteArray ReadWholeFile(const QString &path, bool *ok)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *ok = false;
        return QByteArray();
    }
    QByteArray data = file.readAll();
    *ok = file.error() == QFileDevice::NoError;
    return data;
}

} // namespace

QString GetDatabaseName(const QString &path)
{
    const qsizetype i = path.lastIndexOf(kPathSeparator);
    if (i < 0)
        return path;
    QString name = path.mid(i);
    name.remove(kPathSeparator);
    return name;
}

bool FolderHasFrmFiles(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    return !ListFilesNoCase(folder, QStringLiteral("*.frm")).isEmpty();
}

QString ReadPrimaryKeyFields(QFile &frmFile)
{
    const FrmSections sections = LocateFrmSections(frmFile, frmFile.size());
    const FrmPrimaryKey key = ReadFrmPrimaryKey(frmFile, sections, ReadFrmKeySection(frmFile, sections));
    if (!key.anyKey)
        return QString();
    return key.primary ? key.KeyString() : QStringLiteral("FK");
}

QString KeyLeafText(const QString &table, const QString &keyString)
{
    return table + QStringLiteral("_PK(") + QString::number(keyString.size()) + QLatin1Char(')');
}

// ---------------------------------------------------------------------------------------

CObjectCatalogue::CObjectCatalogue()
{
    m_nodes.insert(0, Node{});
}

int CObjectCatalogue::NewNodeId()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nextId++;
}

void CObjectCatalogue::AddNode(int id, int parentId, const QString &text, int image, int itemData)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_nodes.contains(parentId))
        parentId = 0;
    Node node;
    node.text = text;
    node.image = image;
    node.itemData = itemData;
    node.parent = parentId;
    m_nodes.insert(id, node);
    m_nodes[parentId].children.push_back(id);
    if (id >= m_nextId)
        m_nextId = id + 1;
}

int CObjectCatalogue::FindObjectNode(int parentId, const QString &table, const QString &group) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto parent = m_nodes.constFind(parentId);
    if (parent == m_nodes.constEnd())
        return 0;
    for (int child : parent->children) {
        const Node &tableNode = m_nodes[child];
        if (tableNode.text != table)
            continue;
        for (int grandChild : tableNode.children) {
            if (m_nodes[grandChild].text == group)
                return grandChild;
        }
    }
    return 0;
}

QString CObjectCatalogue::NodeText(int id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nodes.value(id).text;
}

int CObjectCatalogue::NodeParent(int id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nodes.value(id).parent;
}

std::vector<int> CObjectCatalogue::Children(int id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nodes.value(id).children;
}

void CObjectCatalogue::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nodes.clear();
    m_nodes.insert(0, Node{});
}

// ---------------------------------------------------------------------------------------

CFolderScan::CFolderScan(ICatalogueSink &sink, CObjectCatalogue &catalogue, const QString &databasePath,
                         const QString &folderFieldText, int databaseNodeId)
    : m_sink(sink), m_catalogue(catalogue), m_databasePath(databasePath), m_folderField(folderFieldText),
      m_databaseNode(databaseNodeId)
{
}

int CFolderScan::Run()
{
    ScanTables();
    AddViewNodes();
    AddKeyNodes();
    AddTriggerNodes();
    return 1;
}

void CFolderScan::IndexFolder(const QString &folder)
{
    m_indexedFolder = folder;
    m_indexed = true;
    m_folderIndex.clear();
    m_stemIndex.clear();
    QDir dir(folder);
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    names.sort(Qt::CaseSensitive);
    for (const QString &name : names) {
        const QString key = name.toLower();
        if (!m_folderIndex.contains(key)) // names differing only in case: the first in order wins
            m_folderIndex.insert(key, name);
        m_stemIndex.insert(StemIndexKey(name), name);
    }
}

QString CFolderScan::StemIndexKey(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot + 1) + name.mid(dot + 1).toLower();
}

QString CFolderScan::FindInFolder(const QString &folder, const QString &name)
{
    // A name that is not a plain file name (a separator inside it, or a name made only of
    // dots) never names a file of this folder.
    if (name.isEmpty() || name.contains(kPathSeparator) || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    if (!m_indexed || folder != m_indexedFolder)
        IndexFolder(folder);
    // Names that differ only in case are different files (a view v.frm beside a view V.frm):
    // the one named as asked, but for the case of its extension, is taken first.
    const auto exact = m_stemIndex.constFind(StemIndexKey(name));
    if (exact != m_stemIndex.constEnd())
        return PathJoin(folder, *exact);
    const auto it = m_folderIndex.constFind(name.toLower());
    if (it == m_folderIndex.constEnd())
        return QString();
    return PathJoin(folder, *it);
}

int CFolderScan::InsertNode(int parentId, const QString &text, int image, int itemData)
{
    const int id = m_catalogue.NewNodeId();
    m_catalogue.AddNode(id, parentId, text, image, itemData);
    m_sink.InsertNode(id, parentId, text, image, itemData);
    return id;
}

bool CFolderScan::ScanTables()
{
    const QString folder = m_databasePath;
    if (folder.isEmpty()) {
        // Posted: the scan never waits for the user, so the program can always stop it.
        PostToUiThread([] { ShowMessageBox(QStringLiteral("Provided path is empty"), MsgIcon::None, MsgButtons::Ok); });
        return false;
    }

    const QStringList frmFiles = ListFilesNoCase(folder, QStringLiteral("*.frm"));
    for (const QString &file : frmFiles) {
        if (m_stop)
            return false;
        const QString title = file.left(file.size() - 4);
        if (FindInFolder(folder, title + QStringLiteral(".MYI")).isEmpty() &&
            FindInFolder(folder, title + QStringLiteral(".MYD")).isEmpty()) {
            CheckFrmType(title);
        } else {
            AddTableNode(title, m_databaseNode, kItemTable);
            ++m_tableCount;
        }
        SetStatusLineText(QStringLiteral("Please wait while table(s) is being populated..."));
    }
    m_sink.AddAttributeItem(QStringLiteral("Total Table(s)=") + QString::number(m_tableCount));

    ScanTriggers();
    if (m_stop)
        return false;

    const QString viewCount = QString::number(m_viewNames.size());
    m_sink.SetViewCountText(viewCount);
    m_sink.AddAttributeItem(QStringLiteral("Total View(s)= ") + viewCount);

    const QString triggerCount = QString::number(m_triggerNames.size());
    m_sink.SetTriggerCountText(triggerCount);
    m_sink.AddAttributeItem(QStringLiteral("Total Trigger(s)= ") + triggerCount);

    SetStatusLineText(QStringLiteral("Ready"));
    return true;
}

QString CFolderScan::ViewBaseName(const QString &folder, const QString &database, const QByteArray &data)
{
    const QByteArray queryBytes = ViewQueryBytes(data);
    const QString quotedQuery = BytesToString(queryBytes.constData(), int(queryBytes.size()));
    QString query = quotedQuery;
    query.remove(QLatin1Char('`'));

    qsizetype from = query.indexOf(QLatin1String("FROM"));
    if (from < 0)
        from = query.indexOf(QLatin1String("from"));
    const QString rest = query.mid(from + 4);

    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    const QString secondChoice = dot < 0 ? rest : rest.mid(dot + 1);

    QString firstChoice = rest;
    firstChoice.remove(database + QLatin1Char('.'));
    qsizetype start = 0;
    while (start < firstChoice.size() && firstChoice.at(start) == QLatin1Char(' '))
        ++start;
    qsizetype end = firstChoice.indexOf(QLatin1Char(' '), start);
    firstChoice = end < 0 ? firstChoice.mid(start) : firstChoice.mid(start, end - start);
    if (firstChoice.indexOf(QLatin1Char('.'), 1) >= 1)
        firstChoice = firstChoice.mid(firstChoice.indexOf(QLatin1Char('.')) + 1);
    firstChoice.remove(QLatin1Char('('));

    // The query names the table as the server spells it; its files may carry the server's
    // file-name form of that name ("my-table" in "my@002dtable.frm").
    QString baseTable;
    for (const QString &choice : {firstChoice, secondChoice}) {
        const QString stem = TableFileStem(folder, choice, QStringLiteral(".FRM"));
        if (!FindInFolder(folder, stem + QStringLiteral(".FRM")).isEmpty()) {
            baseTable = stem;
            break;
        }
    }
    if (!baseTable.isEmpty())
        return baseTable;
    // The first word after FROM is not a table of the folder: the query starts with a
    // derived table or a subquery, or holds FROM in a string. The server writes every name
    // of a stored query in backquotes; the first of them that names a table (or view) of
    // the folder is taken, so that the view is listed, and saved, at all.
    for (qsizetype at = quotedQuery.indexOf(QLatin1Char('`')); at >= 0;) {
        QString name;
        const qsizetype end = ReadBackquotedName(quotedQuery, at, name);
        if (end < 0)
            break;
        if (!name.isEmpty()) {
            const QString stem = TableFileStem(folder, name, QStringLiteral(".FRM"));
            if (!FindInFolder(folder, stem + QStringLiteral(".FRM")).isEmpty())
                return stem;
        }
        at = quotedQuery.indexOf(QLatin1Char('`'), end);
    }
    return QString();
}

void CFolderScan::CheckFrmType(const QString &title)
{
    const QString folder = m_folderField;
    const QString database = GetDatabaseName(folder);
    const QString path = FindInFolder(folder, title + QStringLiteral(".FRM"));

    bool ok = !path.isEmpty();
    const QByteArray data = ok ? ReadWholeFile(path, &ok) : QByteArray();
    if (!ok || !data.startsWith("TYPE=VIEW")) {
        AddTableNode(title, m_databaseNode, kItemTable);
        ++m_tableCount;
        return;
    }

    QString baseTable = ViewBaseName(folder, database, data);
    // A view over another view: its leaf goes under the table that view stands on, followed
    // through as many views as there are, so that it is ticked, and saved, with that table.
    QStringList seen{title};
    for (QString next = baseTable; !next.isEmpty() && !seen.contains(next, Qt::CaseInsensitive);) {
        seen << next;
        const QString nextPath = FindInFolder(folder, next + QStringLiteral(".FRM"));
        bool read = !nextPath.isEmpty();
        const QByteArray nextData = read ? ReadWholeFile(nextPath, &read) : QByteArray();
        if (!read || !nextData.startsWith("TYPE=VIEW") ||
            !FindInFolder(folder, next + QStringLiteral(".MYI")).isEmpty() ||
            !FindInFolder(folder, next + QStringLiteral(".MYD")).isEmpty()) {
            baseTable = next;
            break;
        }
        next = ViewBaseName(folder, database, nextData);
    }
    // A view whose query names no table of this folder (a table of another database, a
    // table whose files are lost, no table at all) is a view all the same: its definition
    // is all that is left of it. It is listed without a base table, and its leaf goes where
    // a leaf without a table node goes, the top level of the tree.
    m_viewNames << title;
    m_viewBaseTables << baseTable;
}

void CFolderScan::AddTableNode(const QString &name, int parentId, int itemData)
{
    m_sink.ExpandNode(parentId);
    const int table = InsertNode(parentId, name, kImageTable, itemData);
    InsertNode(table, QString::fromLatin1(kKeysGroupText), kImageKeys, kItemNone);
    InsertNode(table, QString::fromLatin1(kTriggersGroupText), kImageTriggers, kItemNone);
    InsertNode(table, QString::fromLatin1(kViewsGroupText), kImageViews, kItemNone);

    const QString keyString = ReadTablePrimaryKey(name);
    if (!keyString.isEmpty()) {
        m_pkTables << name;
        m_pkFields << keyString;
    }
    m_sink.ExpandNode(parentId);
}

QString CFolderScan::ReadTablePrimaryKey(const QString &table)
{
    const QString path = FindInFolder(m_folderField, table + QStringLiteral(".FRM"));
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return ReadPrimaryKeyFields(file);
}

int CFolderScan::ScanTriggers()
{
    const QString folder = m_databasePath;
    const QStringList files = ListFilesNoCase(folder, QStringLiteral("*.TRN*"));
    for (const QString &file : files) {
        if (m_stop)
            break;
        bool ok = false;
        const QByteArray data = ReadWholeFile(PathJoin(folder, file), &ok);
        if (!ok)
            continue; // an unreadable trigger name file names no trigger
        const QString recorded =
            data.size() > 32 ? BytesToString(data.constData() + 31, int(data.size() - 1 - 31)) : QString();
        // The file names the table as the server spells it; its files may carry the
        // server's file-name form of that name.
        const QString table = TableFileStem(folder, recorded, QStringLiteral(".TRG"));
        // A trigger whose table lacks its trigger file or definition is passed over; the
        // trigger files after it are still read, so their triggers are not lost.
        if (FindInFolder(folder, table + QStringLiteral(".TRG")).isEmpty() ||
            FindInFolder(folder, table + QStringLiteral(".FRM")).isEmpty())
            continue;
        QString name = file;
        name.remove(QStringLiteral(".TRN"), Qt::CaseSensitive);
        m_triggerTables << table;
        m_triggerNames << name;
    }
    if (!m_stop)
        ScanTriggerFiles(folder);
    return 1;
}

void CFolderScan::ScanTriggerFiles(const QString &folder)
{
    // A damaged folder can lose a .TRN file while its table's .TRG file still holds the
    // trigger's definition. Every trigger a .TRG file names that no .TRN file listed goes
    // under that table too, so that it can be saved. Names that differ only in case are
    // two triggers (trg.TRN and TRG.TRN) to a server on a case-sensitive file system.
    const QStringList files = ListFilesNoCase(folder, QStringLiteral("*.TRG"));
    for (const QString &file : files) {
        if (m_stop)
            return;
        const QString frm = FindInFolder(folder, file.chopped(4) + QStringLiteral(".FRM"));
        if (frm.isEmpty())
            continue;
        bool ok = false;
        const QByteArray data = ReadWholeFile(PathJoin(folder, file), &ok);
        if (!ok)
            continue;
        const QString table = PathFileName(frm).chopped(4);
        const QStringList names = TriggerNamesOfFile(data);
        // Each listed name stands for one definition: the one that spells it as it is, or
        // else the first that spells it in another case.
        QStringList claimed;
        std::vector<bool> listed(static_cast<size_t>(names.size()), false);
        for (qsizetype k = 0; k < names.size(); ++k) {
            for (const QString &name : std::as_const(m_triggerNames)) {
                if (TriggerStemNames(name, names[k], Qt::CaseSensitive)) {
                    claimed << name;
                    listed[static_cast<size_t>(k)] = true;
                    break;
                }
            }
        }
        for (qsizetype k = 0; k < names.size(); ++k) {
            if (listed[static_cast<size_t>(k)])
                continue;
            for (const QString &name : std::as_const(m_triggerNames)) {
                if (!claimed.contains(name) && TriggerStemNames(name, names[k], Qt::CaseInsensitive)) {
                    claimed << name;
                    listed[static_cast<size_t>(k)] = true;
                    break;
                }
            }
        }
        QStringList added;
        for (qsizetype k = 0; k < names.size(); ++k) {
            if (names[k].isEmpty() || listed[static_cast<size_t>(k)])
                continue;
            const QString stem = FileNameFromObjectName(QString::fromUtf8(names[k].toLatin1()));
            if (added.contains(stem))
                continue; // a file that names one trigger twice lists it once
            added << stem;
            m_triggerTables << table;
            m_triggerNames << stem;
        }
    }
}

void CFolderScan::AddLeaves(const QStringList &tables, const QStringList &texts, const QString &group, int image,
                            bool keyLeaves)
{
    const qsizetype n = std::min(tables.size(), texts.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (m_stop)
            return;
        // No table at all (a view over nothing of this folder) is never a table node's name,
        // even of a table whose file name has nothing before its extension.
        const int parent =
            tables.at(i).isEmpty() ? 0 : m_catalogue.FindObjectNode(m_databaseNode, tables.at(i), group);
        const QString text = keyLeaves ? KeyLeafText(tables.at(i), texts.at(i)) : texts.at(i);
        InsertNode(parent, text, image, image);
    }
}

void CFolderScan::AddViewNodes()
{
    AddLeaves(m_viewBaseTables, m_viewNames, QString::fromLatin1(kViewsGroupText), kImageViews, false);
}

void CFolderScan::AddKeyNodes()
{
    AddLeaves(m_pkTables, m_pkFields, QString::fromLatin1(kKeysGroupText), kImageKeys, true);
}

void CFolderScan::AddTriggerNodes()
{
    AddLeaves(m_triggerTables, m_triggerNames, QString::fromLatin1(kTriggersGroupText), kImageTriggers, false);
}

int ScanFolderThreadProc(CFolderScan &scan, std::atomic<bool> &scanning)
{
    scanning = true;
    scan.Run();
    scanning = false;
    return 1;
}

// ---------------------------------------------------------------------------------------

