// The table structure writers: column names, types, attributes and the line rule; the
// "_Create.csql" bytes; and the real server taking both the script and the statement.
#include "saving/column_type_sql.h"
#include "saving/create_table_script.h"
#include "saving/error_log.h"
#include "saving/save_settings.h"
#include "saving/sql_quoting.h"
#include "saving/table_options_sql.h"
#include "support/definition_maker.h"
#include "support/file_bytes.h"
#include "support/qstring_printer.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

// Every column name goes as stored, quoted, in the byte form of statements (UTF-8).
TEST(ColumnNames, NamesGoAsStoredAndQuoted)
{
    EXPECT_EQ(ColumnNameSql("condition"), "`condition`");
    EXPECT_EQ(ColumnNameSql("line1"), "`line1`");
    EXPECT_EQ(ColumnNameSql("first name"), "`first name`");
    EXPECT_EQ(ColumnNameSql("a`b"), "`a``b`");
    EXPECT_EQ(ColumnNameSql(QString::fromUtf8("pr\xC3\xA9nom")), QString::fromLatin1("`pr\xC3\xA9nom`"));
}

TEST(ColumnSql, QuotingRule)
{
    EXPECT_EQ(QuoteSqlIdentifier("t`1"), "`t``1`");
    EXPECT_EQ(EscapeSqlString("it's a\\b"), "it\\'s a\\\\b");
    EXPECT_EQ(SafeFileNamePart("../x/y\\z"), ".._x_y_z");
}

TEST(ColumnSql, TypeNamesAndLengths)
{
    struct Case {
        int type;
        int length;
        bool isUnsigned;
        const char *text;
    } cases[] = {
        {1, 4, false, "tinyint(4)"},     {2, 6, false, "smallint(6)"},    {3, 11, false, "int(11)"},
        {4, 12, false, "float"},         {5, 22, false, "double"},        {7, 19, false, "timestamp"},
        {8, 20, false, "BIGINT(20)"},    {9, 9, false, "MediumInt(9)"},   {11, 8, false, "time"},
        {12, 19, false, "datetime"},     {13, 4, false, "year(4)"},       {14, 10, false, "Date"},
        {15, 300, false, "varchar(300)"}, {246, 212, false, "decimal(10,2)"}, {246, 501, false, "decimal"},
        {246, 12, false, "decimal(10,0)"}, {246, 212, true, "decimal(10,2)"}, {249, 255, false, "tinytext"},
        {250, 0, false, "mediumtext"},   {251, 0, false, "LONGBLOB"},     {252, 65535, false, "BLOB"},
        {253, 300, false, "BLOB(300)"},  {254, 10, false, "char(10)"},
        // Old DECIMAL: precision and decimals kept as for NEWDECIMAL.
        {0, 5, false, "decimal(3,0)"},   {0, 208, false, "decimal(6,2)"},
        {16, 1, false, "bit(1)"},        {16, 64, false, "bit(64)"},
        // Fractional seconds from the .frm length; none makes no length text.
        {17, 19, false, "timestamp"},    {17, 23, false, "timestamp(3)"}, {18, 19, false, "datetime"},
        {18, 26, false, "datetime(6)"},  {19, 10, false, "time"},         {19, 14, false, "time(3)"},
        {12, 23, false, "datetime(3)"},  {11, 17, false, "time(6)"},      {7, 21, false, "timestamp(1)"},
        {255, 0, false, "geometry"},     {245, 0, false, "json"},
        // Codes this program does not know keep their bytes in a LONGBLOB.
        {300, 7, false, "LONGBLOB"},     {20, 4, false, "LONGBLOB"},      {6, 4, false, "LONGBLOB"},
    };
    for (const Case &c : cases) {
        COLUMNINFO col;
        col.nType = c.type;
        col.nLength = c.length;
        col.bUnsigned = c.isUnsigned;
        EXPECT_EQ(ColumnTypeName(c.type) + ColumnLengthText(col), QString::fromLatin1(c.text)) << c.type;
    }
}

