// The tolerant .frm reader and the fixed-step record parser, on classic files made from
// tables of the test server and then damaged byte by byte.
#include "platform/message_box.h"
#include "support/definition_columns.h"
#include "support/frm_builder.h"
#include "support/server_databases_fixture.h"
#include "support/test_env.h"
#include "tablefiles/definition/table_definition.h"
#include "ui/table_list_ctrl.h"

#include <QDirIterator>
#include <QFile>
#include "tablefiles/preview/preview_row_model.h"

namespace {

const QString kDb = QStringLiteral("frm_fallback");
const int kRecord = 17;

std::vector<QStringList> Lists(const CTableDefinition &definition)
{
    std::vector<QStringList> v;
    for (const CEnumValueList *n = definition.m_pEnumLists; n; n = n->m_pNext)
        v.push_back(n->m_arrValues);
    return v;
}

class FrmFallback : public CServerDatabasesTest
{
protected:
    void PrepareServer() override { CreateDatabase(kDb); }

    // The classic image of a table created on the server, and its layout.
    QByteArray Classic(const QString &table, const QStringList &columns, ClassicFrmLayout *layout)
    {
        const QString path = Path(table);
        QString error;
        EXPECT_TRUE(BuildClassicFrmFromColumns(server, kDb, table, columns, path, &error)) << error.toStdString();
        const QByteArray bytes = ReadFileBytes(path);
        EXPECT_TRUE(DescribeClassicFrm(bytes, layout));
        return bytes;
    }

    QString Path(const QString &table) const { return dir.path() + QLatin1Char('/') + table + QStringLiteral(".frm"); }

    QString Write(const QString &table, const QByteArray &bytes)
    {
        EXPECT_TRUE(WriteFileBytes(Path(table), bytes));
        return Path(table);
    }

    ScopedTempDir dir;
};

QStringList Columns(int count, const QString &type)
{
    QStringList c;
    for (int i = 0; i < count; ++i)
        c << QStringLiteral("c%1 %2").arg(i).arg(type);
    return c;
}

} // namespace

// A cleared field record (type 0, length 0) sends the whole file to the tolerant reader,
// which reads 50 fields and refuses 51.
TEST_F(FrmFallback, TypeZeroRecordHandsOverAndFieldCountsAreBounded)
{
    for (int count : {50, 51}) {
        SCOPED_TRACE(count);
        ClassicFrmLayout layout;
        QByteArray bytes = Classic(QStringLiteral("wide%1").arg(count), Columns(count, QStringLiteral("INT NOT NULL")), &layout);
        ASSERT_EQ(layout.fieldCount, count);
        bytes[layout.fieldRecords + 13] = 0; // first record: type 0, length 0
        bytes[layout.fieldRecords + 3] = 0;
        bytes[layout.fieldRecords + 4] = 0;
        const QString path = Write(QStringLiteral("wide%1").arg(count), bytes);
        CScriptedMessageBoxes boxes;
        CTableDefinition holder;
        const int loaded = holder.LoadTableDefinition(path);
        if (count == 50) {
            EXPECT_EQ(loaded, 0);
            EXPECT_EQ(holder.m_arrColumnNames.size(), 50);
            ASSERT_EQ(holder.m_columns.size(), 50u);
            // The cleared record keeps its place as a column of type 0 and no length.
            std::vector<int> types(50, 3);
            types[0] = 0;
            EXPECT_EQ(ColumnTypes(holder), types);
            EXPECT_EQ(holder.m_columns.front().nLength, 0);
            EXPECT_EQ(ColumnKeyFlags(holder), std::vector<int>(50, 1));
            EXPECT_TRUE(boxes.texts().isEmpty());
        } else {
            EXPECT_EQ(loaded, 1);
            EXPECT_TRUE(holder.m_arrColumnNames.isEmpty());
            EXPECT_TRUE(holder.m_columns.empty());
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Recovery Not Possible"));
            EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::None);
            EXPECT_EQ(boxes.boxes()[0].buttons, MsgButtons::Ok);
        }
    }
}

