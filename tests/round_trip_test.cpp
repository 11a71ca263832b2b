// Nothing lost: tables saved as scripts and loaded by the real mariadb client (the
// "_Create.csql" files, then "Load.sql" with LOAD DATA LOCAL), or saved straight into the
// server, read back cell for cell as the server reads the original files.
#include "platform/file_names.h"
#include "saving/ado_connection.h"
#include "saving/key_writer.h"
#include "saving/save_settings.h"
#include "support/frm_builder.h"
#include "support/qstring_printer.h"
#include "support/save_runner.h"
#include "support/saved_scripts_load.h"
#include "support/server_databases_fixture.h"
#include "support/source_tables.h"
#include "support/test_env.h"
#include "tablefiles/definition/table_definition.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using TableSpec = CSourceTableSpec;

const char *const kSrc = "wr_rt_src";

std::vector<TableSpec> Tables()
{
    std::vector<TableSpec> t;
    t.push_back({"fx",
                 {"id INT NOT NULL", "ti TINYINT", "tu TINYINT UNSIGNED", "si SMALLINT", "su SMALLINT UNSIGNED",
                  "mi MEDIUMINT", "mu MEDIUMINT UNSIGNED", "i INT", "iu INT UNSIGNED", "bi BIGINT",
                  "bu BIGINT UNSIGNED", "f FLOAT", "d DOUBLE", "dc DECIMAL(10,2)", "dbig DECIMAL(30,5)", "dt DATE",
                  "tm TIME", "dtt DATETIME", "ts TIMESTAMP NULL DEFAULT NULL",
                  "y YEAR", "c CHAR(20)", "e ENUM('a','b,c','it''s')", "s SET('x','y','z')", "PRIMARY KEY (id)"},
                 "ROW_FORMAT=FIXED",
                 {"INSERT INTO fx VALUES (1,-128,255,-32768,65535,-8388608,16777215,-2147483648,4294967295,"
                  "-9223372036854775808,18446744073709551615,-1.5e-30,1.7976931348623157e308,-12345678.91,"
                  "-1234567890123456789012345.12345,'1000-01-01','-838:59:59','9999-12-31 23:59:59',"
                  "'2038-01-19 03:14:07',1901,'a,b\\\\c','b,c','x,z')",
                  "INSERT INTO fx VALUES (2,127,0,32767,0,8388607,0,2147483647,0,9223372036854775807,0,3.25,-2.5e-300,"
                  "0.01,0.00001,'1899-12-31','838:59:59','1000-01-01 00:00:00','1970-01-01 00:00:01',2155,"
                  "'it''s\\nnew\\r\\t', 'it''s','')",
                  "INSERT INTO fx (id) VALUES (3)",
                  "INSERT INTO fx (id, c, y, tm, ts, dt) VALUES (4, 'NULL', 0, '00:00:00', '0000-00-00 00:00:00', "
                  "'0000-00-00')",
                  "INSERT INTO fx (id, c, mi, dc) VALUES (5, CONCAT('z', CHAR(0), 'z'), -300, -0.5)"}});
    t.push_back({"dy",
                 {"id INT NOT NULL", "v VARCHAR(300)", "t TEXT", "b BLOB", "lb LONGBLOB", "mt MEDIUMTEXT",
                  "tt TINYTEXT", "c CHAR(10)", "n INT", "PRIMARY KEY (id)"},
                 "",
                 {"INSERT INTO dy VALUES (1,'a,b\\\\c\\nd\\re','NULL','\\\\N',CONCAT('x',CHAR(0),'y'),'',"
                  "'it''s',',',NULL)",
                  "INSERT INTO dy VALUES (2,REPEAT('v',300),REPEAT('0123456789',6000),UNHEX(REPEAT('00FF0A0D2C5C',1000)),"
                  "REPEAT('L',200000),REPEAT('m',70000),REPEAT('t',255),'c',-1)",
                  "INSERT INTO dy (id) VALUES (3)",
                  "INSERT INTO dy VALUES (4,CONCAT('caf',X'E9FF80'),CONCAT(CHAR(0),'\\\\0'),'','','',X'A0E9','',0)",
                  "INSERT INTO dy SELECT id + 10, v, t, b, lb, mt, tt, c, n FROM dy",
                  "DELETE FROM dy WHERE id = 12",
                  "INSERT INTO dy VALUES (20, REPEAT('w', 299), NULL, NULL, NULL, NULL, NULL, NULL, 7)"}});
    // UNSIGNED DECIMAL counts no sign place in its stored length.
    t.push_back({"udec",
                 {"id INT NOT NULL", "du DECIMAL(12,3) UNSIGNED", "dz DECIMAL(5,0) UNSIGNED", "PRIMARY KEY (id)"},
                 "ROW_FORMAT=FIXED",
                 {"INSERT INTO udec VALUES (1,999999999.999,99999),(2,0.001,0),(3,NULL,NULL)"}});
    // Trailing spaces are data in a BINARY column and padding in a CHAR column.
    t.push_back({"bin",
                 {"id INT NOT NULL", "b BINARY(4)", "c CHAR(6)", "PRIMARY KEY (id)"},
                 "ROW_FORMAT=FIXED",
                 {"INSERT INTO bin VALUES (1,'ab  ','xy  '),(2,X'00200020','  '),(3,NULL,NULL),(4,'    ','')"}});
    t.push_back({"nokey", {"a VARCHAR(10)", "b INT"}, "", {"INSERT INTO nokey VALUES ('x',1),('x',1),(NULL,NULL)"}});
    t.push_back({"empty", {"a INT NOT NULL", "PRIMARY KEY (a)"}, "", {}});
    t.push_back({"two_keys",
                 {"a INT NOT NULL", "b INT NOT NULL", "`order` VARCHAR(5)", "PRIMARY KEY (a,b)"},
                 "",
                 {"INSERT INTO two_keys VALUES (1,1,'x'),(1,2,'y'),(2,1,NULL)"}});
    // Columns of several character sets in one table (a utf8mb4 table): each keeps its set,
    // collation and length in characters, and every byte.
    t.push_back({"cs",
                 {"id INT NOT NULL", "u3c CHAR(5) CHARACTER SET utf8mb3", "u3v VARCHAR(768) CHARACTER SET utf8mb3",
                  "u4 VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin", "l1 VARCHAR(10) CHARACTER SET latin1",
                  "uc CHAR(4) CHARACTER SET ucs2", "ucv VARCHAR(6) CHARACTER SET ucs2", "vb VARBINARY(10)",
                  "bn BINARY(3)", "tx TEXT CHARACTER SET utf8mb4", "tl TINYTEXT CHARACTER SET latin1",
                  "e ENUM('\xC3\xA9t\xC3\xA9','a') CHARACTER SET utf8mb4", "sw VARCHAR(4) CHARACTER SET swe7",
                  "PRIMARY KEY (id)"},
                 "DEFAULT CHARSET=utf8mb4",
                 {"INSERT INTO cs VALUES (1, X'68C3A96C6C6F', REPEAT(X'E282AC', 768), X'F09F988078', X'E9FF2C5C', "
                  "X'00E90061', X'0436043E00200020', X'00FF20', X'002000', X'CEA96D656761', X'A0E9', 1, X'5B7B')",
                  "INSERT INTO cs VALUES (2, '', '', '', '', X'00200061', '', '', X'000000', '', '', 2, '')",
                  "INSERT INTO cs (id) VALUES (3)",
                  // Bytes that read as ASCII but are characters of another kind in these sets.
                  "INSERT INTO cs (id, uc, ucv, sw) VALUES (4, X'41424344', X'4142', X'5B7B5D7D')"}});
    // A key made of several columns, one of them an ENUM (mysql.proc's (db, name, type)):
    // rows that differ only in the ENUM are all kept.
    t.push_back({"ekey",
                 {"db CHAR(10) NOT NULL", "name CHAR(10) NOT NULL", "type ENUM('FUNCTION','PROCEDURE') NOT NULL",
                  "body VARCHAR(10)", "PRIMARY KEY (db,name,type)"},
                 "",
                 {"INSERT INTO ekey VALUES ('d','f','FUNCTION','1'),('d','f','PROCEDURE','2'),('d','g','PROCEDURE','3')"}});
    return t;
}

