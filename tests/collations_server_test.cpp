// Text columns of the collations current servers have besides the classic ones: MariaDB's
// UCA 14.0.0 family (numbered from 2048) in each of its character sets, NO PAD collations,
// and a table whose default is one of them. Each table has a UNIQUE key whose rows only the
// right collation takes (rows that differ in case, accent or trailing space), written by the
// test server, saved both ways: the recreated table must be the original (SHOW CREATE TABLE,
// CHECKSUM TABLE, rows), and the preview must show what the server reads. A collation number
// no server gave keeps the column's bytes in a binary column and is logged.
#include "support/both_ways_save.h"
#include "support/file_bytes.h"
#include "support/frm_builder.h"
#include "support/model_pane.h"
#include "support/qstring_printer.h"
#include "support/save_runner.h"
#include "support/saved_scripts_load.h"
#include "support/exact_recreation.h"
#include "support/server_databases_fixture.h"
#include "support/server_reading.h"
#include "support/source_tables.h"
#include "support/test_env.h"
#include "saving/create_table_script.h"
#include "saving/recreated_table.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/preview/record_retrieval.h"
#include "tablefiles/run_state.h"
#include "ui/table_list_ctrl.h"

#include <QRegularExpression>

namespace {

const char *const kSrc = "colls_src";
const char *const kScript = "colls_script";
const char *const kServer = "colls_server";
const char *const kUnknown = "colls_unknown";
const char *const kUnknownServer = "colls_unknown_server";

struct CCollationCase
{
    const char *table;
    const char *column; // the definition of column b (and of further keys)
    const char *rows;   // VALUES of (id, b)
    const char *options;
};

const CCollationCase kCases[] = {
    // Case apart: 'a' and 'A' are two keys only under a case-sensitive collation.
    {"r1", "b varchar(20) CHARACTER SET utf8mb3 COLLATE utf8mb3_uca1400_as_cs NOT NULL", "(1,'a'),(2,'A')", ""},
    // A prefix key counts characters of the collation's width.
    {"u4", "b varchar(30) CHARACTER SET utf8mb4 COLLATE utf8mb4_uca1400_ai_ci, KEY bp (b(5))",
     "(1,'\xF0\x9F\x98\x80 emoji'),(2,'\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\x8B\xE3\x81\xAA'),"
     "(3,'\xE1\xBC\x88\xCF\x81\xCF\x87\xCE\xB9\xCE\xBC\xCE\xAE\xCE\xB4\xCE\xB7\xCF\x82'),(4,NULL),(5,NULL)",
     ""},
    // NO PAD: a trailing space makes another key.
    {"u4np", "b varchar(12) CHARACTER SET utf8mb4 COLLATE utf8mb4_uca1400_swedish_nopad_as_cs NOT NULL",
     "(1,'\xC3\xA5'),(2,'\xC3\xA5 '),(3,'\xC3\x85')", ""},
    // Accent apart, case alike; a CHAR's padding.
    {"u4c", "b char(6) CHARACTER SET utf8mb4 COLLATE utf8mb4_uca1400_vietnamese_as_ci",
     "(1,'Vi\xE1\xBB\x87t'),(2,'viet')", ""},
    {"uc2", "b varchar(10) CHARACTER SET ucs2 COLLATE ucs2_uca1400_as_cs NOT NULL, KEY bp (b(3))",
     "(1,'a'),(2,'A'),(3,'\xC5\xBB\xC3\xB3\xC5\x82w')", ""},
    {"u16", "b char(8) CHARACTER SET utf16 COLLATE utf16_uca1400_nopad_ai_cs", "(1,'x'),(2,'X'),(3,'\xF0\x9F\x98\x80')",
     ""},
    {"u32", "b varchar(8) CHARACTER SET utf32 COLLATE utf32_uca1400_croatian_as_cs",
     "(1,'\xC4\x8D'),(2,'\xC4\x8C'),(3,'c')", ""},
    // The table's default collation is one of the family (header byte 41 holds its high byte).
    {"tdef", "b varchar(10)", "(1,'e'),(2,'\xC3\xA9')", "DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_as_cs"},
    {"l1np", "b varchar(10) CHARACTER SET latin1 COLLATE latin1_nopad_bin NOT NULL", "(1,'a'),(2,'a ')", ""},
    {"u4nb", "b varchar(10) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin", "(1,'\xC3\xBC'),(2,'\xC3\xBC ')", ""},
    {"u5np", "b varchar(10) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_520_nopad_ci", "(1,'x'),(2,'x ')", ""},
    {"u3np", "b char(10) CHARACTER SET utf8mb3 COLLATE utf8mb3_uca1400_nopad_as_ci NOT NULL",
     "(1,'\xC3\xA9t\xC3\xA9'),(2,'ete')", ""},
};

QString CreateStatement(const CCollationCase &c)
{
    return QString::fromUtf8("CREATE TABLE `%1` (id int PRIMARY KEY, %2, UNIQUE KEY ub (b)) ENGINE=MyISAM %3;"
                             "INSERT INTO `%1` VALUES %4;")
        .arg(QLatin1String(c.table), QString::fromUtf8(c.column), QLatin1String(c.options), QString::fromUtf8(c.rows));
}

// Column b as the server reads it, in UTF-8, by id; NULL as "<NULL>".
QStringList ServerTextsOfB(const TestServer &server, const QString &db, const QString &table)
{
    const QByteArray raw = server.QueryRaw(
        "SELECT IFNULL(HEX(CONVERT(b USING utf8mb4)),'<NULL>') FROM `" + table + "` ORDER BY id", db);
    QStringList texts;
    for (const QByteArray &line : raw.split('\n')) {
        if (!line.isEmpty())
            texts << (line == "<NULL>" ? QStringLiteral("<NULL>") : QString::fromUtf8(QByteArray::fromHex(line)));
    }
    return texts;
}

// Column b as the preview shows it, by id (the rows are written in id order).
QStringList PreviewTextsOfB(const QString &index)
{
    CTableListCtrl list;
    EXPECT_EQ(list.m_definition.LoadTableDefinition(index), 0);
    CModelPane pane(list.m_definition);
    g_bRetrieving = 1;
    RetrieveTableRecords(pane, index);
    g_bRetrieving = 0;
    pane.Finish();
    QStringList texts;
    for (int r = 0; r < pane.model.rowCount(); ++r)
        texts << pane.model.CellText(r, 1);
    return texts;
}

class Collations : public CServerDatabasesTest
{
protected:
    Collations() : CServerDatabasesTest({kSrc, kScript, kServer, kUnknown, kUnknownServer}) {}
};

} // namespace

