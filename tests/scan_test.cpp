// The folder scan: tree scheme, views, triggers, key leaves and the scan lists, on folders
// built byte by byte for the rules and on the real classic folders.
#include "platform/message_box.h"
#include "platform/status_line.h"
#include "support/file_bytes.h"
#include "support/test_env.h"
#include "tablefiles/folder/folder_scan.h"
#include "tablefiles/folder/object_file_name.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

namespace {

// Records what the scan hands over, as the tree would show it.
class CRecordingSink : public ICatalogueSink
{
public:
    struct Node
    {
        QString text;
        int image = 0;
        int data = 0;
        int parent = 0;
    };
    QMap<int, Node> nodes;
    QList<int> order;
    QStringList attributes;
    QString viewCount, triggerCount;

    void InsertNode(int id, int parentId, const QString &text, int image, int itemData) override
    {
        nodes.insert(id, Node{text, image, itemData, parentId});
        order << id;
    }
    void ExpandNode(int) override {}
    void AddAttributeItem(const QString &caption) override { attributes << caption; }
    void SetViewCountText(const QString &text) override { viewCount = text; }
    void SetTriggerCountText(const QString &text) override { triggerCount = text; }

    // "parent/child" paths of every node inserted, in insertion order; top-level leaves
    // start with "^/".
    QStringList Paths(int databaseId) const
    {
        QStringList out;
        for (int id : order) {
            QString path = nodes[id].text;
            int p = nodes[id].parent;
            while (p != 0 && p != databaseId) {
                path = nodes[p].text + QLatin1Char('/') + path;
                p = nodes[p].parent;
            }
            if (p == 0)
                path = QStringLiteral("^/") + path;
            out << path;
        }
        return out;
    }
};

struct ScanResult
{
    CRecordingSink sink;
    QStringList paths;
    QStringList viewNames, viewBases, triggerNames, triggerTables, pkTables, pkFields;
    int tableCount = 0;
};

std::unique_ptr<ScanResult> RunScan(const QString &folder, const QString &folderField = QString())
{
    auto result = std::make_unique<ScanResult>();
    CObjectCatalogue catalogue;
    const int root = catalogue.NewNodeId();
    catalogue.AddNode(root, 0, QStringLiteral("MySQL DB Objects"), 0, 0);
    const int database = catalogue.NewNodeId();
    catalogue.AddNode(database, root, folder, 1, 1);
    CFolderScan scan(result->sink, catalogue, folder, folderField.isNull() ? folder : folderField, database);
    scan.Run();
    result->paths = result->sink.Paths(database);
    result->viewNames = scan.ViewNames();
    result->viewBases = scan.ViewBaseTables();
    result->triggerNames = scan.TriggerNames();
    result->triggerTables = scan.TriggerTables();
    result->pkTables = scan.PkTables();
    result->pkFields = scan.PkFields();
    result->tableCount = scan.TableCount();
    return result;
}

// A table .frm with only what the scan reads: the key section at 4110 with the given key
// part field numbers, and the key name after them.
QByteArray TableFrm(const QList<int> &keyParts, const QByteArray &keyName = "PRIMARY")
{
    QByteArray bytes(4110 + 512, '\0');
    bytes[0] = char(0xFE);
    bytes[1] = char(0x01);
    if (keyParts.isEmpty() && keyName.isEmpty())
        return bytes; // no key: the key section starts with 0
    int pos = 4110;
    for (int part : keyParts) {
        bytes[pos] = char(part);
        bytes[pos + 1] = char(0x80);
        pos += 9;
    }
    if (keyParts.isEmpty() && !keyName.isEmpty())
        bytes[pos++] = char(0x01); // a key section that is not empty but has no readable part
    bytes[pos] = char(0xFF);
    if (!keyName.isEmpty())
        bytes.replace(pos + 1, keyName.size(), keyName);
    return bytes;
}

QByteArray ViewFrm(const QByteArray &query)
{
    return "TYPE=VIEW\nquery=" + query + "\nmd5=0123456789abcdef0123456789abcdef\nupdatable=1\n";
}

QByteArray TrnFile(const QByteArray &table)
{
    return "TYPE=TRIGGERNAME\ntrigger_table=" + table + "\n";
}

class ScanFolderTest : public ::testing::Test
{
protected:
    // The folder is named after the database, as a server's data folder is.
    void SetUp() override { ASSERT_TRUE(QDir(dir.path()).mkpath("shop")); }
    QString Folder() const { return dir.path() + "/shop"; }
    void Add(const QString &name, const QByteArray &bytes = QByteArray("x"))
    {
        ASSERT_TRUE(WriteFileBytes(Folder() + "/" + name, bytes)) << name.toStdString();
    }
    ScopedTempDir dir;
};

} // namespace