// The character set, collation and length of every column of a table, as the server
// describes them.
QStringList ColumnCharsets(const TestServer &server, const QString &db, const QString &table)
{
    return server.Query(QString("SELECT column_name, character_set_name, collation_name, character_maximum_length, "
                                "character_octet_length, column_type FROM information_schema.columns WHERE "
                                "table_schema='%1' AND table_name='%2' ORDER BY ordinal_position")
                            .arg(db, table));
}

// This process's time zone set far from UTC (where a TIMESTAMP rendered in local time moves
// by hours), restored at the end.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone)
    {
        const char *old = std::getenv("TZ");
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_hadOld)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_hadOld = false;
    std::string m_old;
};

} // namespace

class RoundTrip : public CServerDatabasesTest
{
};

TEST_F(RoundTrip, ScriptPathLosesNoCell)
{
    REQUIRE_SERVER();
    ScopedTempDir frmDir, outRoot;
    ASSERT_TRUE(MakeSourceTables(server, kSrc, Tables(), frmDir.path()));
    // The machine is 14 hours ahead of UTC, and the save folder's name is not ASCII: its
    // Load.sql names the data files as the file system does.
    const ScopedTimeZone zone("Pacific/Kiritimati");
    struct ScopedFolder
    {
        QString p;
        const QString &path() const { return p; }
    } out{outRoot.path() + QString::fromUtf8("/sauv\xC3\xA9 d\xC3\xA9j\xC3\xA0")};
    ASSERT_TRUE(QDir().mkpath(out.path()));
    const QString srcFolder = server.dataDir + "/" + kSrc;
    {
        CSaveRun run(1, out.path());
        CTableDefinition definition;
        for (const TableSpec &spec : Tables()) {
            ASSERT_EQ(definition.LoadTableDefinition(frmDir.path() + "/" + spec.name + ".MYI"), 0) << spec.name;
            const QStringList status = run.SaveTable(srcFolder + "/" + spec.name + ".MYI", definition);
            EXPECT_EQ(status, QStringList{"Table Script Saved"}) << spec.name;
        }
        run.Finish();
        EXPECT_EQ(ReadErrorLog(out.path() + "/ErrorLog.txt"), "");
    }
    // No data file for the empty table, one Load.sql line per data file.
    EXPECT_FALSE(QFile::exists(out.path() + "/empty_Insert.isql(0)"));
    QFile load(out.path() + "/Load.sql");
    ASSERT_TRUE(load.open(QIODevice::ReadOnly));
    const QByteArray loadBytes = load.readAll();
    EXPECT_EQ(loadBytes.count("load data local infile"), 8);
    EXPECT_TRUE(loadBytes.contains(out.path().toUtf8())) << loadBytes.left(300).toStdString();
    QString error;
    // The target database's own character set is utf8mb4, as on most servers of today.
    ASSERT_TRUE(server.Exec("DROP DATABASE IF EXISTS wr_rt_dst; CREATE DATABASE wr_rt_dst DEFAULT CHARSET utf8mb4;",
                            QString(), &error));
    for (const QString &file : QDir(out.path()).entryList({"*_Create.csql"}, QDir::Files))
        ASSERT_TRUE(server.Exec("source " + out.path() + "/" + file, "wr_rt_dst", &error)) << error.toStdString();
    ASSERT_TRUE(server.Exec("source " + out.path() + "/Load.sql", "wr_rt_dst", &error)) << error.toStdString();
    for (const TableSpec &spec : Tables()) {
        const QStringList src = SortedRows(server, kSrc, spec.name);
        const QStringList dst = SortedRows(server, "wr_rt_dst", spec.name);
        EXPECT_EQ(dst, src) << spec.name;
    }
    // The recreated columns keep their precision, scale and sign.
    const QString types = "SELECT column_name, column_type FROM information_schema.columns WHERE "
                          "table_schema='%1' AND table_name='udec' ORDER BY ordinal_position";
    EXPECT_EQ(server.Query(types.arg("wr_rt_dst")), server.Query(types.arg(kSrc)));
    EXPECT_EQ(ColumnCharsets(server, "wr_rt_dst", "cs"), ColumnCharsets(server, kSrc, "cs"));
    EXPECT_EQ(server.Query("SELECT hex(uc), hex(ucv), hex(l1), hex(u4) FROM cs WHERE id = 1", "wr_rt_dst"),
              server.Query("SELECT hex(uc), hex(ucv), hex(l1), hex(u4) FROM cs WHERE id = 1", kSrc));
    EXPECT_EQ(server.Query("SELECT COUNT(*) FROM ekey", "wr_rt_dst"), QStringList{"3"});
    // The key scripts run on the tables the create scripts made.
    {
        ScopedTempDir logDir;
        CSaveRun run(1, logDir.path());
        g_strSaveFolder = out.path();
        CTableDefinition definition;
        for (const char *key : {"fx_PK(1)", "dy_PK(1)", "two_keys_PK(2)"})
            EXPECT_EQ(SavePrimaryKey(frmDir.path(), key, &definition, nullptr, &run.errorLog), TRUE);
    }
    for (const char *table : {"fx", "dy", "two_keys"})
        ASSERT_TRUE(server.Exec("source " + out.path() + "/" + table + "_PK.ksql", "wr_rt_dst", &error))
            << table << error.toStdString();
    EXPECT_EQ(server.Query("SELECT column_name FROM information_schema.key_column_usage WHERE "
                           "table_schema='wr_rt_dst' AND table_name='two_keys' ORDER BY ordinal_position"),
              (QStringList{"a", "b"}));
    server.Exec("DROP DATABASE IF EXISTS wr_rt_dst;");
}