TEST_F(Collations, RecreatedTablesAreTheOriginalsInBothModes)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(RecreateDatabase(server, kSrc));
    QStringList tables;
    QString error;
    for (const CCollationCase &c : kCases) {
        ASSERT_TRUE(server.Exec("SET NAMES utf8mb4; " + CreateStatement(c), kSrc, &error)) << c.table << error.toStdString();
        tables << QLatin1String(c.table);
    }
    ASSERT_TRUE(FlushSourceTables(server, kSrc));
    const QString folder = server.dataDir + "/" + kSrc;

    for (const QString &table : tables) {
        SCOPED_TRACE(table.toStdString());
        const QStringList want = ServerTextsOfB(server, kSrc, table);
        const QStringList shown = PreviewTextsOfB(folder + "/" + table + ".MYI");
        ASSERT_EQ(shown.size(), want.size());
        for (int r = 0; r < want.size(); ++r) {
            if (want[r] == "<NULL>")
                EXPECT_TRUE(shown[r] == "null" || shown[r] == "NULL" || shown[r].isEmpty()) << shown[r].toStdString();
            else
                EXPECT_EQ(shown[r], want[r]) << "row " << r;
        }
    }

    ScopedTempDir out;
    ASSERT_NO_FATAL_FAILURE(SaveTablesBothWays(server, folder, folder, tables, out.path(), kScript, kServer));
    for (const QString &table : tables) {
        SCOPED_TRACE(table.toStdString());
        const QString original = ShowCreateTable(server, kSrc, table);
        ASSERT_TRUE(original.contains("UNIQUE KEY `ub`")) << original.toStdString();
        for (const char *db : {kScript, kServer}) {
            SCOPED_TRACE(db);
            EXPECT_EQ(ShowCreateTable(server, db, table), original);
            EXPECT_EQ(TableChecksum(server, db, table), TableChecksum(server, kSrc, table));
            EXPECT_EQ(ServerTextsOfB(server, db, table), ServerTextsOfB(server, kSrc, table));
        }
    }
}

