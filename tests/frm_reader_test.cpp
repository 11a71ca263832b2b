// The main .frm reader against the real server: classic files written by MySQL 5 servers
// and classic files the test builder makes from tables of the test server must give the
// columns, types, lengths, nullability and key the server reports. Byte-built variants
// cover the reader's limits and its handling of damaged files.
#include "platform/message_box.h"
#include "support/definition_columns.h"
#include "support/frm_builder.h"
#include "support/frm_server_check.h"
#include "support/server_databases_fixture.h"
#include "support/test_env.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/preview/preview_row_model.h"

#include <cstring>
#include "ui/table_list_ctrl.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

const QString kDb = QStringLiteral("frm_reader");

QString ReaderKeyString(const QString &frmPath)
{
    CTableDefinition holder;
    return holder.ReadPrimaryKeyFields(frmPath);
}

bool IsViewFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(9) == "TYPE=VIEW";
}

class FrmServerTables : public CServerDatabasesTest
{
protected:
    void PrepareServer() override
    {
        CreateDatabase(kDb);
        ASSERT_TRUE(dir.path().size() > 0);
    }

    // Creates the table on the server, writes its classic .frm into the temporary folder
    // and loads it.
    void Build(const QString &table, const QStringList &columns, CTableDefinition &holder, QString *frmPath = nullptr)
    {
        const QString path = dir.path() + QLatin1Char('/') + table + QStringLiteral(".frm");
        QString error;
        ASSERT_TRUE(BuildClassicFrmFromColumns(server, kDb, table, columns, path, &error)) << error.toStdString();
        ASSERT_EQ(holder.LoadTableDefinition(dir.path() + QLatin1Char('/') + table + QStringLiteral(".MYI")), 0);
        if (frmPath)
            *frmPath = path;
    }

    void ExpectMatchesServer(const QString &table, const CTableDefinition &holder)
    {
        const QString frm = dir.path() + QLatin1Char('/') + table + QStringLiteral(".frm");
        const QStringList problems = CompareDefinitionWithServer(server, kDb, table, holder, ReaderKeyString(frm));
        EXPECT_TRUE(problems.isEmpty()) << table.toStdString() << ":\n" << problems.join(QLatin1Char('\n')).toStdString();
    }

    ScopedTempDir dir;
};

} // namespace