TEST(CreateTableScript, FileBytesOfTheWorkedExample)
{
    CTableDefinition holder;
    CDefinitionMaker maker;
    maker.Fill(holder, {{"id", 3, 11, 2}, {"name", 15, 50, 1}, {"kind", 247, 1, 1}, {"price", 246, 212, 0}});
    maker.SetEnumLists({{"a", "b"}});
    ScopedTempDir dir;
    g_strCurrentObject = QStringLiteral("t1");
    ASSERT_TRUE(WriteCreateTableScript(dir.path(), DescribeRecreatedTable(holder)));
    const QByteArray expected = "#Dump File\r\r\n"
                                "#Program Version Jun 27 2012\r\r\n"
                                "#\r\r\n#Table Structure\r\r\n#\r\r\n"
                                "Create Table `t1`(\r\r\n"
                                "`id` int(11)  not null,\r\r\n"
                                "`name` varchar(50)  not null,\r\r\n"
                                "`kind`\t\tEnum('a','b')  not null,\r\r\n"
                                "`price` decimal(10,2)  DEFAULT NULL\r\r\n"
                                ")Engine = MYISAM DEFAULT CHARSET=latin1 ;";
    EXPECT_EQ(ReadFileBytesOrMissing(dir.path() + "/t1_Create.csql"), expected);
    EXPECT_EQ(BuildCreateTableStatement("t1", DescribeRecreatedTable(holder)),
              "Create Table `t1`(`id` int(11)  not null,\r\n"
              "`name` varchar(50)  not null,\r\n"
              "`kind`\tEnum('a','b')  not null,\r\n"
              "`price` decimal(10,2)  DEFAULT NULL\r\n"
              ")Engine = MYISAM DEFAULT CHARSET=latin1;");
}

TEST(CreateTableScript, EdgeCasesOfTheLineRule)
{
    CTableDefinition holder;
    CDefinitionMaker maker;
    // No columns.
    maker.Fill(holder, {});
    EXPECT_EQ(BuildCreateTableStatement("e", DescribeRecreatedTable(holder)), "Create Table `e`()Engine = MYISAM DEFAULT CHARSET=latin1;");
    EXPECT_TRUE(BuildCreateTableScript("e", DescribeRecreatedTable(holder)).endsWith("Create Table `e`(\r\n)Engine = MYISAM DEFAULT CHARSET=latin1 ;"));

    // More ENUM/SET columns than value lists; an ENUM last column ends on ")"; values are
    // escaped; a timestamp has no length.
    maker.Fill(holder, {{"k1", 247, 1, 1}, {"ts", 7, 19, 1}, {"s1", 248, 1, 0}, {"k2", 247, 1, 0}});
    maker.SetEnumLists({{"it's", "a\\b"}, {"x"}});
    EXPECT_EQ(BuildColumnLines(DescribeRecreatedTable(holder), true), "`k1`\t\tEnum('it\\'s','a\\\\b')  not null,\r\n"
                                              "`ts` timestamp  not null,\r\n"
                                              "`s1`\t\tSet('x')  DEFAULT NULL,\r\n"
                                              "`k2`\t\tEnum()  DEFAULT NULL\r\n");
    maker.SetEnumLists({});
    maker.Fill(holder, {{"e1", 247, 1, 1}});
    EXPECT_EQ(BuildColumnLines(DescribeRecreatedTable(holder), false), "`e1`\tEnum()  not null\r\n");

    // A key flag other than 0 counts as NOT NULL; UNSIGNED is kept; a long CHAR becomes VARCHAR.
    maker.Fill(holder, {{"a", 3, 10, 7, true}, {"b", 254, 300, 1}, {"c", 8, 20, 0, true}});
    EXPECT_EQ(BuildColumnLines(DescribeRecreatedTable(holder), false), "`a` int(10) unsigned  not null,\r\n"
                                               "`b` varchar(300)  not null,\r\n"
                                               "`c` BIGINT(20) unsigned  DEFAULT NULL\r\n");
}