// A collation number no server gave: the column's bytes come back whole in a binary column
// of their byte length, and the log names the column and the number. A MySQL 8 number,
// which MariaDB cannot write, is named as MySQL names it.
TEST_F(Collations, NumbersNoServerGaveKeepTheBytesAndAreLogged)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(RecreateDatabase(server, kSrc));
    QString error;
    ASSERT_TRUE(server.Exec("SET NAMES utf8mb4; " + CreateStatement(kCases[0]) +
                                "INSERT INTO r1 VALUES (3,'\xC3\xA9t\xC3\xA9 '); FLUSH TABLES;",
                            kSrc, &error))
        << error.toStdString();
    const QString folder = server.dataDir + "/" + kSrc;
    QByteArray frm;
    ASSERT_TRUE(ConvertFrmToClassic(ReadFileBytes(folder + "/r1.frm"), &frm, &error)) << error.toStdString();
    ClassicFrmLayout layout;
    ASSERT_TRUE(DescribeClassicFrm(frm, &layout));
    ASSERT_EQ(layout.fieldCount, 2);
    const int record = layout.fieldRecords + 17; // column b's field record
    const auto withCollation = [&](int number) {
        QByteArray patched = frm;
        patched[record + 11] = char(number >> 8);
        patched[record + 14] = char(number & 0xFF);
        return patched;
    };
    ASSERT_EQ(uint8_t(frm[record + 11]) << 8 | uint8_t(frm[record + 14]), 2051); // utf8mb3_uca1400_as_cs

    ScopedTempDir copy;
    for (const char *ext : {".MYI", ".MYD"})
        ASSERT_TRUE(CopyFileReplacing(folder + "/r1" + ext, copy.path() + "/r1" + ext));

    // MySQL 8's utf8mb4_0900_ai_ci: four bytes a character.
    ASSERT_TRUE(WriteFileBytes(copy.path() + "/r1.frm", withCollation(255)));
    CTableDefinition definition;
    ASSERT_EQ(definition.LoadTableDefinition(copy.path() + "/r1.MYI"), 0);
    const QString columnLines = BuildColumnLines(DescribeRecreatedTable(definition), false);
    EXPECT_TRUE(columnLines.contains("`b` varchar(15) CHARACTER SET utf8mb4 COLLATE utf8mb4_0900_ai_ci  not null"))
        << columnLines.toStdString();

    // A place of the UCA 14.0.0 family that no collation uses.
    ASSERT_TRUE(WriteFileBytes(copy.path() + "/r1.frm", withCollation(2216)));
    ASSERT_EQ(definition.LoadTableDefinition(copy.path() + "/r1.MYI"), 0);
    ScopedTempDir out;
    BothWaysOutcome outcome;
    ASSERT_NO_FATAL_FAILURE(
        SaveTablesBothWays(server, copy.path(), copy.path(), {"r1"}, out.path(), kUnknown, kUnknownServer, &outcome));
    // The index's key on b keeps the true collation's low byte: the definition check names the
    // disagreement too, and a table whose definition is not the original's is not "Saved".
    const QString logged = "r1 : column b (column 2): the .frm gives collation 2216, the index's key on it "
                           "collation 3 (its low byte)\r\n"
                           "r1 : column b has the unknown collation number 2216; its stored bytes are saved in a "
                           "binary column of their length\r\n";
    EXPECT_EQ(outcome.script, QStringList{"Table Partly Saved, Rows Lost"});
    EXPECT_EQ(outcome.server, QStringList{"Table Partly Saved, Rows Lost"});
    EXPECT_EQ(outcome.scriptLog, logged);
    EXPECT_EQ(outcome.serverLog, logged);
    for (const char *db : {kUnknown, kUnknownServer}) {
        SCOPED_TRACE(db);
        EXPECT_EQ(server.Query("SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='" +
                               QString(db) + "' AND COLUMN_NAME='b'"),
                  QStringList{"varbinary(60)"});
        EXPECT_EQ(server.Query("SELECT id, HEX(b) FROM r1 ORDER BY id", db),
                  server.Query("SELECT id, HEX(b) FROM r1 ORDER BY id", kSrc));
    }
}
