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
#include "tablefiles/run_state.h"
#include "tablefiles/table_definition.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

struct TableSpec
{
    const char *name;
    QStringList columns;
    const char *options;
    QStringList statements; // run after the table is made
};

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
    return t;
}

} // namespace

class RoundTrip : public CServerDatabasesTest
{
};

TEST_F(RoundTrip, ScriptPathLosesNoCell)
{
    REQUIRE_SERVER();
    ScopedTempDir frmDir, out;
    ASSERT_TRUE(MakeSourceTables(server, kSrc, Tables(), frmDir.path()));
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
    EXPECT_EQ(load.readAll().count("load data local infile"), 6);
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
    QString error;
    ASSERT_TRUE(server.Exec("DROP DATABASE IF EXISTS wr_rt_srv; CREATE DATABASE wr_rt_srv DEFAULT CHARSET utf8mb4;",
                            QString(), &error));
    const QString connection = QString("Driver={MySQL ODBC 5.1 Driver};Server=%1;Port=%2").arg(server.host).arg(server.port);
    ASSERT_TRUE(g_connection.Open(connection, server.user, server.password));
    g_bUsingNewDatabase = 1;
    g_strNewDatabase = "wr_rt_srv";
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
        EXPECT_EQ(SortedRows(server, "wr_rt_srv", spec.name), SortedRows(server, kSrc, spec.name)) << spec.name;
    server.Exec("DROP DATABASE IF EXISTS wr_rt_srv;");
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
    const QString connection = QString("Driver={MySQL ODBC 5.1 Driver};Server=%1;Port=%2").arg(server.host).arg(server.port);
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