TEST_F(ScanFolderTest, TableWithKeyAndViewOverIt)
{
    Add("orders.frm", TableFrm({1}));
    Add("orders.MYI");
    Add("orders.MYD");
    Add("recent.frm", ViewFrm("select `shop`.`orders`.`id` AS `id` from `shop`.`orders` where 1"));
    auto r = RunScan(Folder());
    EXPECT_EQ(r->paths, (QStringList{"orders", "orders/Keys", "orders/Triggers", "orders/Views", "orders/Views/recent",
                                     "orders/Keys/orders_PK(1)"}));
    EXPECT_EQ(r->sink.attributes, (QStringList{"Total Table(s)=1", "Total View(s)= 1", "Total Trigger(s)= 0"}));
    EXPECT_EQ(r->viewNames, QStringList{"recent"});
    EXPECT_EQ(r->viewBases, QStringList{"orders"});
    EXPECT_EQ(r->pkTables, QStringList{"orders"});
    EXPECT_EQ(r->pkFields, QStringList{"1"});
    EXPECT_EQ(r->sink.viewCount, "1");
    EXPECT_EQ(r->sink.triggerCount, "0");
    // Item data and images follow the scheme.
    for (const auto &node : r->sink.nodes) {
        if (node.text == "orders") {
            EXPECT_EQ(node.data, 2);
            EXPECT_EQ(node.image, 2);
        } else if (node.text == "Keys" || node.text == "Triggers" || node.text == "Views") {
            EXPECT_EQ(node.data, 0);
        } else if (node.text == "recent") {
            EXPECT_EQ(node.data, 5);
            EXPECT_EQ(node.image, 5);
        } else if (node.text == "orders_PK(1)") {
            EXPECT_EQ(node.data, 3);
            EXPECT_EQ(node.image, 3);
        }
    }
    EXPECT_EQ(LastStatusLineText(), "Ready");
}

TEST_F(ScanFolderTest, EitherDataFileMakesATableAndAFrmWithoutThemIsATableUnlessAView)
{
    Add("a.frm", TableFrm({}, QByteArray()));
    Add("a.MYD");
    Add("b.frm", TableFrm({}, QByteArray()));
    Add("b.MYI");
    Add("c.frm", QByteArray("not a view at all"));
    auto r = RunScan(Folder());
    EXPECT_EQ(r->tableCount, 3);
    EXPECT_EQ(r->sink.attributes.value(0), "Total Table(s)=3");
    EXPECT_TRUE(r->pkTables.isEmpty());
}

TEST_F(ScanFolderTest, NamesAreFoundWhateverTheirCase)
{
    Add("t.FRM", TableFrm({2, 1}));
    Add("t.myd");
    Add("UPPER.frm", TableFrm({1}));
    Add("upper.MYI");
    auto r = RunScan(Folder());
    EXPECT_EQ(r->tableCount, 2);
    EXPECT_TRUE(r->paths.contains("t/Keys/t_PK(2)"));
    EXPECT_TRUE(r->paths.contains("UPPER/Keys/UPPER_PK(1)"));
}

