// A saved database loads back as it was, whichever client and session load it: tables made by
// the real server in a database with a character set of its own are saved both ways; the
// script save is loaded by the README's recipe under LANG=C (a latin1 client) in a +05:00
// session. The recreated tables, triggers and database are compared with the originals
// (SHOW CREATE TABLE, CHECKSUM TABLE, SHOW CREATE TRIGGER, the database's defaults): the
// primary key and AUTO_INCREMENT come with the table when its key leaf is not ticked, and
// the other keys go in one statement, a refused one leaving the others in place.
#include "platform/file_names.h"
#include "saving/ado_connection.h"
#include "saving/ado_recordset.h"
#include "saving/database_script.h"
#include "saving/key_writer.h"
#include "saving/save_settings.h"
#include "saving/trigger_writer.h"
#include "support/qstring_printer.h"
#include "support/exact_recreation.h"
#include "support/save_runner.h"
#include "support/server_reading.h"
#include "support/server_databases_fixture.h"
#include "support/test_env.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/run_state.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

const char *const kSrc = "kload_src";
const char *const kRecipe = "kload_recipe";
const char *const kServer = "kload_server";
const char *const kDamaged = "kload_damaged";

// The README's recipe for loading a script save, as a shell script run in the save folder:
// "mariadb -u root -p" stands for the test server's client, in a session at +05:00.
const char *const kRecipeScript = R"(
m() { mariadb --protocol=TCP -h "$HOST" -P "$PORT" -u "$USER" --init-command="SET time_zone='+05:00'" "$@"; }
m -N -e 'SELECT @@character_set_client' > client_charset.txt
m -e "CREATE DATABASE $DB"
[ -e Database.sql ] && m "$DB" < Database.sql
for f in *_Create.csql; do m "$DB" < "$f"; done
m --local-infile=1 --show-warnings "$DB" < Load.sql
for f in *_View.vsql; do
  [ -e "$f" ] && m "$DB" < "$f"
done
awk 'FNR == 1 { print $2, FILENAME }' *_Trigger.tsql 2>/dev/null | sort -n |
  while read -r n f; do m "$DB" < "$f"; done
for f in *_PK.ksql; do
  [ -e "$f" ] && m --force "$DB" < "$f"
done
exit 0
)";

// Runs the recipe under LANG=C in folder into db; its error output (the server's reasons for
// what it refused) goes to *errors.
void LoadByRecipe(const TestServer &server, const QString &folder, const QString &db, QString *errors)
{
    QProcess p;
    QProcessEnvironment env = ClientShellEnvironment(server);
    env.insert("LANG", "C");
    env.insert("LC_ALL", "C");
    env.insert("DB", db);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start("bash", {"-c", kRecipeScript});
    ASSERT_TRUE(p.waitForStarted(10000));
    ASSERT_TRUE(p.waitForFinished(300000));
    *errors = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << errors->toStdString();
    // The recipe ran in a client that talks latin1.
    QFile charset(folder + "/client_charset.txt");
    ASSERT_TRUE(charset.open(QIODevice::ReadOnly));
    EXPECT_EQ(charset.readAll().trimmed(), "latin1");
}

// SHOW CREATE TRIGGER's row without its time.
QString CreateTrigger(const TestServer &server, const QString &db, const QString &trigger)
{
    return server.Query("SHOW CREATE TRIGGER `" + trigger + "`", db).value(0).section('\t', 0, 5);
}

QString DatabaseDefaults(const TestServer &server, const QString &db)
{
    return server.Query("SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
                        "WHERE SCHEMA_NAME = '" + db + "'")
        .value(0);
}

// Sends the server mode's new-database statement for the folder, as the Saving Mode dialog does.
void CreateNewDatabase(const TestServer &server, const QString &db, const QString &folder)
{
    server.Exec("DROP DATABASE IF EXISTS `" + db + "`");
    CADOConnection connection;
    ASSERT_TRUE(connection.Open(server.ConnectionString(), server.user, server.password));
    CADORecordset recordset(&connection);
    ASSERT_TRUE(recordset.Open(CreateDatabaseStatement(db, folder), 1)) << recordset.m_strLastError.toStdString();
}