// Each column's character set from its collation number: lengths in characters, a binary
// column in its binary type, a column of the table's own set without a clause, and an ENUM
// value with bytes above 127 as a hexadecimal literal.
TEST(CreateTableScript, ColumnsKeepTheirCharacterSets)
{
    CTableDefinition holder;
    CDefinitionMaker maker;
    maker.Fill(holder, {{"u3", 254, 15, 1}, {"u4", 15, 3072, 0}, {"l1", 15, 10, 0}, {"uc", 254, 8, 0},
                        {"vb", 15, 10, 0}, {"tx", 252, 0, 0}, {"bl", 252, 0, 0}, {"tt", 249, 0, 0},
                        {"e", 247, 1, 0}, {"n", 3, 11, 0}});
    maker.SetEnumLists({{QString::fromLatin1("\xC3\xA9t\xC3\xA9"), "a"}});
    const int collations[] = {33, 224, 8, 35, 63, 45, 63, 8, 45, 8};
    int i = 0;
    for (COLUMNINFO &c : holder.m_columns)
        c.nCharset = static_cast<uint16_t>(collations[i++]);
    holder.m_nTableCollation = 45;
    EXPECT_EQ(BuildColumnLines(DescribeRecreatedTable(holder), false), "`u3` char(5) CHARACTER SET utf8mb3  not null,\r\n"
                                               "`u4` varchar(768) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci  DEFAULT NULL,\r\n"
                                               "`l1` varchar(10) CHARACTER SET latin1  DEFAULT NULL,\r\n"
                                               "`uc` char(4) CHARACTER SET ucs2  DEFAULT NULL,\r\n"
                                               "`vb` varbinary(10)  DEFAULT NULL,\r\n"
                                               "`tx` text  DEFAULT NULL,\r\n"
                                               "`bl` BLOB  DEFAULT NULL,\r\n"
                                               "`tt` tinytext CHARACTER SET latin1  DEFAULT NULL,\r\n"
                                               "`e`\tEnum(X'C3A974C3A9','a')  DEFAULT NULL,\r\n"
                                               "`n` int(11)  DEFAULT NULL\r\n");
    EXPECT_EQ(TableCharsetText(holder), "DEFAULT CHARSET=utf8mb4");
    holder.m_nTableCollation = 46;
    EXPECT_EQ(TableCharsetText(holder), "DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin");
    // A number no server has leaves the table in latin1.
    holder.m_nTableCollation = 2000;
    EXPECT_EQ(TableCharsetText(holder), "DEFAULT CHARSET=latin1");
}

// The primary key's columns are NOT NULL (an ENUM line takes no attribute); the key itself,
// of one column or several, is added after the rows by the key writer.
TEST(CreateTableScript, KeyColumnsComeWithoutTheirKey)
{
    CTableDefinition holder;
    CDefinitionMaker maker;
    maker.Fill(holder, {{"db", 254, 10, 2}, {"name", 254, 10, 2}, {"type", 247, 1, 2}, {"body", 15, 10, 0}});
    maker.SetEnumLists({{"FUNCTION", "PROCEDURE"}});
    EXPECT_EQ(BuildColumnLines(DescribeRecreatedTable(holder), false), "`db` char(10)  not null,\r\n"
                                               "`name` char(10)  not null,\r\n"
                                               "`type`\tEnum('FUNCTION','PROCEDURE')  not null,\r\n"
                                               "`body` varchar(10)  DEFAULT NULL\r\n");
    maker.Fill(holder, {{"a", 3, 11, 1}, {"k", 247, 1, 2}});
    maker.SetEnumLists({{"x"}});
    EXPECT_EQ(BuildColumnLines(DescribeRecreatedTable(holder), true), "`a` int(11)  not null,\r\n"
                                              "`k`\t\tEnum('x')  not null\r\n");
}

// A MySQL JSON column is recreated as json, its collation (binary in MySQL's .frm) left to
// the type; its load line reads it through a variable set as utf8mb4 text, since the line's
// binary strings are refused by MySQL's JSON columns.
TEST(CreateTableScript, JsonColumnsAreJsonAndLoadAsText)
{
    CTableDefinition holder;
    CDefinitionMaker maker;
    maker.Fill(holder, {{"id", 3, 11, 2}, {"doc", 245, 0, 0}, {"meta", 245, 0, 1}});
    for (COLUMNINFO &c : holder.m_columns)
        c.nCharset = 63;
    EXPECT_EQ(BuildColumnLines(DescribeRecreatedTable(holder), true), "`id` int(11)  not null,\r\n"
                                              "`doc` json  DEFAULT NULL,\r\n"
                                              "`meta` json  not null\r\n");
    EXPECT_EQ(DescribeRecreatedTable(holder).loadColumns,
              "(`id`,@json1,@json2) SET `doc`=CONVERT(@json1 USING utf8mb4),`meta`=CONVERT(@json2 USING utf8mb4)");
    // Without a JSON column the line names no columns, as before.
    maker.Fill(holder, {{"id", 3, 11, 2}, {"b", 252, 0, 0}});
    EXPECT_EQ(DescribeRecreatedTable(holder).loadColumns, "");
}

TEST(CreateTableScript, SeveralKeyColumnsComeWithoutTheirKey)
{
    CTableDefinition holder;
    CDefinitionMaker maker;
    maker.Fill(holder, {{"a", 3, 11, 2}, {"b", 3, 11, 2}, {"c", 15, 10, 0}});
    EXPECT_EQ(BuildColumnLines(DescribeRecreatedTable(holder), false), "`a` int(11)  not null,\r\n"
                                               "`b` int(11)  not null,\r\n"
                                               "`c` varchar(10)  DEFAULT NULL\r\n");
}

