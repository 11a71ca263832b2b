// Recreated tables exactly as they were: tables the test server makes are saved both ways,
// and each recreated table's SHOW CREATE TABLE and CHECKSUM TABLE must be the original's.
// The cases are a table: column defaults in every kind of character set (two- and
// four-byte ones, where padding and a SET's comma are whole characters), the table options
// of the .frm header, and keys with comments and the IGNORED flag.
#include "support/exact_recreation.h"
#include "support/server_databases_fixture.h"

#include <gtest/gtest.h>

namespace {

const char *const kSource = "rte_src";
const char *const kScript = "rte_script";
const char *const kServer = "rte_server";

// A table whose columns take their defaults in character set charset; text is a
// non-ASCII character of that set.
CExactTableCase DefaultsIn(const QString &charset, const QString &text)
{
    const QString cs = QStringLiteral(" CHARACTER SET ") + charset;
    const QString name = QStringLiteral("d_") + charset;
    return {name,
            QStringLiteral("CREATE TABLE `%1` (id int NOT NULL,"
                           " c CHAR(5)%2 DEFAULT 'a',"
                           " c2 CHAR(4)%2 NOT NULL DEFAULT '%3',"
                           " v VARCHAR(10)%2 DEFAULT 'b c ',"
                           " v2 VARCHAR(6)%2 NOT NULL DEFAULT '%3%3 ',"
                           " e ENUM('x','y','%3')%2 DEFAULT 'y',"
                           " e2 ENUM('x','%3')%2 NOT NULL DEFAULT '%3',"
                           " s SET('a','b','c')%2 DEFAULT 'a,c',"
                           " s2 SET('a','%3','c')%2 NOT NULL DEFAULT '%3,c'"
                           ") ENGINE=MyISAM")
                .arg(name, cs, text),
            {QStringLiteral("INSERT INTO `%1` (id) VALUES (1)").arg(name),
             QStringLiteral("INSERT INTO `%1` VALUES (2,'zz ','%2','x','%2','x','%2','b','a,%2')").arg(name, text)}};
}

// A table with the options given after its engine.
CExactTableCase WithOptions(const char *name, const char *options)
{
    return {QLatin1String(name),
            QStringLiteral("CREATE TABLE `%1` (id int NOT NULL, v varchar(10), d decimal(6,2), KEY kv (v)) "
                           "ENGINE=MyISAM %2")
                .arg(QLatin1String(name), QLatin1String(options)),
            {QStringLiteral("INSERT INTO `%1` VALUES (1,'a',1.5),(2,'bb',NULL),(3,NULL,-2)").arg(QLatin1String(name))}};
}

std::vector<CExactTableCase> Cases()
{
    std::vector<CExactTableCase> cases;
    const QString accented = QString::fromUtf8("\xC3\xA9");  // é
    const QString cyrillic = QString::fromUtf8("\xD0\xB6");  // ж
    for (const char *charset : {"ucs2", "utf16", "utf16le", "utf32", "utf8mb3", "utf8mb4", "latin1", "binary"})
        cases.push_back(DefaultsIn(QLatin1String(charset), accented));
    cases.push_back(DefaultsIn(QStringLiteral("cp1251"), cyrillic));

    cases.push_back(WithOptions("o_fixed", "ROW_FORMAT=FIXED CHECKSUM=1"));
    cases.push_back(WithOptions("o_rows", "MIN_ROWS=7 MAX_ROWS=100000 AVG_ROW_LENGTH=33"));
    cases.push_back(WithOptions("o_packed", "PACK_KEYS=1 DELAY_KEY_WRITE=1"));
    cases.push_back(WithOptions("o_unpacked", "PACK_KEYS=0 STATS_PERSISTENT=1 STATS_AUTO_RECALC=0 "
                                              "STATS_SAMPLE_PAGES=9 KEY_BLOCK_SIZE=8 ROW_FORMAT=DYNAMIC"));
    cases.push_back(WithOptions("o_stats", "STATS_PERSISTENT=0 STATS_AUTO_RECALC=1 PAGE_CHECKSUM=1 "
                                           "ROW_FORMAT=COMPRESSED"));
    cases.push_back(WithOptions("o_page", "PAGE_CHECKSUM=0 ROW_FORMAT=PAGE COMMENT='the table''s'"));
    cases.push_back({QStringLiteral("o_key_blocks"),
                     QStringLiteral("CREATE TABLE o_key_blocks (a int, b int, KEY ka (a) KEY_BLOCK_SIZE=2048, KEY kb (b))"
                                    " ENGINE=MyISAM KEY_BLOCK_SIZE=4"),
                     {QStringLiteral("INSERT INTO o_key_blocks VALUES (1,2),(3,4)")}});

    cases.push_back({QStringLiteral("k_keys"),
                     QString::fromUtf8("CREATE TABLE k_keys (id int NOT NULL AUTO_INCREMENT, a int, b varchar(20),"
                                       " PRIMARY KEY (id) COMMENT 'the id',"
                                       " KEY ka (a) COMMENT 'key c',"
                                       " KEY kb (b) IGNORED,"
                                       " UNIQUE KEY kc (a,b) COMMENT 'x''s \\\\ \xC3\xA9' IGNORED,"
                                       " KEY kd (b(5), a) USING BTREE COMMENT 'both',"
                                       " KEY ke (a) KEY_BLOCK_SIZE=2048"
                                       ") ENGINE=MyISAM"),
                     {QStringLiteral("INSERT INTO k_keys (a, b) VALUES (1,'one'),(2,'two'),(NULL,'three')")}});
    return cases;
}

class RecreatedTableExact : public CServerDatabasesTest
{
protected:
    RecreatedTableExact() : CServerDatabasesTest({kSource, kScript, kServer}) {}
};

} // namespace

TEST_F(RecreatedTableExact, EveryCaseComesBackWithItsCreateStatementAndChecksum)
{
    REQUIRE_SERVER();
    ExpectRecreatedExactly(server, Cases(), kSource, kScript, kServer);
}
