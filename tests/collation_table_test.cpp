// The collation numbers a .frm file stores, named without a server: the program's list
// against the test server's own.
#include "support/file_bytes.h"
#include "support/qstring_printer.h"
#include "support/save_runner.h"
#include "support/saved_scripts_load.h"
#include "support/server_databases_fixture.h"
#include "support/source_tables.h"
#include "support/test_env.h"
#include "tablefiles/definition/collation_table.h"
#include "tablefiles/definition/table_definition.h"

#include <gtest/gtest.h>

TEST(CollationTable, LooksUpByNumber)
{
    ASSERT_NE(FindCollation(8), nullptr);
    EXPECT_STREQ(FindCollation(8)->charset, "latin1");
    EXPECT_EQ(FindCollation(33)->maxBytes, 3);
    EXPECT_STREQ(FindCollation(35)->charset, "ucs2");
    EXPECT_STREQ(FindCollation(63)->collation, "binary");
    EXPECT_STREQ(FindCollation(224)->collation, "utf8mb4_unicode_ci");
    EXPECT_FALSE(FindCollation(224)->isDefault);
    EXPECT_EQ(FindCollation(0), nullptr);
    EXPECT_EQ(FindCollation(-1), nullptr);
    EXPECT_EQ(FindCollation(65535), nullptr);
}

namespace {

// MySQL 8's numbers for collations MariaDB does not have.
bool IsMySql8Number(int number)
{
    return number == 76 || (number >= 248 && number <= 250) || (number >= 255 && number <= 323);
}

} // namespace

// Every collation of the server by its number, the UCA 14.0.0 family (2048 on) with the
// full names a .frm's column is recreated with.
TEST(CollationTable, MatchesTheServersCollations)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    const QStringList rows = server.Query(
        "SELECT c.ID, c.CHARACTER_SET_NAME, c.FULL_COLLATION_NAME, s.MAXLEN, c.IS_DEFAULT "
        "FROM information_schema.COLLATION_CHARACTER_SET_APPLICABILITY c "
        "JOIN information_schema.CHARACTER_SETS s USING (CHARACTER_SET_NAME) WHERE c.ID IS NOT NULL ORDER BY c.ID");
    ASSERT_GT(rows.size(), 1000);
    // MariaDB 11.4.5 on names MySQL 8's utf8mb4 numbers too, as other names of its own.
    QStringList theirs;
    for (const QString &row : rows) {
        if (!IsMySql8Number(row.section('\t', 0, 0).toInt()))
            theirs << row;
    }
    QStringList ours;
    int count = 0;
    const CCollationInfo *table = CollationTable(&count);
    for (int i = 0; i < count; ++i) {
        if (IsMySql8Number(table[i].number))
            continue;
        ours << QStringLiteral("%1\t%2\t%3\t%4\t%5")
                    .arg(table[i].number)
                    .arg(QLatin1String(table[i].charset), QLatin1String(table[i].collation))
                    .arg(table[i].maxBytes)
                    .arg(table[i].isDefault ? QStringLiteral("Yes") : QString());
    }
    EXPECT_EQ(ours, theirs);
}

// MySQL 8's numbers, which a MariaDB server cannot make: a few of each kind, and numbers
// no server gave.
TEST(CollationTable, NamesMySql8NumbersAndNoOthers)
{
    struct Case
    {
        int number;
        const char *charset; // null: unknown
        const char *collation;
        int maxBytes;
    } const cases[] = {
        {76, "utf8mb3", "utf8mb3_tolower_ci", 3},
        {248, "gb18030", "gb18030_chinese_ci", 4},
        {250, "gb18030", "gb18030_unicode_520_ci", 4},
        {255, "utf8mb4", "utf8mb4_0900_ai_ci", 4},
        {270, "utf8mb4", "utf8mb4_es_trad_0900_ai_ci", 4},
        {278, "utf8mb4", "utf8mb4_0900_as_cs", 4},
        {293, "utf8mb4", "utf8mb4_es_trad_0900_as_cs", 4},
        {300, "utf8mb4", "utf8mb4_vi_0900_as_cs", 4},
        {304, "utf8mb4", "utf8mb4_ja_0900_as_cs_ks", 4},
        {305, "utf8mb4", "utf8mb4_0900_as_ci", 4},
        {309, "utf8mb4", "utf8mb4_0900_bin", 4},
        {323, "utf8mb4", "utf8mb4_mn_cyrl_0900_as_cs", 4},
        {2048, "utf8mb3", "utf8mb3_uca1400_ai_ci", 3},
        {2307, "utf8mb4", "utf8mb4_uca1400_as_cs", 4},
        {3271, "utf32", "utf32_uca1400_croatian_nopad_as_cs", 4},
        {17, nullptr, nullptr, 0},
        {272, nullptr, nullptr, 0},
        {324, nullptr, nullptr, 0},
        {2216, nullptr, nullptr, 0}, // a place of the UCA 14.0.0 family no collation uses
        {3328, nullptr, nullptr, 0},
    };
    for (const Case &c : cases) {
        const CCollationInfo *info = FindCollation(c.number);
        EXPECT_EQ(IsUnknownCollation(c.number), c.charset == nullptr) << c.number;
        if (!c.charset) {
            EXPECT_EQ(info, nullptr) << c.number;
            continue;
        }
        ASSERT_NE(info, nullptr) << c.number;
        EXPECT_STREQ(info->charset, c.charset) << c.number;
        EXPECT_STREQ(info->collation, c.collation) << c.number;
        EXPECT_EQ(info->maxBytes, c.maxBytes) << c.number;
        EXPECT_FALSE(info->isDefault && c.number >= 255) << c.number;
    }
    EXPECT_FALSE(IsUnknownCollation(0)); // the file did not say
}