TEST_F(ScanFolderTest, ViewBaseTableRules)
{
    Add("orders.frm", TableFrm({1}));
    Add("orders.MYD");
    // Over another view, and over a view of that view: listed under the table the views
    // stand on, where they can be ticked.
    Add("recent.frm", ViewFrm("select `shop`.`orders`.`id` AS `id` from `shop`.`orders`"));
    Add("latest.frm", ViewFrm("select `shop`.`recent`.`id` AS `id` from `shop`.`recent`"));
    Add("newest.frm", ViewFrm("select `shop`.`latest`.`id` AS `id` from `shop`.`latest`"));
    // Over a view whose own table is not in the folder, and two views over each other:
    // nothing to stand on, so the leaf goes to the top level (no table node of that name).
    Add("stray.frm", ViewFrm("select `x`.`id` AS `id` from `other`.`missing` `x`"));
    Add("overstray.frm", ViewFrm("select `shop`.`stray`.`id` AS `id` from `shop`.`stray`"));
    Add("ping.frm", ViewFrm("select `shop`.`pong`.`id` AS `id` from `shop`.`pong`"));
    Add("pong.frm", ViewFrm("select `shop`.`ping`.`id` AS `id` from `shop`.`ping`"));
    // Over a table of another folder: listed without a base table, at the top level.
    Add("elsewhere.frm", ViewFrm("select `x`.`id` AS `id` from `other`.`missing` `x`"));
    // Upper-case FROM and a join in brackets: the first table of the join.
    Add("upper.frm", ViewFrm("SELECT * FROM (`shop`.`orders` join `shop`.`items`) WHERE 1"));
    // No "md5": an empty query; the rest from character 3 names nothing, so it is listed
    // without a base table too.
    Add("broken.frm", QByteArray("TYPE=VIEW\nquery=select 1 from orders\n"));
    // A query over MD5(): the query runs to the md5= line, not to the function's name.
    Add("hashed.frm", ViewFrm("select md5(`shop`.`orders`.`id`) AS `h` from `shop`.`orders`"));
    auto r = RunScan(Folder());
    EXPECT_EQ(r->viewNames, (QStringList{"broken", "elsewhere", "hashed", "latest", "newest", "overstray", "ping",
                                         "pong", "recent", "stray", "upper"}));
    EXPECT_EQ(r->viewBases, (QStringList{"", "", "orders", "orders", "orders", "stray", "pong", "ping", "orders", "",
                                         "orders"}));
    EXPECT_TRUE(r->paths.contains("orders/Views/hashed"));
    EXPECT_TRUE(r->paths.contains("orders/Views/latest"));
    EXPECT_TRUE(r->paths.contains("orders/Views/newest"));
    EXPECT_TRUE(r->paths.contains("^/overstray"));
    EXPECT_TRUE(r->paths.contains("^/ping"));
    EXPECT_TRUE(r->paths.contains("^/stray"));
    EXPECT_TRUE(r->paths.contains("^/elsewhere"));
    EXPECT_TRUE(r->paths.contains("^/broken"));
    EXPECT_TRUE(r->paths.contains("orders/Views/recent"));
    EXPECT_TRUE(r->paths.contains("orders/Views/upper"));
    EXPECT_EQ(r->tableCount, 1);
    EXPECT_TRUE(r->sink.attributes.contains("Total View(s)= 11"));
    EXPECT_EQ(r->sink.viewCount, "11");
}

// Views whose first word after FROM is no table of the folder, as the server stores them:
// listed under the first table of the folder their query names, so they can be saved.
TEST_F(ScanFolderTest, ViewsThatDoNotStartFromATable)
{
    Add("cust.frm", TableFrm({1}));
    Add("cust.MYD");
    Add("ord.frm", TableFrm({}, QByteArray()));
    Add("ord.MYD");
    Add("derived.frm", ViewFrm("select `x`.`id` AS `id` from (select `shop`.`cust`.`id` AS `id` from `shop`.`cust` "
                               "where `shop`.`cust`.`id` > 1) `x`"));
    Add("subsel.frm", ViewFrm("select (select max(`shop`.`ord`.`a`) from `shop`.`ord`) AS `m`,`shop`.`cust`.`name` "
                              "AS `name` from `shop`.`cust`"));
    Add("litfrom.frm", ViewFrm("select \\'x FROM y.z\\' AS `s`,`shop`.`cust`.`id` AS `id` from `shop`.`cust`"));
    // A view that names no table at all is listed without one, at the top level.
    Add("nofrom.frm", ViewFrm("select 1 AS `one`,\\'x\\' AS `two`"));
    auto r = RunScan(Folder());
    EXPECT_EQ(r->viewNames, (QStringList{"derived", "litfrom", "nofrom", "subsel"}));
    EXPECT_EQ(r->viewBases, (QStringList{"cust", "cust", "", "ord"}));
    EXPECT_TRUE(r->paths.contains("^/nofrom"));
    EXPECT_TRUE(r->paths.contains("cust/Views/derived"));
    EXPECT_TRUE(r->paths.contains("ord/Views/subsel"));
}