// Saves tables (their keys only for keyed ones, the triggers after them) as scripts into
// folder, or into db on the server; the error log's text goes to *log.
void Save(const TestServer &server, int mode, const QString &source, const QStringList &tables,
          const QStringList &keyed, const QStringList &triggers, const QString &folder, const QString &db, QString *log)
{
    if (mode == 2) {
        ASSERT_NO_FATAL_FAILURE(CreateNewDatabase(server, db, source));
        ASSERT_TRUE(g_connection.Open(server.ConnectionString(), server.user, server.password));
        g_bUsingNewDatabase = 1;
        g_nDatabaseChoice = 1;
        g_strNewDatabase = db;
    }
    {
        CSaveRun run(mode, folder, mode == 2 ? &g_connection : nullptr);
        CTableDefinition definition;
        for (const QString &table : tables) {
            ASSERT_EQ(definition.LoadTableDefinition(source + "/" + table + ".MYI"), 0) << table.toStdString();
            run.SaveTable(source + "/" + table + ".MYI", definition);
        }
        for (const QString &table : keyed)
            SaveTableKeys(source, table + "_PK(1)", &definition, mode == 2 ? &g_connection : nullptr, &run.errorLog);
        for (const QString &trigger : triggers) {
            EXPECT_EQ(SaveTrigger(source, trigger, GetTriggerTable(source, trigger),
                                  mode == 2 ? &g_connection : nullptr, &run.errorLog),
                      TRUE);
        }
        if (mode == 1) {
            EXPECT_TRUE(WriteDatabaseScript(source, folder, &run.errorLog));
        }
        run.Finish();
    }
    if (mode == 2) {
        g_connection.Close();
        g_strNewDatabase.clear();
        g_bUsingNewDatabase = 0;
        g_nDatabaseChoice = 0;
    }
    *log = ReadErrorLog(folder + "/ErrorLog.txt");
}

} // namespace

class KeyLoading : public CServerDatabasesTest
{
protected:
    KeyLoading() : CServerDatabasesTest({kSrc, kRecipe, kServer, kDamaged}) {}
};