namespace {

class HighCollationNumbers : public CServerDatabasesTest
{
protected:
    HighCollationNumbers() : CServerDatabasesTest({"hc_src", "hc_dst"}) {}
};

// Each table's default collation and each column's, as the server names them.
QStringList Collations(const TestServer &server, const QString &db)
{
    QStringList out = server.Query("SELECT table_name, table_collation FROM information_schema.tables WHERE "
                                   "table_schema='" + db + "' ORDER BY table_name");
    out << server.Query("SELECT table_name, column_name, collation_name, character_maximum_length FROM "
                        "information_schema.columns WHERE table_schema='" + db + "' ORDER BY table_name, ordinal_position");
    return out;
}

} // namespace

// Collations numbered above 255 keep their high byte apart from the low one (the table's at
// header byte 41, a column's in its field record): the server's own files read as the server
// reads them, and a script save recreates the same collations.
TEST_F(HighCollationNumbers, ServerWrittenFilesReadAndRecreateTheirCollations)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(RecreateDatabase(server, "hc_src"));
    QString error;
    ASSERT_TRUE(server.Exec("CREATE TABLE hi (id INT, a VARCHAR(5) COLLATE utf8mb3_croatian_ci, b CHAR(3), "
                            "c TEXT COLLATE ucs2_thai_520_w2) ENGINE=MyISAM DEFAULT CHARSET utf8mb4 "
                            "COLLATE utf8mb4_croatian_ci;"
                            "INSERT INTO hi VALUES (1, 'a', 'b', 'c');"
                            "CREATE TABLE lo (id INT, a VARCHAR(5) COLLATE utf8mb4_myanmar_ci) ENGINE=MyISAM "
                            "DEFAULT CHARSET latin1 COLLATE latin1_german2_ci;"
                            "INSERT INTO lo VALUES (1, 'x');"
                            "FLUSH TABLES;",
                            "hc_src", &error))
        << error.toStdString();
    const QString folder = server.dataDir + "/hc_src";
    const auto idOf = [&](const QString &collation) {
        return server.Query("SELECT id FROM information_schema.collations WHERE collation_name='" + collation + "'").value(0).toInt();
    };
    struct Expect
    {
        const char *table;
        const char *tableCollation;
        std::vector<const char *> columns; // "" for a column without a collation
    } const expected[] = {
        {"hi", "utf8mb4_croatian_ci", {"", "utf8mb3_croatian_ci", "utf8mb4_croatian_ci", "ucs2_thai_520_w2"}},
        {"lo", "latin1_german2_ci", {"", "utf8mb4_myanmar_ci"}},
    };
    for (const Expect &e : expected) {
        CTableDefinition definition;
        ASSERT_EQ(definition.LoadTableDefinition(folder + "/" + e.table + ".MYI"), 0);
        EXPECT_EQ(definition.m_nTableCollation, idOf(e.tableCollation)) << e.table;
        ASSERT_EQ(definition.m_columns.size(), e.columns.size());
        auto column = definition.m_columns.begin();
        for (const char *collation : e.columns) {
            if (*collation) {
                EXPECT_EQ(column->nCharset, idOf(collation)) << e.table << " " << collation;
            }
            ++column;
        }
    }
    // A header byte 41 that makes no collation with byte 38 (servers before 5.0 kept other
    // things there) leaves the low byte alone.
    ScopedTempDir copy;
    QByteArray frm = ReadFileBytes(folder + "/lo.frm");
    ASSERT_GT(frm.size(), 64);
    frm[41] = char(0x7F);
    ASSERT_TRUE(WriteFileBytes(copy.path() + "/lo.frm", frm));
    EXPECT_EQ(ReadFrmTableCollation(copy.path() + "/lo.frm"), idOf("latin1_german2_ci"));

    ScopedTempDir out;
    {
        CSaveRun run(1, out.path());
        CTableDefinition definition;
        for (const char *table : {"hi", "lo"}) {
            ASSERT_EQ(definition.LoadTableDefinition(folder + "/" + table + ".MYI"), 0);
            EXPECT_EQ(run.SaveTable(folder + "/" + table + ".MYI", definition), QStringList{"Table Script Saved"});
        }
    }
    ASSERT_NO_FATAL_FAILURE(LoadSavedScripts(server, out.path(), "hc_dst", {"hi", "lo"}));
    EXPECT_EQ(Collations(server, "hc_dst"), Collations(server, "hc_src"));
    EXPECT_EQ(SortedRows(server, "hc_dst", "hi"), SortedRows(server, "hc_src", "hi"));
}