TEST_F(ScanFolderTest, TriggerLeavesAndTheirTables)
{
    Add("orders.frm", TableFrm({1}));
    Add("orders.MYD");
    Add("orders.TRG", "TYPE=TRIGGERS\n");
    Add("items.frm", TableFrm({}, QByteArray()));
    Add("items.MYD");
    Add("audit.TRN", TrnFile("orders"));
    // Its table has no trigger file: left out, and (unlike a pass that stops there) the
    // trigger files after it are still read.
    Add("b_lost.TRN", TrnFile("items"));
    Add("c_next.TRN", TrnFile("orders"));
    Add("x.trn", TrnFile("orders"));
    Add("short.TRN", QByteArray("TYPE=TRIGGERNAME\n"));
    auto r = RunScan(Folder());
    EXPECT_EQ(r->triggerNames, (QStringList{"audit", "c_next", "x.trn"}));
    EXPECT_EQ(r->triggerTables, (QStringList{"orders", "orders", "orders"}));
    EXPECT_TRUE(r->paths.contains("orders/Triggers/audit"));
    EXPECT_TRUE(r->paths.contains("orders/Triggers/x.trn"));
    EXPECT_TRUE(r->sink.attributes.contains("Total Trigger(s)= 3"));
}

QByteArray TrgFile(const QList<QByteArray> &names)
{
    QByteArray list, modes;
    for (const QByteArray &name : names) {
        list += (list.isEmpty() ? "'" : " '") + QByteArray("CREATE DEFINER=`root`@`localhost` TRIGGER ") + name +
                " BEFORE INSERT ON t FOR EACH ROW SET @a = \\'trigger x\\''";
        modes += modes.isEmpty() ? "0" : " 0";
    }
    return "TYPE=TRIGGERS\ntriggers=" + list + "\nsql_modes=" + modes + "\n";
}

// Triggers whose .TRN file is lost are listed from their table's .TRG file, after those of
// the .TRN files, each once; names that differ only in case are two triggers.
TEST_F(ScanFolderTest, TriggersWithoutNameFilesAreListedFromTheirTablesTriggerFile)
{
    Add("orders.frm", TableFrm({1}));
    Add("orders.MYD");
    Add("orders.TRG", TrgFile({"kept", "lost", "`Kept`", "`odd``name`", "`my-trg`", "lost"}));
    Add("kept.TRN", TrnFile("orders"));
    Add("items.frm", TableFrm({}, QByteArray()));
    Add("items.MYD");
    // The name file names another table: the trigger is listed where its definition is.
    Add("items.TRG", TrgFile({"moved"}));
    Add("moved.TRN", TrnFile("nosuch"));
    // A .TRG file without a table definition lists nothing.
    Add("gone.TRG", TrgFile({"orphan"}));
    // A 5.0 folder's name file, the name as it is: not listed twice.
    Add("old.frm", TableFrm({1}));
    Add("old.MYD");
    Add("old.TRG", TrgFile({"`old-trg`"}));
    Add("old-trg.TRN", TrnFile("old"));
    auto r = RunScan(Folder());
    EXPECT_EQ(r->triggerNames, (QStringList{"kept", "old-trg", "moved", "lost", "Kept", "odd@0060name", "my@002dtrg"}));
    EXPECT_EQ(r->triggerTables, (QStringList{"orders", "old", "items", "orders", "orders", "orders", "orders"}));
    EXPECT_TRUE(r->paths.contains("orders/Triggers/Kept"));
    EXPECT_TRUE(r->paths.contains("items/Triggers/moved"));
    EXPECT_TRUE(r->sink.attributes.contains("Total Trigger(s)= 7"));

    // A name file in another case than the definition (a server on a case-insensitive file
    // system) still stands for it, and for one definition only.
    ASSERT_TRUE(QFile::remove(Folder() + "/kept.TRN"));
    Add("KEPT.TRN", TrnFile("orders"));
    r = RunScan(Folder());
    EXPECT_EQ(r->triggerNames.count("KEPT"), 1);
    EXPECT_EQ(r->triggerNames.count("kept"), 0);
    EXPECT_EQ(r->triggerNames.count("Kept"), 1);
}