// The folder's tables, trigger and database come back the same both ways: a table whose key
// leaf is not ticked keeps its primary key and AUTO_INCREMENT; a TIMESTAMP default and
// column names past ASCII survive a latin1 client in another time zone; the trigger's body
// keeps its line breaks; the database keeps db.opt's character set and collation.
TEST_F(KeyLoading, TablesTriggersAndDatabaseComeBackAsTheyWere)
{
    QString error;
    ASSERT_TRUE(server.Exec(QString("DROP DATABASE IF EXISTS %1; "
                                    "CREATE DATABASE %1 CHARACTER SET cp1251 COLLATE cp1251_bulgarian_ci;")
                                .arg(kSrc),
                            QString(), &error))
        << error.toStdString();
    ASSERT_TRUE(server.Exec(
        "SET NAMES utf8mb4;"
        "CREATE TABLE logs (id INT NOT NULL AUTO_INCREMENT, `pr\xC3\xA9nom` VARCHAR(20) CHARACTER SET utf8mb4 NOT NULL "
        "DEFAULT '', ts TIMESTAMP NOT NULL DEFAULT '2020-01-02 03:04:05', u INT, k INT, PRIMARY KEY (id), "
        "UNIQUE KEY uu (u), KEY kk (k), KEY kp (`pr\xC3\xA9nom`), KEY kt (ts, k)) ENGINE=MyISAM;"
        "INSERT INTO logs (`pr\xC3\xA9nom`, u, k) VALUES ('\xC3\xA9t\xC3\xA9', 1, 5), ('b', 2, 5), ('c', 3, NULL), "
        "('d', 4, 6);"
        "DELETE FROM logs WHERE id = 4;"
        "CREATE TABLE pkonly (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, `pr\xC3\xA9nom` VARCHAR(20), "
        "ts TIMESTAMP NOT NULL DEFAULT '2020-01-02 03:04:05', n INT) ENGINE=MyISAM;"
        "INSERT INTO pkonly (id, `pr\xC3\xA9nom`, n) VALUES (0, '\xD0\xBD\xD1\x83\xD0\xBB\xD1\x8C', 0), (7, 'sept', 7);"
        // NO_AUTO_CREATE_USER of the server's default mode is not made again (the README).
        "SET sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';"
        "\nDELIMITER $$\n"
        "CREATE TRIGGER trg BEFORE INSERT ON logs FOR EACH ROW\n"
        "BEGIN\n"
        "  IF NEW.k IS NULL THEN\n"
        "    SET NEW.k = 1;\n"
        "  END IF;\n"
        "\n"
        "  SET NEW.`pr\xC3\xA9nom` = CONCAT(NEW.`pr\xC3\xA9nom`, '\n');\n"
        "END$$\n"
        "DELIMITER ;\n"
        "FLUSH TABLES;",
        kSrc, &error))
        << error.toStdString();
    const QString source = server.dataDir + "/" + kSrc;
    const QStringList tables{"logs", "pkonly"};

    ScopedTempDir scripts, logs;
    QString scriptLog, serverLog, recipeErrors;
    // The key leaf of pkonly is not ticked.
    ASSERT_NO_FATAL_FAILURE(Save(server, 1, source, tables, {"logs"}, {"trg"}, scripts.path(), kRecipe, &scriptLog));
    ASSERT_NO_FATAL_FAILURE(LoadByRecipe(server, scripts.path(), kRecipe, &recipeErrors));
    ASSERT_NO_FATAL_FAILURE(Save(server, 2, source, tables, {"logs"}, {"trg"}, logs.path(), kServer, &serverLog));
    EXPECT_EQ(scriptLog, "");
    EXPECT_EQ(serverLog, "");
    EXPECT_EQ(recipeErrors, "");

    const QString defaults = DatabaseDefaults(server, kSrc);
    EXPECT_EQ(defaults, "cp1251\tcp1251_bulgarian_ci");
    for (const char *db : {kRecipe, kServer}) {
        EXPECT_EQ(DatabaseDefaults(server, db), defaults) << db;
        for (const QString &table : tables) {
            EXPECT_EQ(ShowCreateTable(server, db, table), ShowCreateTable(server, kSrc, table)) << db << " " << table.toStdString();
            EXPECT_EQ(TableChecksum(server, db, table), TableChecksum(server, kSrc, table)) << db << " " << table.toStdString();
        }
        EXPECT_EQ(CreateTrigger(server, db, "trg"), CreateTrigger(server, kSrc, "trg")) << db;
        // The counters go on alike, past the deleted row and past the kept 0.
        for (const char *insert : {"INSERT INTO logs (u) VALUES (9)", "INSERT INTO pkonly (n) VALUES (8)"}) {
            ASSERT_TRUE(server.Exec(insert, db, &error)) << db << error.toStdString();
        }
        EXPECT_EQ(server.Query("SELECT id, k FROM logs WHERE u = 9", db), (QStringList{"5\t1"})) << db;
        EXPECT_EQ(server.Query("SELECT id FROM pkonly WHERE n = 8", db), (QStringList{"8"})) << db;
    }
    // Every script the save wrote sets the character set its bytes are in, and puts the
    // session's back.
    for (const QString &file : QDir(scripts.path()).entryList({"*.csql", "*.ksql", "*.tsql", "Load.sql"})) {
        QFile f(scripts.path() + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        EXPECT_TRUE(text.contains("SET NAMES utf8mb4;") || text.contains("SET character_set_client = utf8mb4;"))
            << file.toStdString();
        EXPECT_TRUE(text.contains("SET character_set_client = @saved_cs_client;")) << file.toStdString();
    }
}

// A key the server refuses (a UNIQUE key over rows that repeat its value) leaves the other
// keys in place, and its reason is told, in both modes and by the README's recipe; rows that
// repeat a primary key value are all kept in both modes, without the key.
TEST_F(KeyLoading, ARefusedKeyLeavesTheOthersAndIsTold)
{
    ASSERT_TRUE(RecreateDatabase(server, kDamaged));
    QString error;
    ASSERT_TRUE(server.Exec("CREATE TABLE dup (a INT, b INT, c INT, KEY ka (a), KEY kb (b), KEY kc (c)) ENGINE=MyISAM;"
                            "INSERT INTO dup VALUES (1, 1, 1), (1, 2, 2), (2, 3, 3);"
                            "CREATE TABLE dupfrm (a INT, b INT, c INT, UNIQUE KEY ka (a), KEY kb (b), KEY kc (c)) "
                            "ENGINE=MyISAM;"
                            "CREATE TABLE pk (id INT NOT NULL, b INT, KEY ki (id), KEY kb (b)) ENGINE=MyISAM;"
                            "INSERT INTO pk VALUES (1, 1), (1, 2), (2, 3);"
                            "CREATE TABLE pkfrm (id INT NOT NULL, b INT, PRIMARY KEY (id), KEY kb (b)) ENGINE=MyISAM;"
                            "FLUSH TABLES;",
                            kDamaged, &error))
        << error.toStdString();
    ScopedTempDir folder, scripts, logs;
    const QString from = server.dataDir + "/" + kDamaged;
    for (const QString &table : {QString("dup"), QString("pk")}) {
        ASSERT_TRUE(QFile::copy(from + "/" + table + ".MYD", folder.path() + "/" + table + ".MYD"));
        ASSERT_TRUE(QFile::copy(from + "/" + table + ".MYI", folder.path() + "/" + table + ".MYI"));
        ASSERT_TRUE(QFile::copy(from + "/" + table + "frm.frm", folder.path() + "/" + table + ".frm"));
    }
    QString scriptLog, serverLog, recipeErrors;
    ASSERT_NO_FATAL_FAILURE(Save(server, 1, folder.path(), {"dup", "pk"}, {"dup", "pk"}, {}, scripts.path(), kRecipe, &scriptLog));
    ASSERT_NO_FATAL_FAILURE(LoadByRecipe(server, scripts.path(), kRecipe, &recipeErrors));
    ASSERT_NO_FATAL_FAILURE(
        Save(server, 2, folder.path(), {"dup", "pk"}, {"dup", "pk"}, {}, logs.path(), kServer, &serverLog));

    // The recipe: the statement of all keys is refused, then ka alone, with the reason;
    // kb and kc are added.
    EXPECT_EQ(recipeErrors.count("Duplicate entry '1' for key 'ka'"), 2) << recipeErrors.toStdString();
    EXPECT_EQ(server.Query("SELECT a, b FROM dup ORDER BY b", kRecipe), (QStringList{"1\t1", "1\t2", "2\t3"}));
    const QString withoutKa = ShowCreateTable(server, kRecipe, "dup");
    EXPECT_TRUE(withoutKa.contains("KEY `kb` (`b`)")) << withoutKa.toStdString();
    EXPECT_TRUE(withoutKa.contains("KEY `kc` (`c`)")) << withoutKa.toStdString();
    EXPECT_FALSE(withoutKa.contains("`ka`")) << withoutKa.toStdString();
    // LOAD DATA would skip a row that repeats a primary key value with a mere warning: the
    // script makes that table without the key, and says so.
    EXPECT_EQ(server.Query("SELECT id, b FROM pk ORDER BY b", kRecipe), (QStringList{"1\t1", "1\t2", "2\t3"}));
    EXPECT_TRUE(scriptLog.contains("pk : the primary key was not recreated, as rows repeat its values; every row is "
                                   "kept"))
        << scriptLog.toStdString();

    // Server mode: the same keys, the reason in the log; the table whose rows repeat its
    // primary key keeps them all and its other key.
    EXPECT_EQ(ShowCreateTable(server, kServer, "dup"), withoutKa);
    EXPECT_TRUE(serverLog.contains("dup : key `ka` was not added: ")) << serverLog.toStdString();
    EXPECT_TRUE(serverLog.contains("Duplicate entry '1' for key 'ka'")) << serverLog.toStdString();
    EXPECT_TRUE(serverLog.contains("pk : the primary key was not recreated, as rows repeat its values (")) << serverLog.toStdString();
    // The rows that share key values are named too, before any key is sent.
    EXPECT_TRUE(serverLog.contains("dup : key `ka` holds the value ('1') in 2 rows that differ elsewhere"))
        << serverLog.toStdString();
    EXPECT_TRUE(serverLog.contains("pk : key `PRIMARY` holds the value ('1') in 2 rows that differ elsewhere"))
        << serverLog.toStdString();
    EXPECT_EQ(serverLog.count("\r\n"), 4) << serverLog.toStdString();
    EXPECT_EQ(server.Query("SELECT id, b FROM pk ORDER BY b", kServer), (QStringList{"1\t1", "1\t2", "2\t3"}));
    const QString pk = ShowCreateTable(server, kServer, "pk");
    EXPECT_FALSE(pk.contains("PRIMARY KEY")) << pk.toStdString();
    EXPECT_TRUE(pk.contains("KEY `kb` (`b`)")) << pk.toStdString();
}

// db.opt's defaults are taken only as plain names: a damaged file puts nothing else into the
// new database's statement.
TEST(DatabaseOptions, OnlyPlainNamesAreTaken)
{
    struct Case
    {
        const char *file;
        const char *sql;
    };
    const Case cases[] = {
        {"default-character-set=utf8mb4\ndefault-collation=utf8mb4_unicode_ci\n",
         " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"},
        {"default-character-set=cp1251\r\ndefault-collation=cp1251_bulgarian_ci\r\n",
         " CHARACTER SET cp1251 COLLATE cp1251_bulgarian_ci"},
        {"default-character-set=latin1\n", " CHARACTER SET latin1"},
        {"default-character-set=latin1; DROP DATABASE x\ndefault-collation=latin1_bin\n", " COLLATE latin1_bin"},
        {"default-collation=a'b\n", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DatabaseOptionsSql(ParseDatabaseOptions(c.file)), QString(c.sql)) << c.file;
    ScopedTempDir none;
    EXPECT_EQ(CreateDatabaseStatement(QString::fromUtf8("r\xC3\xA9"), none.path()),
              QString::fromLatin1("create database `r\xC3\xA9` ;"));
}