// A record of the old DECIMAL (type 0, as MySQL 4 and early 5.0 wrote it) is a column:
// both readers keep its code and carry its decimals as for DECIMAL, without a hand-over.
TEST_F(FrmFallback, OldDecimalRecordIsAColumn)
{
    ClassicFrmLayout layout;
    QByteArray bytes = Classic(QStringLiteral("olddec"),
                               {QStringLiteral("id INT NOT NULL"), QStringLiteral("d DECIMAL(10,2)"),
                                QStringLiteral("u DECIMAL(8,0) UNSIGNED NOT NULL")},
                               &layout);
    CTableDefinition newDecimal;
    ASSERT_EQ(newDecimal.LoadTableDefinition(Write(QStringLiteral("olddec"), bytes)), 0);
    for (int j : {1, 2})
        bytes[layout.fieldRecords + j * kRecord + 13] = 0;
    const QString path = Write(QStringLiteral("olddec"), bytes);
    CScriptedMessageBoxes boxes;
    CTableDefinition holder;
    ASSERT_EQ(holder.LoadTableDefinition(path), 0);
    EXPECT_EQ(ColumnTypes(holder), (std::vector<int>{3, 0, 0}));
    EXPECT_EQ(ColumnLengths(holder), ColumnLengths(newDecimal));
    EXPECT_EQ(ColumnLengths(holder), (std::vector<int>{11, 212, 10}));
    EXPECT_EQ(ColumnKeyFlags(holder), (std::vector<int>{1, 0, 1}));
    EXPECT_TRUE(holder.m_columns.back().bUnsigned);
    CTableDefinition tolerant;
    ASSERT_NE(tolerant.ReadFrmFallback(path), 0);
    EXPECT_EQ(ColumnTypes(tolerant), (std::vector<int>{3, 0, 0}));
    EXPECT_EQ(ColumnLengths(tolerant), ColumnLengths(holder));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(FrmFallback, FieldCountZeroOrBelowTheNamesIsRefused)
{
    ClassicFrmLayout layout;
    QByteArray bytes = Classic(QStringLiteral("counts"), Columns(3, QStringLiteral("INT")), &layout);
    for (int count : {0, 2, 256}) {
        SCOPED_TRACE(count);
        QByteArray damaged = bytes;
        damaged[8450] = char(count & 0xFF);
        damaged[8451] = char(count >> 8);
        const QString path = Write(QStringLiteral("counts"), damaged);
        CScriptedMessageBoxes boxes;
        CTableDefinition holder;
        holder.m_arrColumnNames = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        EXPECT_EQ(holder.ReadFrmFallback(path), 0);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Recovery Not Possible")});
        if (count == 2) {
            EXPECT_TRUE(holder.m_arrColumnNames.isEmpty());
        }
    }
    // A count of 256 has low byte 0: the main reader takes the names it found.
    QByteArray count256 = bytes;
    count256[8450] = 0;
    count256[8451] = 1;
    CTableDefinition holder;
    EXPECT_EQ(holder.LoadTableDefinition(Write(QStringLiteral("counts"), count256)), 0);
    EXPECT_EQ(holder.m_arrColumnNames.size(), 3);
}

// Layout B: names from the names text, records counted back from its first 0xFF.
TEST_F(FrmFallback, LayoutBNamesAndRecords)
{
    ClassicFrmLayout layout;
    QByteArray bytes = Classic(QStringLiteral("layoutb"),
                               {QStringLiteral("`first name` CHAR(150) NOT NULL"), QStringLiteral("b DATE"),
                                QStringLiteral("c INT NOT NULL"), QStringLiteral("d DECIMAL(10,2)"),
                                QStringLiteral("PRIMARY KEY (c)")},
                               &layout);
    ASSERT_EQ(uint8_t(bytes[8528]), 4); // the usual first row: layout B
    // An old DATE (10) is stored as 14.
    bytes[layout.fieldRecords + kRecord + 13] = 10;
    const QString path = Write(QStringLiteral("layoutb"), bytes);
    CScriptedMessageBoxes boxes;
    CTableDefinition holder;
    ASSERT_NE(holder.ReadFrmFallback(path), 0);
    EXPECT_EQ(holder.m_arrColumnNames,
              (QStringList{QStringLiteral("first name"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_EQ(ColumnTypes(holder), (std::vector<int>{254, 14, 3, 246}));
    EXPECT_EQ(ColumnLengths(holder), (std::vector<int>{150, 10, 11, 212}));
    // Nullability and the key come from the records as in the main reader.
    EXPECT_EQ(ColumnKeyFlags(holder), (std::vector<int>{1, 0, 2, 0}));
    EXPECT_EQ(holder.m_nNullableCount, 2);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(FrmFallback, LayoutBEmptyNamesAreNumbered)
{
    ClassicFrmLayout layout;
    QByteArray bytes = Classic(QStringLiteral("unnamed"), {QStringLiteral("a INT"), QStringLiteral("bb INT"), QStringLiteral("c INT")},
                               &layout);
    ASSERT_EQ(bytes.mid(layout.namesText, 9), QByteArray("\xFF" "a\xFF" "bb\xFF" "c\xFF\0", 9));
    QByteArray damaged = bytes.left(layout.namesText) + QByteArray("\xFF\xFF\xFF" "c\xFF\0", 6);
    CTableDefinition holder;
    ASSERT_NE(holder.ReadFrmFallback(Write(QStringLiteral("unnamed"), damaged)), 0);
    EXPECT_EQ(holder.m_arrColumnNames,
              (QStringList{QStringLiteral("RecoveredColumn0"), QStringLiteral("RecoveredColumn1"), QStringLiteral("c")}));
    EXPECT_EQ(ColumnTypes(holder), (std::vector<int>{3, 3, 3}));
}

// Layout A: bytes 0 and 3 at 8528: length byte, name and zero, two more bytes; the
// records follow the last name.
TEST_F(FrmFallback, LayoutANamesAndRecords)
{
    ClassicFrmLayout layout;
    QByteArray bytes = Classic(QStringLiteral("layouta"),
                               {QStringLiteral("id INT NOT NULL"), QStringLiteral("name VARCHAR(20)"),
                                QStringLiteral("e ENUM('x','y')"), QStringLiteral("PRIMARY KEY (id)")},
                               &layout);
    const QByteArray records = bytes.mid(layout.fieldRecords, 3 * kRecord);
    const QByteArray tail = bytes.mid(layout.namesText);
    QByteArray a = bytes.left(8528);
    a += QByteArray("\0\x03" "id\0" "\x05\0" "\x05" "name\0" "\x06\0" "\x02" "e\0", 18);
    a += records + tail;
    CTableDefinition holder;
    CScriptedMessageBoxes boxes;
    ASSERT_NE(holder.ReadFrmFallback(Write(QStringLiteral("layouta"), a)), 0);
    EXPECT_EQ(holder.m_arrColumnNames, (QStringList{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("e")}));
    EXPECT_EQ(ColumnTypes(holder), (std::vector<int>{3, 15, 247}));
    EXPECT_EQ(ColumnLengths(holder), (std::vector<int>{11, 20, 1}));
    EXPECT_EQ(ColumnKeyFlags(holder), (std::vector<int>{2, 0, 0}));
    EXPECT_EQ(Lists(holder), (std::vector<QStringList>{{QStringLiteral("x"), QStringLiteral("y")}}));
    EXPECT_TRUE(boxes.texts().isEmpty());

    // Records of another character set cannot be found: no message, no definition.
    QByteArray utf8 = a;
    for (int i = 0; i < 3; ++i)
        utf8[8546 + i * kRecord + 14] = 33;
    CTableDefinition other;
    EXPECT_EQ(other.ReadFrmFallback(Write(QStringLiteral("layouta"), utf8)), 0);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// A one-column table with an ENUM: its names text is only 4 bytes long, and the value
// lists are read from the bytes right after the record, so the first list is not lost.
TEST_F(FrmFallback, OneEnumColumnKeepsItsList)
{
    ClassicFrmLayout layout;
    QByteArray bytes = Classic(QStringLiteral("oneenum"), {QStringLiteral("e ENUM('p','q','r')")}, &layout);
    ASSERT_EQ(bytes.mid(layout.namesText, 4), QByteArray("\xFF" "e\xFF\0", 4));
    QByteArray a = bytes.left(8528) + QByteArray("\0\x02" "e\0", 4) + bytes.mid(layout.fieldRecords);
    CTableDefinition holder;
    ASSERT_NE(holder.ReadFrmFallback(Write(QStringLiteral("oneenum"), a)), 0);
    EXPECT_EQ(holder.m_arrColumnNames, QStringList{QStringLiteral("e")});
    EXPECT_EQ(ColumnTypes(holder), std::vector<int>{247});
    EXPECT_EQ(Lists(holder), (std::vector<QStringList>{{QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("r")}}));
    EXPECT_EQ(holder.m_nEnumValueCount, 4);
}

// The fixed-step parser on bytes.
TEST(FrmFieldRecords, FixedStepsFromTheFirstLatin1Record)
{
    auto record = [](int type, int length, int packLow, int packHigh, int charset) {
        QByteArray r(kRecord, '\0');
        r[0] = 4;
        r[1] = 2;
        r[3] = char(length & 0xFF);
        r[4] = char(length >> 8);
        r[8] = char(packLow);
        r[9] = char(packHigh);
        r[13] = char(type);
        r[14] = char(charset);
        return r;
    };
    CTableDefinition holder;
    auto parse = [&](const QByteArray &area, int names, const std::vector<int> &keys) {
        return holder.ParseFieldRecords(reinterpret_cast<const unsigned char *>(area.constData()), names,
                                        int(area.size()), keys);
    };
    // Key field 2: a NOT NULL second column is a key column, a NOT NULL first one is not.
    const QByteArray two = record(3, 11, 0x1B, 0x40, 8) + record(3, 10, 0x1A, 0x40, 8);
    EXPECT_EQ(parse(two, 2, {2}), 2 * kRecord);
    EXPECT_EQ(ColumnKeyFlags(holder), (std::vector<int>{1, 2}));
    EXPECT_EQ(holder.m_columns.back().bUnsigned, true);
    EXPECT_EQ(holder.m_columns.front().bUnsigned, false);
    // One or two bytes before the first record are passed over.
    EXPECT_EQ(parse(QByteArray(2, '\x11') + two, 2, {}), 2 + 2 * kRecord);
    EXPECT_EQ(ColumnLengths(holder), (std::vector<int>{11, 10}));
    // utf8 records: no start found.
    EXPECT_EQ(parse(record(3, 11, 0x1B, 0x40, 33) + record(3, 11, 0x1B, 0x40, 33), 2, {}), 1);
    // BIT, GEOMETRY, MySQL 5.6 temporals, JSON and codes no reader knows keep their code
    // and length (a decoder can then keep the row in step); the old DATE code becomes
    // the new one.
    struct Case { int type; int length; int storedType; int storedLength; };
    const std::vector<Case> cases = {
        {16, 11, 16, 11}, {16, 1, 16, 1}, {6, 8, 6, 8}, {255, 12, 255, 12}, {253, 30, 253, 30},
        {17, 23, 17, 23}, {18, 26, 18, 26}, {19, 10, 19, 10}, {245, 0xFFFF, 245, 0xFFFF},
        {200, 7, 200, 7},
        {10, 10, 14, 10}, {254, 150, 254, 150}, {254, 600, 254, 600}, {15, 300, 15, 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_EQ(parse(record(c.type, c.length, 0, 0x80, 8), 1, {}), kRecord);
        EXPECT_EQ(ColumnTypes(holder), std::vector<int>{c.storedType});
        EXPECT_EQ(ColumnLengths(holder), std::vector<int>{c.storedLength});
        EXPECT_EQ(holder.m_nNullableCount, 1);
    }
    // NEWDECIMAL: 100 x decimals + length, plus 1 without decimals, plus 1 for an
    // UNSIGNED column (no sign place); the pack flag's NOT NULL and no-default bits are
    // not decimals.
    struct Decimal { int length; int packLow; int packHigh; int stored; };
    const std::vector<Decimal> decimals = {
        {12, 3, 0x82, 212}, {11, 3, 0x40, 12}, {11, 3, 0x00, 12}, {11, 3, 0x5E, 3011},
        {11, 3, 0x80, 12},  {12, 2, 0x40, 14}, {11, 2, 0x82, 212},
    };
    for (const Decimal &d : decimals) {
        SCOPED_TRACE(d.stored);
        ASSERT_EQ(parse(record(246, d.length, d.packLow, d.packHigh, 8), 1, {}), kRecord);
        EXPECT_EQ(ColumnLengths(holder), std::vector<int>{d.stored});
        // The old DECIMAL (ASCII digits) carries its decimals the same way. (Its type byte
        // 0 cannot start the records: the search takes only non-zero type bytes.)
        ASSERT_EQ(parse(record(3, 11, 0x1B, 0x40, 8) + record(0, d.length, d.packLow, d.packHigh, 8), 2, {}),
                  2 * kRecord);
        EXPECT_EQ(ColumnTypes(holder), (std::vector<int>{3, 0}));
        EXPECT_EQ(ColumnLengths(holder), (std::vector<int>{11, d.stored}));
    }
    // Records cut off by the end of the bytes: only whole type bytes are read.
    EXPECT_EQ(parse(two.left(kRecord + 5), 2, {}), kRecord);
    EXPECT_EQ(holder.m_columns.size(), 1u);
}

// Damaged copies of the real classic files: flipped bytes in the counts, names, records
// and value lists, and cut-off files. Every load ends with a definition or with none (no
// names and no columns), never a crash or a hang.
TEST(FrmDamage, DamagedRealFilesLoadOrFailCleanly)
{
    REQUIRE_FIXTURES();
    ScopedTempDir dir;
    CScriptedMessageBoxes boxes;
    QStringList sources;
    QDirIterator it(FixturesDir(), {QStringLiteral("*.frm")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!ReadFileBytes(path).startsWith("TYPE=VIEW"))
            sources << path;
    }
    ASSERT_FALSE(sources.isEmpty());
    sources.sort();
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    const QString target = dir.path() + QStringLiteral("/t.frm");
    int loaded = 0, failed = 0;
    CTableListCtrl list; // one holder, loaded again and again, as the main pane's is
    CTableDefinition &holder = list.m_definition;
    for (int round = 0; round < 1500; ++round) {
        const QByteArray real = ReadFileBytes(sources[round % sources.size()]);
        QByteArray bytes = real;
        const int kind = round % 4;
        if (kind == 3) {
            bytes.truncate(int(next() % uint32_t(real.size())));
        } else {
            const int flips = 1 + int(next() % 8);
            for (int f = 0; f < flips; ++f) {
                // Mostly around the counts, names and records; sometimes anywhere.
                const int at = kind == 0 ? int(next() % uint32_t(real.size()))
                                         : 8440 + int(next() % uint32_t(std::max<qsizetype>(1, real.size() - 8440)));
                if (at < bytes.size())
                    bytes[at] = char(kind == 2 ? (next() % 2 ? 0 : 0xFF) : next() & 0xFF);
            }
        }
        ASSERT_TRUE(WriteFileBytes(target, bytes));
        const int result = holder.LoadTableDefinition(target);
        if (result == 0) {
            ++loaded;
            EXPECT_EQ(list.previewModel()->columnNames(), holder.RecreatedColumnNames());
            int nullable = 0;
            for (const COLUMNINFO &c : holder.m_columns)
                nullable += c.nKeyFlag == 0;
            EXPECT_EQ(nullable, holder.m_nNullableCount);
        } else {
            ++failed;
            EXPECT_TRUE(holder.m_arrColumnNames.isEmpty());
            EXPECT_TRUE(holder.m_columns.empty());
            EXPECT_EQ(holder.m_nNullableCount, 0);
        }
    }
    EXPECT_GT(loaded, 0);
    EXPECT_GT(failed, 0);
}