TEST_F(RoundTrip, ServerPathLosesNoCell)
{
    REQUIRE_SERVER();
    ScopedTempDir frmDir, out;
    ASSERT_TRUE(MakeSourceTables(server, kSrc, Tables(), frmDir.path()));
    const ScopedTimeZone zone("Asia/Kathmandu");
    // The target database's name has an accented letter.
    const QString target = QString::fromUtf8("wr_rt_srv_\xC3\xA9t\xC3\xA9");
    QString error;
    ASSERT_TRUE(server.Exec("DROP DATABASE IF EXISTS `" + target + "`; CREATE DATABASE `" + target +
                                "` DEFAULT CHARSET utf8mb4;",
                            QString(), &error));
    const QString connection = server.ConnectionString();
    ASSERT_TRUE(g_connection.Open(connection, server.user, server.password));
    g_bUsingNewDatabase = 1;
    g_strNewDatabase = target;
    const QString srcFolder = server.dataDir + "/" + kSrc;
    {
        CSaveRun run(2, out.path(), &g_connection);
        CTableDefinition definition;
        for (const TableSpec &spec : Tables()) {
            ASSERT_EQ(definition.LoadTableDefinition(frmDir.path() + "/" + spec.name + ".MYI"), 0) << spec.name;
            EXPECT_EQ(run.SaveTable(srcFolder + "/" + spec.name + ".MYI", definition), QStringList{"Table Saved"})
                << spec.name;
        }
        g_nDatabaseChoice = 1;
        for (const char *key : {"fx_PK(1)", "dy_PK(1)", "two_keys_PK(2)"})
            EXPECT_EQ(SavePrimaryKey(frmDir.path(), key, &definition, &g_connection, &run.errorLog), TRUE);
        g_nDatabaseChoice = 0;
        run.Finish();
        EXPECT_EQ(ReadErrorLog(out.path() + "/ErrorLog.txt"), "");
    }
    g_connection.Close();
    g_strNewDatabase.clear();
    g_bUsingNewDatabase = 0;
    for (const TableSpec &spec : Tables())
        EXPECT_EQ(SortedRows(server, target, spec.name), SortedRows(server, kSrc, spec.name)) << spec.name;
    EXPECT_EQ(ColumnCharsets(server, target, "cs"), ColumnCharsets(server, kSrc, "cs"));
    EXPECT_EQ(server.Query("SELECT COUNT(*) FROM ekey", target), QStringList{"3"});
    server.Exec("DROP DATABASE IF EXISTS `" + target + "`;");
}