// The server writes "my-tablé" as a file-name form, while trigger and view files name the
// table as it is (UTF-8). The trigger and the view still hang under their table; a 5.0
// folder's name written as it is ("old-one") still matches as before.
TEST_F(ScanFolderTest, TriggersAndViewsFindTablesStoredInTheServersFileNameForm)
{
    const QByteArray realName = "my-tabl\xC3\xA9";
    const QString stem = FileNameFromObjectName(QString::fromUtf8(realName));
    ASSERT_EQ(stem, "my@002dtabl@0p");
    Add(stem + ".frm", TableFrm({1}));
    Add(stem + ".MYD");
    Add(stem + ".TRG", "TYPE=TRIGGERS\n");
    Add("trg@002d@0p.TRN", TrnFile(realName));
    Add("v@002dw.frm", ViewFrm("select `shop`.`" + realName + "`.`a` AS `a` from `shop`.`" + realName + "`"));
    Add("old-one.frm", TableFrm({1}));
    Add("old-one.MYD");
    Add("old-one.TRG", "TYPE=TRIGGERS\n");
    Add("old-trg.TRN", TrnFile("old-one"));
    Add("old-view.frm", ViewFrm("select `shop`.`old-one`.`a` AS `a` from `shop`.`old-one`"));
    auto r = RunScan(Folder());
    EXPECT_EQ(r->triggerNames, (QStringList{"old-trg", "trg@002d@0p"}));
    EXPECT_EQ(r->triggerTables, (QStringList{"old-one", stem}));
    EXPECT_EQ(r->viewBases, (QStringList{"old-one", stem}));
    EXPECT_TRUE(r->paths.contains(stem + "/Triggers/trg@002d@0p")) << r->paths.join(' ').toStdString();
    EXPECT_TRUE(r->paths.contains(stem + "/Views/v@002dw")) << r->paths.join(' ').toStdString();
    EXPECT_TRUE(r->paths.contains("old-one/Triggers/old-trg"));
    EXPECT_TRUE(r->paths.contains("old-one/Views/old-view"));
}

TEST_F(ScanFolderTest, EmptyPathIsRefusedAndTheAddersStillRun)
{
    CScriptedMessageBoxes boxes;
    CRecordingSink sink;
    CObjectCatalogue catalogue;
    CFolderScan scan(sink, catalogue, QString(), QString(), 0);
    EXPECT_FALSE(scan.ScanTables());
    EXPECT_EQ(scan.Run(), 1);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "Provided path is empty");
    EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::None);
    EXPECT_TRUE(sink.nodes.isEmpty());
}

TEST_F(ScanFolderTest, StopEndsTheScanEarly)
{
    for (int i = 0; i < 20; ++i) {
        Add(QString("t%1.frm").arg(i), TableFrm({1}));
        Add(QString("t%1.MYD").arg(i));
    }
    CRecordingSink sink;
    CObjectCatalogue catalogue;
    CFolderScan scan(sink, catalogue, Folder(), Folder(), 0);
    scan.RequestStop();
    scan.Run();
    EXPECT_TRUE(sink.nodes.isEmpty());
}

TEST(ScanKeyReader, KeyStrings)
{
    struct Case
    {
        QList<int> parts;
        QByteArray name;
        QString expected;
    } cases[] = {
        {{1, 3}, "PRIMARY", "13"},
        {{12}, "PRIMARY", "12"},
        {{1, 2}, "name_idx", "FK"}, // a key not named PRIMARY
        {{}, "uniq", "FK"},         // no readable part, no PRIMARY
    };
    ScopedTempDir dir;
    for (const Case &c : cases) {
        const QString path = dir.path() + "/k.frm";
        ASSERT_TRUE(WriteFileBytes(path, TableFrm(c.parts, c.name))) << path.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(ReadPrimaryKeyFields(f), c.expected);
    }
    // A key section whose first byte is 0: no key.
    const QString path = dir.path() + "/none.frm";
    ASSERT_TRUE(WriteFileBytes(path, QByteArray(5000, '\0'))) << path.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(ReadPrimaryKeyFields(f), "");
    // A file too short to reach the key section.
    ASSERT_TRUE(WriteFileBytes(path, QByteArray(100, 'x'))) << path.toStdString();
    QFile g(path);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(ReadPrimaryKeyFields(g), "");
    EXPECT_EQ(KeyLeafText("items", "FK"), "items_PK(2)");
    EXPECT_EQ(KeyLeafText("orders", "12"), "orders_PK(2)");
}

