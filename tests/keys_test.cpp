// Every key of a table, and its AUTO_INCREMENT, come back: the primary key and AUTO_INCREMENT
// with the table, the other keys after its rows in one statement. Tables made by the
// real server are saved both ways (the scripts loaded by the mariadb client, and straight into
// the server), and the recreated tables' SHOW CREATE TABLE key lines, counter and behaviour
// are compared with the originals'.
#include "platform/file_names.h"
#include "saving/ado_connection.h"
#include "saving/create_table_script.h"
#include "saving/key_writer.h"
#include "saving/recreated_key.h"
#include "saving/recreated_table.h"
#include "saving/save_settings.h"
#include "saving/sql_quoting.h"
#include "saving/table_row_tally.h"
#include "support/qstring_printer.h"
#include "support/save_runner.h"
#include "support/server_databases_fixture.h"
#include "support/source_tables.h"
#include "support/test_env.h"
#include "tablefiles/datafile/myi_auto_increment.h"
#include "tablefiles/definition/table_definition.h"
#include "ui/object_preview.h"

#include <QDir>
#include <QFile>

namespace {

const char *const kSrc = "keys_src";
const char *const kScript = "keys_script";
const char *const kServer = "keys_server";
const char *const kDamaged = "keys_damaged";

// The table definition's key lines and its AUTO_INCREMENT option, as SHOW CREATE TABLE gives
// them.
QStringList KeyLines(const TestServer &server, const QString &db, const QString &table)
{
    QString error;
    const QStringList rows = server.Query("SHOW CREATE TABLE `" + table + "`", db, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    QStringList out;
    for (const QString &line : rows.value(0).section(QLatin1Char('\t'), 1).split(QStringLiteral("\\n"))) {
        const QString t = line.trimmed();
        if (t.contains(QLatin1String("KEY ")))
            out << t;
        const int at = t.indexOf(QLatin1String("AUTO_INCREMENT="));
        if (t.startsWith(QLatin1Char(')')) && at >= 0)
            out << t.mid(at).section(QLatin1Char(' '), 0, 0);
    }
    return out;
}

// The tables: every kind of key, prefixes in bytes of a multi-byte character set, a key whose
// name needs quoting, a descending part, a long-value UNIQUE key (a hidden hash in MariaDB),
// and a counter past the highest row (the last rows deleted).
const QStringList kTables{"every", "pairs", "plain"};

void MakeSourceTables(const TestServer &server)
{
    ASSERT_TRUE(RecreateDatabase(server, kSrc));
    QString error;
    ASSERT_TRUE(server.Exec(
        "CREATE TABLE every (id INT NOT NULL AUTO_INCREMENT, u VARCHAR(20), v VARCHAR(50) CHARACTER SET utf8mb4, "
        "b BLOB, tx TEXT, g GEOMETRY NOT NULL, a INT, "
        "PRIMARY KEY (id), UNIQUE KEY uu (u), KEY pv (v(10), u), UNIQUE KEY ub (b), FULLTEXT KEY ft (tx), "
        "SPATIAL KEY sp (g), KEY `we``ird k` (tx(5)) USING BTREE, KEY kd (a DESC, id)) ENGINE=MyISAM;"
        "INSERT INTO every (u, v, b, tx, g, a) VALUES ('a','x\xC3\xA9','b1','hello there',POINT(1,1),5),"
        "('b','y','b2','world',POINT(2,2),6),('c','z','b3','zz',POINT(3,3),7),('d','w','b4','q',POINT(4,4),8),"
        "('e','v','b5','r',POINT(5,5),9);"
        "DELETE FROM every WHERE id >= 4;"
        "CREATE TABLE pairs (a INT NOT NULL, b INT NOT NULL, c CHAR(10) NOT NULL, PRIMARY KEY (b, a), "
        "UNIQUE KEY uc (c(4), a)) ENGINE=MyISAM;"
        "INSERT INTO pairs VALUES (1,2,'abcdef'),(2,1,'abcdeg');"
        "CREATE TABLE plain (n INT NOT NULL AUTO_INCREMENT, m INT, UNIQUE KEY un (n), KEY km (m)) ENGINE=MyISAM;"
        "INSERT INTO plain (n, m) VALUES (0, 1), (7, 2);"
        "FLUSH TABLES;",
        kSrc, &error))
        << error.toStdString();
}

// What the saving thread does for one table's key leaf.
BOOL SaveKeys(const QString &folder, const QString &table, CErrorLog *log, CADOConnection *connection)
{
    CTableDefinition definition;
    return SaveTableKeys(folder, table + "_PK(1)", &definition, connection, log);
}

// Each table saved as scripts into folder (structure, rows, keys) and loaded into db.
void SaveByScripts(const TestServer &server, const QString &sourceFolder, const QStringList &tables,
                   const QString &folder, const QString &db, QString *log, QString *keyLoadError,
                   QList<BOOL> *results, const QString &savedText = QStringLiteral("Table Script Saved"))
{
    {
        CSaveRun run(1, folder);
        CTableDefinition definition;
        for (const QString &table : tables) {
            ASSERT_EQ(definition.LoadTableDefinition(sourceFolder + "/" + table + ".MYI"), 0) << table.toStdString();
            EXPECT_EQ(run.SaveTable(sourceFolder + "/" + table + ".MYI", definition), QStringList{savedText});
        }
        g_strSaveFolder = folder;
        for (const QString &table : tables)
            results->append(SaveKeys(sourceFolder, table, &run.errorLog, nullptr));
        run.Finish();
    }
    *log = ReadErrorLog(folder + "/ErrorLog.txt");
    ASSERT_TRUE(RecreateDatabase(server, db));
    QString error;
    for (const QString &table : tables)
        ASSERT_TRUE(server.Exec("source " + folder + "/" + table + "_Create.csql", db, &error)) << error.toStdString();
    ASSERT_TRUE(server.Exec("source " + folder + "/Load.sql", db, &error)) << error.toStdString();
    for (const QString &table : tables) {
        server.Exec("source " + folder + "/" + table + "_PK.ksql", db, &error);
        if (!error.isEmpty())
            *keyLoadError += error;
    }
}

void SaveToServer(const TestServer &server, const QString &sourceFolder, const QStringList &tables,
                  const QString &logFolder, const QString &db, QString *log, QList<BOOL> *results,
                  const QString &savedText = QStringLiteral("Table Saved"))
{
    ASSERT_TRUE(RecreateDatabase(server, db));
    ASSERT_TRUE(g_connection.Open(server.ConnectionString(), server.user, server.password));
    g_bUsingNewDatabase = 1;
    g_strNewDatabase = db;
    {
        CSaveRun run(2, logFolder, &g_connection);
        CTableDefinition definition;
        for (const QString &table : tables) {
            ASSERT_EQ(definition.LoadTableDefinition(sourceFolder + "/" + table + ".MYI"), 0) << table.toStdString();
            EXPECT_EQ(run.SaveTable(sourceFolder + "/" + table + ".MYI", definition), QStringList{savedText});
        }
        for (const QString &table : tables)
            results->append(SaveKeys(sourceFolder, table, &run.errorLog, &g_connection));
        run.Finish();
    }
    g_connection.Close();
    g_strNewDatabase.clear();
    g_bUsingNewDatabase = 0;
    *log = ReadErrorLog(logFolder + "/ErrorLog.txt");
}

// The same statement on the original and both recreated tables gives the same rows.
void ExpectSameAfter(const TestServer &server, const QString &statement, const QString &query)
{
    QString srcError;
    server.Exec(statement, kSrc, &srcError);
    for (const char *db : {kScript, kServer}) {
        QString dstError;
        server.Exec(statement, db, &dstError);
        EXPECT_EQ(dstError.isEmpty(), srcError.isEmpty())
            << db << ": " << (statement + " | " + srcError + " | " + dstError).toStdString();
        EXPECT_EQ(server.Query(query, db), server.Query(query, kSrc)) << db << ": " << statement.toStdString();
    }
}

} // namespace

class Keys : public CServerDatabasesTest
{
protected:
    Keys() : CServerDatabasesTest({kSrc, kScript, kServer, kDamaged}) {}
};

TEST_F(Keys, EveryKeyAndTheCounterComeBackBothWays)
{
    REQUIRE_SERVER();
    ASSERT_NO_FATAL_FAILURE(MakeSourceTables(server));
    const QString source = server.dataDir + "/" + kSrc;
    // The counter the original table keeps is past its highest row.
    EXPECT_EQ(ReadMyiAutoIncrement(source + "/every.MYI"), 5);

    ScopedTempDir scripts, logs;
    QString scriptLog, serverLog, keyLoadError;
    QList<BOOL> scriptResults, serverResults;
    ASSERT_NO_FATAL_FAILURE(
        SaveByScripts(server, source, kTables, scripts.path(), kScript, &scriptLog, &keyLoadError, &scriptResults));
    ASSERT_NO_FATAL_FAILURE(SaveToServer(server, source, kTables, logs.path(), kServer, &serverLog, &serverResults));
    EXPECT_EQ(scriptLog, "");
    EXPECT_EQ(serverLog, "");
    EXPECT_EQ(keyLoadError, "");
    EXPECT_EQ(scriptResults, (QList<BOOL>{TRUE, TRUE, TRUE}));
    EXPECT_EQ(serverResults, (QList<BOOL>{TRUE, TRUE, TRUE}));

    for (const char *db : {kScript, kServer}) {
        for (const QString &table : kTables) {
            EXPECT_EQ(KeyLines(server, db, table), KeyLines(server, kSrc, table)) << db << " " << table.toStdString();
            EXPECT_EQ(SortedRows(server, db, table), SortedRows(server, kSrc, table)) << db << " " << table.toStdString();
        }
    }
    // A row naming only other columns takes the next number: past the deleted rows.
    ExpectSameAfter(server, "INSERT INTO every (u, g) VALUES ('new', POINT(0,0))", "SELECT id FROM every WHERE u = 'new'");
    // A row repeating a unique value, or a prefix of one, is refused on all three.
    ExpectSameAfter(server, "INSERT INTO every (u, g) VALUES ('a', POINT(0,0))", "SELECT COUNT(*) FROM every");
    ExpectSameAfter(server, "INSERT INTO pairs (a, b, c) VALUES (1, 3, 'abcdxx')", "SELECT COUNT(*) FROM pairs");
    ExpectSameAfter(server, "INSERT INTO pairs (a, b, c) VALUES (1, 2, 'zzzz')", "SELECT COUNT(*) FROM pairs");
    // The row that held 0 keeps it, and the next row follows the highest.
    ExpectSameAfter(server, "INSERT INTO plain (m) VALUES (3)", "SELECT n, m FROM plain ORDER BY n");
    // The table is made with its primary key and AUTO_INCREMENT, the counter continued.
    QFile csql(scripts.path() + "/every_Create.csql");
    ASSERT_TRUE(csql.open(QIODevice::ReadOnly));
    const QByteArray create = csql.readAll();
    EXPECT_TRUE(create.contains("`id` int(11)  not null AUTO_INCREMENT,\r\r\n")) << create.toStdString();
    EXPECT_TRUE(create.contains("PRIMARY KEY (`id`)\r\r\n)Engine = MYISAM DEFAULT CHARSET=latin1 AUTO_INCREMENT=6 ;"))
        << create.toStdString();
    // The key script: the other keys in one statement, then each on its own for when that
    // one is refused, in a session without strict mode that keeps 0 in an AUTO_INCREMENT
    // column, reading the names as UTF-8.
    QFile ksql(scripts.path() + "/every_PK.ksql");
    ASSERT_TRUE(ksql.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = ksql.readAll().split('\n');
    ASSERT_EQ(lines.size(), 20);
    EXPECT_EQ(lines[3], "SET NAMES utf8mb4;\r\r");
    EXPECT_EQ(lines[4], "SET @saved_sql_mode = @@SESSION.sql_mode;\r\r");
    EXPECT_EQ(lines[5], "SET SESSION sql_mode = 'NO_AUTO_VALUE_ON_ZERO';\r\r");
    EXPECT_EQ(lines[6], "ALTER TABLE `every` ADD UNIQUE KEY `uu` (`u`), ADD UNIQUE KEY `ub` (`b`) USING HASH, "
                        "ADD KEY `pv` (`v`(10),`u`), ADD SPATIAL KEY `sp` (`g`), "
                        "ADD KEY `we``ird k` (`tx`(5)) USING BTREE, ADD KEY `kd` (`a` DESC,`id`), "
                        "ADD FULLTEXT KEY `ft` (`tx`);\r\r");
    EXPECT_EQ(lines[12], "SET @dravolin_key = IF(EXISTS(SELECT 1 FROM information_schema.STATISTICS WHERE "
                         "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'every' AND INDEX_NAME = 'we`ird k'), 'DO 0', "
                         "'ALTER TABLE `every` ADD KEY `we``ird k` (`tx`(5)) USING BTREE;'); PREPARE dravolin_key "
                         "FROM @dravolin_key; EXECUTE dravolin_key; DEALLOCATE PREPARE dravolin_key;\r\r");
    EXPECT_EQ(lines[15], "SET SESSION sql_mode = @saved_sql_mode;\r\r");
}

// A UNIQUE key over rows that are not unique (damage, or a .frm that says UNIQUE over rows
// written under a plain key) is refused with the server's reason; the rows and the other keys
// stay.
TEST_F(Keys, RefusedUniqueKeyLeavesRowsAndOtherKeys)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(RecreateDatabase(server, kDamaged));
    QString error;
    ASSERT_TRUE(server.Exec("CREATE TABLE dup (a INT, b INT, KEY ka (a), KEY kb (b)) ENGINE=MyISAM;"
                            "INSERT INTO dup VALUES (1, 1), (1, 2), (2, 3);"
                            "CREATE TABLE dupfrm (a INT, b INT, UNIQUE KEY ka (a), KEY kb (b)) ENGINE=MyISAM;"
                            "FLUSH TABLES;",
                            kDamaged, &error))
        << error.toStdString();
    ScopedTempDir folder, scripts, logs;
    const QString from = server.dataDir + "/" + kDamaged;
    ASSERT_TRUE(QFile::copy(from + "/dup.MYD", folder.path() + "/dup.MYD"));
    ASSERT_TRUE(QFile::copy(from + "/dup.MYI", folder.path() + "/dup.MYI"));
    ASSERT_TRUE(QFile::copy(from + "/dupfrm.frm", folder.path() + "/dup.frm"));

    QString scriptLog, serverLog, keyLoadError;
    QList<BOOL> scriptResults, serverResults;
    // Both rows are kept (nothing tells which one is intact), and the table is not reported
    // saved: its key will be refused.
    const QString clash = "dup : key `ka` holds the value ('1') in 2 rows that differ elsewhere, at data-file "
                          "positions 0, 9; all were saved, and the server will refuse the key";
    ASSERT_NO_FATAL_FAILURE(SaveByScripts(server, folder.path(), {"dup"}, scripts.path(), kScript, &scriptLog,
                                          &keyLoadError, &scriptResults, kPartlySavedText));
    EXPECT_TRUE(scriptLog.startsWith(clash)) << scriptLog.toStdString();
    EXPECT_TRUE(keyLoadError.contains("Duplicate entry '1' for key 'ka'")) << keyLoadError.toStdString();
    EXPECT_EQ(server.Query("SELECT a, b FROM dup ORDER BY b", kScript), (QStringList{"1\t1", "1\t2", "2\t3"}));

    ASSERT_NO_FATAL_FAILURE(SaveToServer(server, folder.path(), {"dup"}, logs.path(), kServer, &serverLog,
                                         &serverResults, kPartlySavedText));
    EXPECT_EQ(serverResults, QList<BOOL>{FALSE});
    EXPECT_TRUE(serverLog.startsWith(clash + "\r\ndup : key `ka` was not added: Duplicate entry '1' for key 'ka'"))
        << serverLog.toStdString();
    EXPECT_EQ(server.Query("SELECT a, b FROM dup ORDER BY b", kServer), (QStringList{"1\t1", "1\t2", "2\t3"}));
    EXPECT_EQ(KeyLines(server, kServer, "dup"), QStringList{"KEY `kb` (`b`)"});
}

// The keys as the .frm gives them, read without a server: kinds, names, prefixes in
// characters, and keys whose column is missing left out with the reason.
TEST(KeyRecords, KindsPrefixesAndMissingColumns)
{
    CTableDefinition definition;
    definition.m_arrColumnNames = QStringList{"id", "v", "t"};
    COLUMNINFO id;
    id.nType = MYSQL_TYPE_LONG;
    id.nLength = 11;
    id.nKeyFlag = 2;
    COLUMNINFO v;
    v.nType = MYSQL_TYPE_VARCHAR;
    v.nLength = 200; // VARCHAR(50) in utf8mb4
    v.nCharset = 45;
    COLUMNINFO t;
    t.nType = MYSQL_TYPE_BLOB;
    t.nCharset = 8;
    definition.m_columns = {id, v, t};
    FrmKey primary{0, 0, {1}, {4}, {false}, "PRIMARY"};
    FrmKey prefix{0, 0, {2, 3}, {40, 7}, {false, true}, "p"};
    FrmKey whole{kFrmKeyAlgorithmBtree, kFrmKeyUnique, {2}, {200}, {false}, "w"};
    FrmKey missing{0, 0, {9}, {4}, {false}, "gone"};
    FrmKey noLength{0, 0, {3}, {0}, {false}, "nolen"};
    FrmKey fulltext{0, kFrmKeyFulltext, {3}, {1}, {false}, "ft"};
    definition.m_keys = {primary, prefix, whole, missing, noLength, fulltext};
    QStringList skipped;
    QStringList sql;
    for (const RecreatedKey &key : RecreatedKeys(definition, &skipped))
        sql << KeyDefinitionSql(key);
    EXPECT_EQ(sql, (QStringList{"PRIMARY KEY (`id`)", "KEY `p` (`v`(10),`t`(7) DESC)", "UNIQUE KEY `w` (`v`) USING BTREE",
                                "FULLTEXT KEY `ft` (`t`)"}));
    EXPECT_EQ(skipped, (QStringList{"key `gone` was not saved: its column number 9 is not one of the table's",
                                    "key `nolen` was not saved: the length of its part on column t cannot be read"}));
    // The preview shows the keys after the primary key line, as the script has them.
    EXPECT_EQ(BuildFurtherKeyLines(definition, "t1"),
              (QStringList{"ALTER TABLE `t1` ADD KEY `p` (`v`(10),`t`(7) DESC), "
                           "ADD UNIQUE KEY `w` (`v`) USING BTREE, ADD FULLTEXT KEY `ft` (`t`);"}));
    // A key section that could not be read still gives the primary key from the key flags.
    definition.m_keys.clear();
    sql.clear();
    for (const RecreatedKey &key : RecreatedKeys(definition))
        sql << KeyDefinitionSql(key);
    EXPECT_EQ(sql, QStringList{"PRIMARY KEY (`id`)"});
    // A key names its columns as the create statement does: a name past ASCII in its UTF-8
    // bytes, and a name no server could have written by the name it was recreated under.
    definition.m_arrColumnNames = QStringList{QString::fromUtf8("pr\xc3\xa9nom"), "v", QString("t\x01")};
    definition.m_keys = {FrmKey{0, 0, {1, 3}, {4, 7}, {false, false}, "k"}};
    sql.clear();
    for (const RecreatedKey &key : RecreatedKeys(definition))
        sql << KeyDefinitionSql(key);
    const QString columns = BuildColumnLines(DescribeRecreatedTable(definition), true);
    EXPECT_TRUE(columns.startsWith(QString::fromLatin1("`pr\xc3\xa9nom` "))) << columns.toStdString();
    EXPECT_TRUE(columns.contains(QStringLiteral("`Temp_Field2` "))) << columns.toStdString();
    EXPECT_EQ(sql, QStringList{QString::fromLatin1("KEY `k` (`pr\xc3\xa9nom`,`Temp_Field2`(7))")});
}