namespace {

// The table files of the real fixtures: every .MYI with its .frm beside it.
QStringList FixtureIndexFiles()
{
    QStringList out;
    const QString root = FixturesDir();
    QDirIterator it(root, {"*.MYI"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

bool CopyTableFiles(const QString &indexPath, const QString &folder)
{
    const QString stem = indexPath.left(indexPath.size() - 4);
    const QString name = PathFileName(stem);
    for (const char *ext : {".frm", ".MYD", ".MYI"}) {
        const QString to = folder + "/" + name + ext;
        QFile::remove(to);
        if (!QFile::copy(stem + ext, to))
            return false;
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    }
    return true;
}

} // namespace

// Every table of the real classic fixtures, read in place and saved both ways; the server,
// reading a copy of the same files, is the oracle. Tables the server itself refuses to read
// (those of 4.x servers that want a repair first) are only saved and loaded.
TEST_F(RoundTrip, RealFixturesBothPaths)
{
    REQUIRE_FIXTURES();
    REQUIRE_SERVER();
    const QStringList tables = FixtureIndexFiles();
    ASSERT_FALSE(tables.isEmpty());
    QString error;
    const QString connection = server.ConnectionString();
    int compared = 0;
    for (const QString &indexPath : tables) {
        const QString table = PathFileName(indexPath).chopped(4);
        SCOPED_TRACE(indexPath.toStdString());
        ASSERT_TRUE(server.Exec("DROP DATABASE IF EXISTS wr_fxs; CREATE DATABASE wr_fxs; "
                                "DROP DATABASE IF EXISTS wr_fxd; CREATE DATABASE wr_fxd; "
                                "DROP DATABASE IF EXISTS wr_fxv; CREATE DATABASE wr_fxv;",
                                QString(), &error))
            << error.toStdString();
        ASSERT_TRUE(CopyTableFiles(indexPath, server.dataDir + "/wr_fxs"));
        server.Exec("FLUSH TABLES;");
        QString oracleError;
        QStringList oracle = server.Query("SELECT * FROM `" + table + "`", "wr_fxs", &oracleError);
        oracle.sort();

        CTableDefinition definition;
        // A definition the readers cannot load never reaches the saver (the saving thread
        // reports "Table Not Saved" for it).
        if (definition.LoadTableDefinition(indexPath) != 0)
            continue;
        ScopedTempDir out;
        {
            CSaveRun run(1, out.path());
            EXPECT_EQ(run.SaveTable(indexPath, definition), QStringList{"Table Script Saved"});
        }
        ASSERT_TRUE(server.Exec("source " + out.path() + "/" + table + "_Create.csql", "wr_fxd", &error))
            << error.toStdString();
        ASSERT_TRUE(server.Exec("source " + out.path() + "/Load.sql", "wr_fxd", &error)) << error.toStdString();

        ASSERT_TRUE(g_connection.Open(connection, server.user, server.password));
        g_bUsingNewDatabase = 1;
        g_strNewDatabase = "wr_fxv";
        {
            ScopedTempDir log;
            CSaveRun run(2, log.path(), &g_connection);
            EXPECT_EQ(run.SaveTable(indexPath, definition), QStringList{"Table Saved"});
            run.Finish();
            EXPECT_EQ(ReadErrorLog(log.path() + "/ErrorLog.txt"), "");
        }
        g_connection.Close();
        g_strNewDatabase.clear();
        g_bUsingNewDatabase = 0;

        if (!oracleError.isEmpty())
            continue;
        ++compared;
        QStringList script = SortedRows(server, "wr_fxd", table);
        QStringList direct = SortedRows(server, "wr_fxv", table);
        if (table == "bug19371") {
            // A 4.1 server padded VARBINARY values with spaces; the rows read back carry the
            // values without that padding (what the server itself shows after REPAIR).
            for (QStringList *rows : {&oracle, &script, &direct}) {
                for (QString &row : *rows) {
                    QStringList cells = row.split('\t');
                    for (QString &cell : cells) {
                        while (cell.endsWith(' '))
                            cell.chop(1);
                    }
                    row = cells.join('\t');
                }
            }
        }
        EXPECT_EQ(script, oracle);
        EXPECT_EQ(direct, oracle);
    }
    EXPECT_GE(compared, 10);
    server.Exec("DROP DATABASE IF EXISTS wr_fxs; DROP DATABASE IF EXISTS wr_fxd; DROP DATABASE IF EXISTS wr_fxv;");
}

// A damaged .MYI (its header unusable) leaves the rows to be read by the definition alone;
// they still come back whole.
TEST_F(RoundTrip, DamagedIndexFileScriptPath)
{
    REQUIRE_SERVER();
    ScopedTempDir frmDir, copy, out;
    ASSERT_TRUE(MakeSourceTables(server, kSrc, Tables(), frmDir.path()));
    const QString srcFolder = server.dataDir + "/" + kSrc;
    const QStringList tables{"fx", "dy", "nokey"};
    {
        CSaveRun run(1, out.path());
        CTableDefinition definition;
        for (const QString &name : tables) {
            ASSERT_TRUE(QFile::copy(srcFolder + "/" + name + ".MYD", copy.path() + "/" + name + ".MYD"));
            QFile index(copy.path() + "/" + name + ".MYI");
            ASSERT_TRUE(index.open(QIODevice::WriteOnly));
            index.write(QByteArray(2048, '\xEE'));
            index.close();
            ASSERT_EQ(definition.LoadTableDefinition(frmDir.path() + "/" + name + ".MYI"), 0);
            EXPECT_EQ(run.SaveTable(copy.path() + "/" + name + ".MYI", definition), QStringList{"Table Script Saved"});
        }
    }
    ASSERT_NO_FATAL_FAILURE(LoadSavedScripts(server, out.path(), "wr_rt_dmg", tables));
    for (const QString &name : tables)
        EXPECT_EQ(SortedRows(server, "wr_rt_dmg", name), SortedRows(server, kSrc, name)) << name.toStdString();
    server.Exec("DROP DATABASE IF EXISTS wr_rt_dmg;");
}

// A table whose every INSERT the server refuses (the saving user may create tables but not
// fill them): the summary does not say saved, and the log gives the count and the server's
// reason.
TEST_F(RoundTrip, EveryInsertRefusedIsNotReportedSaved)
{
    REQUIRE_SERVER();
    ScopedTempDir frmDir, out;
    ASSERT_TRUE(MakeSourceTables(server, kSrc, Tables(), frmDir.path()));
    QString error;
    ASSERT_TRUE(server.Exec("DROP DATABASE IF EXISTS wr_rt_ref; CREATE DATABASE wr_rt_ref; "
                            "DROP USER IF EXISTS 'wr_noins'@'%'; CREATE USER 'wr_noins'@'%' IDENTIFIED BY 'x1-y2'; "
                            "GRANT CREATE, DROP, SELECT ON wr_rt_ref.* TO 'wr_noins'@'%';",
                            QString(), &error))
        << error.toStdString();
    const QString connection = server.ConnectionString();
    ASSERT_TRUE(g_connection.Open(connection, "wr_noins", "x1-y2"));
    g_bUsingNewDatabase = 1;
    g_strNewDatabase = "wr_rt_ref";
    QStringList status;
    {
        CSaveRun run(2, out.path(), &g_connection);
        CTableDefinition definition;
        ASSERT_EQ(definition.LoadTableDefinition(frmDir.path() + "/fx.MYI"), 0);
        status = run.SaveTable(server.dataDir + "/" + kSrc + "/fx.MYI", definition);
        run.Finish();
    }
    g_connection.Close();
    g_strNewDatabase.clear();
    g_bUsingNewDatabase = 0;
    server.Exec("DROP USER IF EXISTS 'wr_noins'@'%';");
    EXPECT_EQ(status, QStringList{"Table not Saved"});
    const QString log = ReadErrorLog(out.path() + "/ErrorLog.txt");
    EXPECT_TRUE(log.contains("fx : 5 of 5 rows were refused by the server; the first error: INSERT command denied"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("fx : the index header counts 5 rows; 0 rows were saved")) << log.toStdString();
    EXPECT_EQ(server.Query("SELECT COUNT(*) FROM fx", "wr_rt_ref"), QStringList{"0"});
    server.Exec("DROP DATABASE IF EXISTS wr_rt_ref;");
}