TEST(CreateTableScript, AFolderThatCannotTakeTheFileIsLogged)
{
    CTableDefinition holder;
    CDefinitionMaker maker;
    maker.Fill(holder, {{"a", 3, 11, 1}});
    ScopedTempDir dir;
    CErrorLog log;
    ASSERT_TRUE(log.Open(dir.path() + "/ErrorLog.txt"));
    g_strCurrentObject = QStringLiteral("t");
    EXPECT_FALSE(WriteCreateTableScript(dir.path() + "/missing", DescribeRecreatedTable(holder), &log));
    log.Close();
    EXPECT_TRUE(ReadFileBytesOrMissing(dir.path() + "/ErrorLog.txt").startsWith(QByteArray("C\0a\0n\0n\0o\0t\0", 12)));
    // A name holding separators stays inside the folder.
    g_strCurrentObject = QStringLiteral("../up");
    EXPECT_TRUE(WriteCreateTableScript(dir.path(), DescribeRecreatedTable(holder)));
    EXPECT_TRUE(QFile::exists(dir.path() + "/.._up_Create.csql"));
}

// The real server takes the script (through the client, as the batch would feed it) and the
// statement, for a table of every type the writers know, and reports the columns it made.
TEST(CreateTableScript, TheServerTakesScriptAndStatement)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    QString error;
    ASSERT_TRUE(server.Exec("drop database if exists wr_struct; create database wr_struct;", QString(), &error))
        << error.toStdString();

    CTableDefinition holder;
    CDefinitionMaker maker;
    maker.Fill(holder, {{"id", 3, 11, 2},          {"t", 1, 4, 1, true},   {"s", 2, 6, 0},
                        {"m", 9, 9, 0},            {"b", 8, 20, 0, true},  {"f", 4, 12, 0},
                        {"d", 5, 22, 0},           {"ts", 7, 19, 0},       {"tm", 11, 8, 0},
                        {"dt", 12, 19, 0},         {"y", 13, 4, 0},        {"dd", 14, 10, 0},
                        {"vc", 15, 300, 0},        {"dec", 246, 1012, 0},  {"e", 247, 1, 1},
                        {"st", 248, 1, 0},         {"tb", 249, 255, 0},    {"mb", 250, 0, 0},
                        {"lb", 251, 0, 0},         {"bl", 252, 0, 0},      {"old", 253, 300, 0},
                        {"ch", 254, 255, 1},       {"order", 3, 11, 0},    {"condition", 3, 11, 0},
                        {"we`ird name", 3, 11, 0}, {"Name2", 3, 11, 0},    {"Name1", 3, 11, 0}});
    maker.SetEnumLists({{"a", "it's"}, {"x", "y"}});

    ScopedTempDir dir;
    g_strCurrentObject = QStringLiteral("all `types`");
    ASSERT_TRUE(WriteCreateTableScript(dir.path(), DescribeRecreatedTable(holder)));
    ASSERT_TRUE(server.Exec("source " + dir.path() + "/all `types`_Create.csql", "wr_struct", &error))
        << error.toStdString();
    const QStringList columns = server.Query(
        "select column_name, column_type, is_nullable, column_key from information_schema.columns "
        "where table_schema='wr_struct' order by ordinal_position", QString(), &error);
    ASSERT_EQ(columns.size(), 27) << error.toStdString();
    // The key comes after the rows, from the key writer.
    EXPECT_EQ(columns[0], "id\tint(11)\tNO\t");
    EXPECT_EQ(columns[1], "t\ttinyint(4) unsigned\tNO\t");
    EXPECT_EQ(columns[4], "b\tbigint(20) unsigned\tYES\t");
    EXPECT_EQ(columns[13], "dec\tdecimal(10,10)\tYES\t");
    EXPECT_EQ(columns[14], "e\tenum('a','it''s')\tNO\t");
    EXPECT_EQ(columns[22], "order\tint(11)\tYES\t");
    EXPECT_EQ(columns[23], "condition\tint(11)\tYES\t");
    EXPECT_EQ(columns[24], "we`ird name\tint(11)\tYES\t");
    EXPECT_EQ(columns[25], "Name2\tint(11)\tYES\t");
    EXPECT_EQ(columns[26], "Name1\tint(11)\tYES\t");

    // The server form, as the statement goes over the connection.
    ASSERT_TRUE(server.Exec(BuildCreateTableStatement("srv", DescribeRecreatedTable(holder)), "wr_struct", &error)) << error.toStdString();
    EXPECT_EQ(server.Query("select count(*) from information_schema.columns where table_schema='wr_struct' and "
                           "table_name='srv'")
                  .value(0),
              "27");
    server.Exec("drop database if exists wr_struct;");
}