TEST(ScanFolderFunctions, DatabaseNameAndFrmCheck)
{
    EXPECT_EQ(GetDatabaseName("/data/shop/"), "");
    EXPECT_EQ(GetDatabaseName("/data/shop"), "shop");
    EXPECT_EQ(GetDatabaseName("shop"), "shop");
    ScopedTempDir dir;
    EXPECT_FALSE(FolderHasFrmFiles(dir.path()));
    ASSERT_TRUE(WriteFileBytes(dir.path() + "/T.FRM", "x"));
    EXPECT_TRUE(FolderHasFrmFiles(dir.path()));
    EXPECT_FALSE(FolderHasFrmFiles(dir.path() + "/missing"));
}

TEST(ScanCatalogue, GroupLookupIsExactAndPerTable)
{
    CObjectCatalogue c;
    const int db = c.NewNodeId();
    c.AddNode(db, 0, "db", 1, 1);
    const int t = c.NewNodeId();
    c.AddNode(t, db, "Orders", 2, 2);
    const int keys = c.NewNodeId();
    c.AddNode(keys, t, "Keys", 3, 0);
    EXPECT_EQ(c.FindObjectNode(db, "Orders", "Keys"), keys);
    EXPECT_EQ(c.FindObjectNode(db, "orders", "Keys"), 0);
    EXPECT_EQ(c.FindObjectNode(db, "Orders", "Views"), 0);
}

// ---------------------------------------------------------------------------------------
// The real classic folders.

TEST(ScanRealFolders, MySqlSystemTablesHaveTheirPrimaryKeys)
{
    REQUIRE_FIXTURES();
    for (const char *version : {"mysql51", "mysql55"}) {
        auto r = RunScan(FixturesDir() + "/" + version + "/mysql");
        EXPECT_EQ(r->tableCount, 5) << version;
        // db: PRIMARY KEY (Host, Db, User); user: (Host, User); help tables: one column.
        EXPECT_EQ(r->pkTables, (QStringList{"db", "help_category", "help_keyword", "help_topic", "user"})) << version;
        EXPECT_EQ(r->pkFields, (QStringList{"123", "1", "1", "1", "12"})) << version;
        EXPECT_TRUE(r->paths.contains("db/Keys/db_PK(3)"));
    }
}

TEST(ScanRealFolders, ViewsAndTriggers)
{
    REQUIRE_FIXTURES();
    auto views = RunScan(FixturesDir() + "/view_with_column_names/view_with_column_names");
    EXPECT_EQ(views->viewNames, (QStringList{"v1", "v2", "v3"}));
    EXPECT_EQ(views->viewBases, (QStringList{"t1", "t1", "t1"}));
    EXPECT_TRUE(views->paths.contains("t1/Views/v3"));

    auto triggers = RunScan(FixturesDir() + "/triggers57/triggers");
    EXPECT_EQ(triggers->tableCount, 1); // t1.frm without data files is not a view
    EXPECT_EQ(triggers->triggerNames.size(), 9);
    EXPECT_EQ(triggers->triggerTables, QStringList(9, "t1"));
    EXPECT_TRUE(triggers->paths.contains("t1/Triggers/trg1"));

    // A view over a table that is not in the folder (listed at the top level), and a trigger
    // of a missing table.
    auto std = RunScan(FixturesDir() + "/std/test");
    EXPECT_EQ(std->viewNames, QStringList{"bug48449_view"});
    EXPECT_EQ(std->viewBases, QStringList{""});
    EXPECT_TRUE(std->paths.contains("^/bug48449_view"));
    EXPECT_TRUE(std->sink.attributes.contains("Total View(s)= 1"));
    EXPECT_TRUE(std->triggerNames.isEmpty());
    EXPECT_EQ(std->tableCount, 7);
}