// Every table .frm among the real classic files, with its data files, is put into a
// database of the test server; the server's view of the table is the oracle.
TEST(FrmReaderRealFiles, EveryClassicTableMatchesWhatTheServerReads)
{
    REQUIRE_FIXTURES();
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    CScriptedMessageBoxes boxes;
    int checked = 0;
    QDirIterator it(FixturesDir(), {QStringLiteral("*.frm")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (IsViewFile(path))
            continue;
        SCOPED_TRACE(path.toStdString());
        const QFileInfo info(path);
        const QString table = info.completeBaseName();
        QString folder = QDir(FixturesDir()).relativeFilePath(info.absolutePath());
        folder.replace(QLatin1Char('/'), QLatin1Char('_'));
        const QString db = QStringLiteral("frm_real_") + folder;
        QString error;
        ASSERT_TRUE(server.Exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1`;").arg(db), QString(), &error))
            << error.toStdString();
        const QString target = server.dataDir + QLatin1Char('/') + db + QLatin1Char('/');
        for (const QString &ext : {QStringLiteral(".frm"), QStringLiteral(".MYD"), QStringLiteral(".MYI")}) {
            const QString from = info.absolutePath() + QLatin1Char('/') + table + ext;
            if (QFile::exists(from)) {
                ASSERT_TRUE(CopyFileReplacing(from, target + table + ext));
            }
        }
        ASSERT_TRUE(server.Exec(QStringLiteral("FLUSH TABLES;"), QString(), &error)) << error.toStdString();

        CTableDefinition holder;
        ASSERT_EQ(holder.LoadTableDefinition(path), 0);
        // Without its index file the server cannot open the table (a lone MySQL 4.0 .frm
        // among the fixtures): its columns are read all the same.
        if (!QFile::exists(info.absolutePath() + QLatin1Char('/') + table + QStringLiteral(".MYI"))) {
            EXPECT_FALSE(holder.m_columns.empty());
            EXPECT_EQ(holder.m_arrColumnNames.size(), qsizetype(holder.m_columns.size()));
            continue;
        }
        const QStringList problems = CompareDefinitionWithServer(server, db, table, holder, ReaderKeyString(path));
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
        ++checked;
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_GT(checked, 0);
}

// The value lists of the real mysql.user table come out in column order.
TEST(FrmReaderRealFiles, ValueListsOfTheUserTable)
{
    REQUIRE_FIXTURES();
    CTableDefinition holder;
    ASSERT_EQ(holder.LoadTableDefinition(FixturesDir() + QStringLiteral("/mysql55/mysql/user.MYI")), 0);
    std::vector<QStringList> lists;
    for (const CEnumValueList *n = holder.m_pEnumLists; n; n = n->m_pNext)
        lists.push_back(n->m_arrValues);
    ASSERT_GE(lists.size(), 30u);
    EXPECT_EQ(lists[0], (QStringList{QStringLiteral("N"), QStringLiteral("Y")}));
    // ssl_type, the 30th ENUM column
    EXPECT_EQ(lists[29], (QStringList{QString(), QStringLiteral("ANY"), QStringLiteral("X509"), QStringLiteral("SPECIFIED")}));
}

TEST_F(FrmServerTables, TypesLengthsAndNullabilityMatchTheServer)
{
    struct Case
    {
        QString table;
        QStringList columns;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("ints"),
         {QStringLiteral("a TINYINT NOT NULL"), QStringLiteral("b TINYINT UNSIGNED"), QStringLiteral("c SMALLINT"),
          QStringLiteral("d SMALLINT UNSIGNED NOT NULL"), QStringLiteral("e MEDIUMINT UNSIGNED"), QStringLiteral("f INT"),
          QStringLiteral("g INT UNSIGNED NOT NULL"), QStringLiteral("h BIGINT"), QStringLiteral("i BIGINT UNSIGNED NOT NULL"),
          QStringLiteral("PRIMARY KEY (g)")}},
        // NOT NULL without a default puts 0x40 into the pack flag's high byte beside the
        // decimals (31 for FLOAT and DOUBLE without them): still NOT NULL.
        {QStringLiteral("reals"),
         {QStringLiteral("f FLOAT NOT NULL"), QStringLiteral("g DOUBLE NOT NULL"), QStringLiteral("h FLOAT"),
          QStringLiteral("i DOUBLE UNSIGNED"), QStringLiteral("j DOUBLE(10,3) NOT NULL")}},
        {QStringLiteral("decimals"),
         {QStringLiteral("a DECIMAL(10,2)"), QStringLiteral("b DECIMAL(10,0) NOT NULL"),
          QStringLiteral("c DECIMAL(12,0) UNSIGNED NOT NULL"), QStringLiteral("d DECIMAL(30,10) UNSIGNED"),
          QStringLiteral("e DECIMAL(65,30) NOT NULL"), QStringLiteral("f DECIMAL(5,5)")}},
        {QStringLiteral("temporal"),
         {QStringLiteral("a DATE"), QStringLiteral("b TIME NOT NULL"), QStringLiteral("c DATETIME"),
          QStringLiteral("d TIMESTAMP NULL"), QStringLiteral("e TIMESTAMP NOT NULL DEFAULT '2000-01-01 00:00:00'"),
          QStringLiteral("f YEAR")}},
        {QStringLiteral("strings"),
         {QStringLiteral("a CHAR(10)"), QStringLiteral("b CHAR(255) NOT NULL"), QStringLiteral("c VARCHAR(20)"),
          QStringLiteral("d VARCHAR(300) NOT NULL"), QStringLiteral("e VARCHAR(1000)"),
          QStringLiteral("f CHAR(100) CHARACTER SET utf8mb3"), QStringLiteral("g VARBINARY(40)"),
          QStringLiteral("h BINARY(3) NOT NULL"), QStringLiteral("PRIMARY KEY (b, d)")}},
        {QStringLiteral("blobs"),
         {QStringLiteral("a TINYTEXT"), QStringLiteral("b TEXT NOT NULL"), QStringLiteral("c MEDIUMTEXT"),
          QStringLiteral("d LONGTEXT"), QStringLiteral("e TINYBLOB"), QStringLiteral("f BLOB"),
          QStringLiteral("g MEDIUMBLOB NOT NULL"), QStringLiteral("h LONGBLOB")}},
        {QStringLiteral("lists"),
         {QStringLiteral("a ENUM('x','y') NOT NULL"), QStringLiteral("b SET('p','q','r')"),
          QStringLiteral("c INT NOT NULL"), QStringLiteral("PRIMARY KEY (c)")}},
        {QStringLiteral("odd names"),
         {QStringLiteral("`first name` CHAR(5)"), QStringLiteral("`7` INT"), QStringLiteral("`a$b_c9` INT")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        CTableDefinition holder;
        Build(c.table, c.columns, holder);
        ExpectMatchesServer(c.table, holder);
    }
}

// The example table: id INT NOT NULL primary key and a nullable VARCHAR(20).
TEST_F(FrmServerTables, IdAndNameTable)
{
    CTableListCtrl list;
    CTableDefinition &holder = list.m_definition;
    QString frm;
    Build(QStringLiteral("idname"), {QStringLiteral("id INT NOT NULL"), QStringLiteral("name VARCHAR(20)"),
                                     QStringLiteral("PRIMARY KEY (id)")},
          holder, &frm);
    EXPECT_EQ(holder.m_arrColumnNames, (QStringList{QStringLiteral("id"), QStringLiteral("name")}));
    EXPECT_EQ(ColumnTypes(holder), (std::vector<int>{3, 15}));
    EXPECT_EQ(ColumnLengths(holder), (std::vector<int>{11, 20}));
    EXPECT_EQ(ColumnKeyFlags(holder), (std::vector<int>{2, 0}));
    EXPECT_EQ(holder.m_nNullableCount, 1);
    EXPECT_EQ(ReaderKeyString(frm), QStringLiteral("1"));
    // The list's headings follow the names.
    EXPECT_EQ(list.previewModel()->columnNames(), holder.m_arrColumnNames);
}

// A VARCHAR(300) keeps its full length: the low byte alone (44) would recreate a column
// too short for the data.
TEST_F(FrmServerTables, WideLengthsKeepAllSixteenBits)
{
    CTableDefinition holder;
    Build(QStringLiteral("wide"), {QStringLiteral("v VARCHAR(300)"), QStringLiteral("c CHAR(200) CHARACTER SET utf8mb3 NOT NULL")},
          holder);
    EXPECT_EQ(ColumnLengths(holder), (std::vector<int>{300, 600}));
}

// A key on field 12 alone marks column 12 only, not columns 1 and 2 as well.
TEST_F(FrmServerTables, KeyOnFieldTwelveMarksOnlyThatColumn)
{
    QStringList columns;
    for (int i = 1; i <= 13; ++i)
        columns << QStringLiteral("c%1 INT NOT NULL").arg(i);
    columns << QStringLiteral("PRIMARY KEY (c12)");
    CTableDefinition holder;
    Build(QStringLiteral("key12"), columns, holder);
    std::vector<int> expected(13, 1);
    expected[11] = 2;
    EXPECT_EQ(ColumnKeyFlags(holder), expected);
    ExpectMatchesServer(QStringLiteral("key12"), holder);
}

// More than 19 columns take a second screen; a large default record moves the form
// information to 12288 and the names block to 12624.
TEST_F(FrmServerTables, SecondScreensAndTheFurtherNamesBlock)
{
    QStringList many;
    for (int i = 0; i < 45; ++i)
        many << QStringLiteral("col_%1 %2").arg(i).arg(i % 3 == 0 ? QStringLiteral("INT NOT NULL") : QStringLiteral("CHAR(3)"));
    CTableDefinition holder;
    QString frm;
    Build(QStringLiteral("screens"), many, holder, &frm);
    ExpectMatchesServer(QStringLiteral("screens"), holder);
    ClassicFrmLayout layout;
    ASSERT_TRUE(DescribeClassicFrm(ReadFileBytes(frm), &layout));
    EXPECT_EQ(layout.screenCount, 3);

    // Twelve keys fill the key section past 8192; the default record ends before 8448.
    QStringList keyed;
    for (int i = 0; i < 13; ++i)
        keyed << QStringLiteral("k%1 INT NOT NULL").arg(i);
    keyed << QStringLiteral("PRIMARY KEY (k0)");
    for (int i = 1; i < 12; ++i)
        keyed << QStringLiteral("KEY (k%1)").arg(i);
    CTableDefinition keyedHolder;
    Build(QStringLiteral("manykeys"), keyed, keyedHolder, &frm);
    ASSERT_TRUE(DescribeClassicFrm(ReadFileBytes(frm), &layout));
    EXPECT_EQ(layout.namesBlock, 12624);
    EXPECT_EQ(ReadFileBytes(frm).mid(8448, 96), QByteArray(96, '\0'));
    ExpectMatchesServer(QStringLiteral("manykeys"), keyedHolder);
}

// A row wider than about 4 KB puts the default record over 8448 and 8528 (spaces of
// CHAR columns there); the header's form position still leads to the names.
TEST_F(FrmServerTables, WideDefaultRecordOverTheUsualCounts)
{
    QStringList big;
    for (int i = 0; i < 20; ++i)
        big << QStringLiteral("w%1 CHAR(255)").arg(i);
    CTableDefinition holder;
    QString frm;
    Build(QStringLiteral("bigrecord"), big, holder, &frm);
    ClassicFrmLayout layout;
    ASSERT_TRUE(DescribeClassicFrm(ReadFileBytes(frm), &layout));
    EXPECT_EQ(layout.namesBlock, 12624);
    EXPECT_EQ(ReadFileBytes(frm).mid(8448, 2), QByteArray("  "));
    ExpectMatchesServer(QStringLiteral("bigrecord"), holder);
}

TEST_F(FrmServerTables, EnumAndSetValueLists)
{
    CTableDefinition holder;
    Build(QStringLiteral("values"),
          {QStringLiteral("e ENUM('a','b')"), QStringLiteral("n INT"), QStringLiteral("s SET('x')"),
           QStringLiteral("blank ENUM('a','','b') NOT NULL"), QStringLiteral("q ENUM('it''s','back\\\\slash',X'FF6573','a,b')")},
          holder);
    std::vector<QStringList> lists;
    for (const CEnumValueList *n = holder.m_pEnumLists; n; n = n->m_pNext)
        lists.push_back(n->m_arrValues);
    ASSERT_EQ(lists.size(), 4u);
    EXPECT_EQ(lists[0], (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(lists[1], (QStringList{QStringLiteral("x")}));
    // Empty values keep their place, so an index still finds its value.
    EXPECT_EQ(lists[2], (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    // A list whose values hold 0xFF uses another separator.
    EXPECT_EQ(lists[3], (QStringList{QStringLiteral("it's"), QStringLiteral("back\\slash"), QStringLiteral("\u00FFes"),
                                     QStringLiteral("a,b")}));
    EXPECT_EQ(holder.m_nEnumValueCount, 3 + 2 + 4 + 5);
}

// Each definition has its own value lists: loading another table into another definition
// (the saving thread's, say) leaves them alone. Within one definition, a table without
// value lists leaves the chain of the table loaded before.
TEST_F(FrmServerTables, ValueListsBelongToTheirDefinition)
{
    CTableDefinition first;
    Build(QStringLiteral("with_enum"), {QStringLiteral("e ENUM('a','b')"), QStringLiteral("s SET('x')")}, first);
    const CEnumValueList *chain = first.m_pEnumLists;
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(first.m_nEnumValueCount, 5);
    CTableDefinition second;
    Build(QStringLiteral("other_enum"), {QStringLiteral("f ENUM('p','q','r')")}, second);
    EXPECT_EQ(first.m_pEnumLists, chain);
    EXPECT_EQ(first.m_pEnumLists->m_arrValues, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(first.m_nEnumValueCount, 5);
    EXPECT_EQ(second.m_pEnumLists->m_arrValues, (QStringList{QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("r")}));

    Build(QStringLiteral("without_enum"), {QStringLiteral("i INT")}, first);
    EXPECT_EQ(first.m_pEnumLists, chain);
    EXPECT_EQ(first.m_nEnumValueCount, 5);
}

// Byte-level limits of the main reader.
TEST_F(FrmServerTables, DamagedHeadersFailTheLoadAndLeaveNoColumns)
{
    CTableListCtrl list;
    CTableDefinition &holder = list.m_definition;
    QString frm;
    Build(QStringLiteral("damage"), {QStringLiteral("id INT NOT NULL"), QStringLiteral("name VARCHAR(20)")}, holder, &frm);
    const QByteArray good = ReadFileBytes(frm);
    ASSERT_GE(good.size(), 8544);
    const QString myi = dir.path() + QStringLiteral("/damage.MYI");

    CScriptedMessageBoxes boxes;
    // 8,543 bytes.
    ASSERT_TRUE(WriteFileBytes(frm, good.left(8543)));
    EXPECT_EQ(holder.LoadTableDefinition(myi), 1);
    EXPECT_TRUE(holder.m_arrColumnNames.isEmpty());
    EXPECT_TRUE(holder.m_columns.empty());
    EXPECT_TRUE(list.previewModel()->columnNames().isEmpty());
    // Screen count 7, after a good load: the headings go with the columns.
    ASSERT_TRUE(WriteFileBytes(frm, good));
    ASSERT_EQ(holder.LoadTableDefinition(myi), 0);
    EXPECT_EQ(list.previewModel()->columnNames().size(), 2);
    QByteArray seven = good;
    seven[8448] = 7;
    ASSERT_TRUE(WriteFileBytes(frm, seven));
    EXPECT_EQ(holder.LoadTableDefinition(myi), 1);
    EXPECT_TRUE(holder.m_columns.empty());
    EXPECT_TRUE(list.previewModel()->columnNames().isEmpty());
    // Missing file.
    QFile::remove(frm);
    EXPECT_EQ(holder.LoadTableDefinition(myi), 1);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(FrmServerTables, FileNameCaseAndExtensionsFindTheFrm)
{
    CTableDefinition holder;
    QString frm;
    Build(QStringLiteral("cased"), {QStringLiteral("id INT")}, holder, &frm);
    ASSERT_TRUE(QFile::rename(frm, dir.path() + QStringLiteral("/cased.FRM")));
    EXPECT_EQ(holder.LoadTableDefinition(dir.path() + QStringLiteral("/cased.MYI")), 0);
    EXPECT_EQ(holder.LoadTableDefinition(dir.path() + QStringLiteral("/cased")), 0);
    // A dot in a folder name is not the table's extension.
    QDir(dir.path()).mkdir(QStringLiteral("db.v1"));
    ASSERT_TRUE(QFile::copy(dir.path() + QStringLiteral("/cased.FRM"), dir.path() + QStringLiteral("/db.v1/cased.frm")));
    EXPECT_EQ(holder.LoadTableDefinition(dir.path() + QStringLiteral("/db.v1/cased")), 0);
    EXPECT_EQ(holder.m_arrColumnNames, QStringList{QStringLiteral("id")});
}

// Names are kept as stored: UTF-8 (MySQL 4.1 on), or latin1 bytes of an older server.
TEST(FrmReader, ColumnNamesAsStored)
{
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {"7", QStringLiteral("7")},
        {"first name", QStringLiteral("first name")},
        {"line1", QStringLiteral("line1")},
        {"pr\xC3\xA9nom", QString::fromUtf8("pr\xC3\xA9nom")},
        {"\xE5\x90\x8D\xE5\x89\x8D", QString::fromUtf8("\xE5\x90\x8D\xE5\x89\x8D")},
        {"gr\xF6\xDF" "e", QString::fromUtf8("gr\xC3\xB6\xC3\x9F" "e")}, // latin1 bytes of a 4.0 file
        {QByteArray("ab\0cd", 5), QStringLiteral("ab")},
        {"", QString()},
    };
    for (const auto &c : cases) {
        int used = -1;
        EXPECT_EQ(ColumnNameFromBytes(reinterpret_cast<const unsigned char *>(c.first.constData()), int(c.first.size()), &used),
                  c.second)
            << c.first.toStdString();
        EXPECT_EQ(used, int(std::strlen(c.first.constData()))) << c.first.toStdString();
    }
}

// The recreated names are the stored ones, but for names no server could have written.
TEST(FrmReader, RecreatedColumnNames)
{
    CTableDefinition holder;
    holder.m_arrColumnNames = QStringList{"condition", "Name", "", "name", "a`b", QString(65, QLatin1Char('x')),
                                          "tail ", QStringLiteral("c\x01")};
    holder.m_columns.resize(8);
    EXPECT_EQ(holder.RecreatedColumnNames(),
              (QStringList{"condition", "Name", "Temp_Field2", "name_3", "a`b", "Temp_Field5", "Temp_Field6", "Temp_Field7"}));
}

// The key section alone: a 512-byte window at 4110 of records of 9 bytes.
TEST(FrmReader, KeyStringFromTheKeySection)
{
    ScopedTempDir dir;
    const QString path = dir.path() + QStringLiteral("/k.frm");
    auto keyString = [&](const QByteArray &section, std::vector<int> *fields) {
        QByteArray file(4110, '\0');
        file += section;
        file += QByteArray(1024, '\0');
        EXPECT_TRUE(WriteFileBytes(path, file));
        CTableDefinition holder;
        return holder.ReadPrimaryKeyFields(path, fields);
    };
    auto part = [](int field) {
        QByteArray p(9, '\0');
        p[0] = char(field);
        p[1] = char(0x80);
        return p;
    };
    std::vector<int> fields;
    EXPECT_EQ(keyString(QByteArray(20, '\0') + "PRIMARY", &fields), QString());
    EXPECT_EQ(keyString(part(1) + part(3) + QByteArray("\xFFPRIMARY\xFF", 9), &fields), QStringLiteral("13"));
    EXPECT_EQ(fields, (std::vector<int>{1, 3}));
    EXPECT_EQ(keyString(part(12) + QByteArray("\xFFPRIMARY\xFF", 9), &fields), QStringLiteral("12"));
    EXPECT_EQ(fields, (std::vector<int>{12}));
    EXPECT_EQ(keyString(part(1) + part(3) + QByteArray("\xFFname\xFF", 6), &fields), QString());
    EXPECT_TRUE(fields.empty());
    // A short file: nothing past its end is read.
    EXPECT_TRUE(WriteFileBytes(path, QByteArray(4112, '\x01')));
    CTableDefinition holder;
    EXPECT_EQ(holder.ReadPrimaryKeyFields(path), QString());
}

// The value-list parser on bytes: the names text, then the lists.
TEST(FrmReader, EnumSetListsFromBytes)
{
    CTableDefinition holder;
    auto lists = [&holder]() {
        std::vector<QStringList> v;
        for (const CEnumValueList *n = holder.m_pEnumLists; n; n = n->m_pNext)
            v.push_back(n->m_arrValues);
        return v;
    };
    const QByteArray two("\xFF" "e\xFF" "s\xFF" "\0" "\xFF" "a\xFF" "b\xFF" "\0" "\xFF" "x\xFF" "\0", 16);
    holder.ParseEnumSetValues(reinterpret_cast<const unsigned char *>(two.constData()), int(two.size()));
    EXPECT_EQ(lists(), (std::vector<QStringList>{{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("x")}}));
    EXPECT_EQ(holder.m_nEnumValueCount, 5);
    // Nothing after the names text: the chain stays.
    const CEnumValueList *before = holder.m_pEnumLists;
    const QByteArray none("\xFF" "e\xFF" "\0", 4);
    holder.ParseEnumSetValues(reinterpret_cast<const unsigned char *>(none.constData()), int(none.size()));
    EXPECT_EQ(holder.m_pEnumLists, before);
    EXPECT_EQ(holder.m_nEnumValueCount, 5);
    // No zero byte at all: one empty node.
    const QByteArray noZero("\xFF" "e\xFF", 3);
    holder.ParseEnumSetValues(reinterpret_cast<const unsigned char *>(noZero.constData()), int(noZero.size()));
    ASSERT_NE(holder.m_pEnumLists, nullptr);
    EXPECT_TRUE(holder.m_pEnumLists->m_arrValues.isEmpty());
    EXPECT_EQ(holder.m_pEnumLists->m_pNext, nullptr);
    EXPECT_EQ(holder.m_nEnumValueCount, 0);
    // A list cut off by the end of the bytes keeps what it has.
    const QByteArray cut("\0" "\xFF" "abc", 5);
    holder.ParseEnumSetValues(reinterpret_cast<const unsigned char *>(cut.constData()), int(cut.size()));
    EXPECT_EQ(lists(), (std::vector<QStringList>{{QStringLiteral("abc")}}));
    // Nothing at all.
    holder.ParseEnumSetValues(nullptr, 0);
    EXPECT_EQ(holder.m_nEnumValueCount, 0);
}

// Byte-built variants of a classic file for the screen scan's own rules.
TEST_F(FrmServerTables, ScreenScanVariants)
{
    CTableDefinition built;
    QString frm;
    Build(QStringLiteral("scan"), {QStringLiteral("a INT NOT NULL"), QStringLiteral("b CHAR(4)"), QStringLiteral("PRIMARY KEY (a)")},
          built, &frm);
    const QByteArray good = ReadFileBytes(frm);
    ClassicFrmLayout layout;
    ASSERT_TRUE(DescribeClassicFrm(good, &layout));
    ASSERT_EQ(good.mid(8528, 10), QByteArray("\x04\0\x02" "a\0" "\x05\0\x02" "b\0", 10));
    const QByteArray records = good.mid(layout.fieldRecords);
    const QString myi = dir.path() + QStringLiteral("/scan.MYI");

    // Unnamed entries (a length of 1, just the zero byte): each gets a name of its own.
    {
        QByteArray records1 = records;
        records1[1] = 1;
        records1[17 + 1] = 1;
        const QByteArray bytes = good.left(8528) + QByteArray("\x04\0\x01\0" "\x05\0\x01\0", 8) + records1;
        ASSERT_TRUE(WriteFileBytes(frm, bytes));
        CTableDefinition holder;
        ASSERT_EQ(holder.LoadTableDefinition(myi), 0);
        EXPECT_EQ(holder.m_arrColumnNames, (QStringList{QStringLiteral("Temp_Col_0_"), QStringLiteral("Temp_Col_1_")}));
        EXPECT_EQ(ColumnTypes(holder), (std::vector<int>{3, 254}));
        EXPECT_EQ(ColumnKeyFlags(holder), (std::vector<int>{2, 0}));
    }
    // A zero word at 8528 moves the names block to 12624.
    {
        QByteArray bytes = good.left(8528) + QByteArray(12624 - 8528, '\0') + good.mid(8528);
        ASSERT_TRUE(WriteFileBytes(frm, bytes));
        CTableDefinition holder;
        ASSERT_EQ(holder.LoadTableDefinition(myi), 0);
        EXPECT_EQ(holder.m_arrColumnNames, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        EXPECT_EQ(ColumnTypes(holder), (std::vector<int>{3, 254}));
    }
    // A field count that disagrees with the entries: the second name scan finds the same
    // names and the records after them.
    {
        QByteArray bytes = good;
        bytes[8450] = 3;
        ASSERT_TRUE(WriteFileBytes(frm, bytes));
        CTableDefinition holder;
        ASSERT_EQ(holder.LoadTableDefinition(myi), 0);
        EXPECT_EQ(holder.m_arrColumnNames, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        EXPECT_EQ(ColumnTypes(holder), (std::vector<int>{3, 254}));
        EXPECT_EQ(ColumnLengths(holder), (std::vector<int>{11, 4}));
        EXPECT_EQ(ColumnKeyFlags(holder), (std::vector<int>{2, 0}));
    }
    // The second name scan numbers empty names.
    {
        QByteArray records1 = records;
        records1[1] = 1;
        QByteArray bytes = good.left(8528) + QByteArray("\x04\0\x01\0" "\x05\0\x02" "b\0", 9) + records1;
        bytes[8450] = 3;
        ASSERT_TRUE(WriteFileBytes(frm, bytes));
        CTableDefinition holder;
        ASSERT_EQ(holder.LoadTableDefinition(myi), 0);
        EXPECT_EQ(holder.m_arrColumnNames, (QStringList{QStringLiteral("RecoveredColumn0"), QStringLiteral("b")}));
        EXPECT_EQ(ColumnTypes(holder), (std::vector<int>{3, 254}));
    }
}
