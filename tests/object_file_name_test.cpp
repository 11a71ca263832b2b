// Names in file names: the server writes a table, view, trigger or database name that is not
// plain [0-9A-Za-z_] in its "filename" form ("my-table" as "my@002dtable"). The program reads
// the object's real name back from it, recreates the object under that name, and still reads
// the names of 5.0 folders (written as they are) unchanged.
#include "saving/ado_connection.h"
#include "saving/ado_recordset.h"
#include "saving/key_writer.h"
#include "saving/save_settings.h"
#include "saving/trigger_writer.h"
#include "saving/view_writer.h"
#include "support/qstring_printer.h"
#include "support/save_runner.h"
#include "support/server_databases_fixture.h"
#include "support/source_tables.h"
#include "support/test_env.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/folder/backquoted_name.h"
#include "tablefiles/folder/object_file_name.h"
#include "tablefiles/folder/trigger_file.h"

#include <QDir>
#include <QFile>
#include <QSet>

TEST(BackquotedName, DoubledBackquotesAreOneAndAnUnclosedNameIsNone)
{
    struct Case
    {
        const char *text; // UTF-8
        qsizetype at;
        qsizetype end;    // -1: no name
        const char *name; // UTF-8
    } const cases[] = {
        {"`abc`", 0, 5, "abc"},
        {"x.`t`.`u`", 2, 5, "t"},
        {"`a``b`.`c`", 0, 6, "a`b"},
        {"````", 0, 4, "`"},
        {"``", 0, 2, ""},
        {"`caf\xc3\xa9` x", 0, 6, "caf\xc3\xa9"},
        {"`abc", 0, -1, ""},
        {"`a``", 0, -1, ""},
        {"`", 0, -1, ""},
    };
    for (const Case &c : cases) {
        QString name = QStringLiteral("left over");
        EXPECT_EQ(ReadBackquotedName(QString::fromUtf8(c.text), c.at, name), c.end) << c.text;
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.text;
    }
    // A trigger's name read from its statement: quoted, qualified, or cut short.
    EXPECT_EQ(TriggerNameOfBody(QStringLiteral("CREATE DEFINER=`r`@`h` TRIGGER `a``b` BEFORE INSERT")),
              QStringLiteral("a`b"));
    EXPECT_EQ(TriggerNameOfBody(QStringLiteral("CREATE TRIGGER `db`.`t1` AFTER")), QStringLiteral("t1"));
    EXPECT_EQ(TriggerNameOfBody(QStringLiteral("CREATE TRIGGER `t1")), QString());
}

TEST(ObjectFileName, DecodesTheServersFormsAndLeavesOtherNamesAsTheyAre)
{
    struct Case
    {
        const char *stem;
        const char *name; // UTF-8
    } const cases[] = {
        {"plain_Name09", "plain_Name09"},
        {"my@002dtable", "my-table"},
        {"a@0020b@002ec", "a b.c"},
        {"@0G@0g", "\xC3\x80\xC3\xA0"},           // two-character forms at the start of the table
        {"t@002f@005c", "t/\\"},                   // a decoded name may hold a separator
        {"@65e5@672c", "\xE6\x97\xA5\xE6\x9C\xAC"}, // hex forms for letters without a pair
        {"x@@@", "x"},                             // "@@@" stands for nothing
        // Not the server's form: a 5.0 name, a temporary table, a partition's files, a
        // cut-short or upper-case hex form, a NUL or a lone surrogate. Read as they are.
        {"my-table", "my-table"},
        {"#sql-1a2_3", "#sql-1a2_3"},
        {"t#P#p0", "t#P#p0"},
        {"a@002", "a@002"},
        {"a@002D", "a@002D"},
        {"a@zz", "a@zz"},
        {"a@0000", "a@0000"},
        {"a@d800", "a@d800"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ObjectNameFromFileName(QString::fromUtf8(c.stem)), QString::fromUtf8(c.name)) << c.stem;
}

namespace {

// Names of every kind the server's file names have a form for: ASCII punctuation, accented
// Latin, Greek, Cyrillic, Armenian, Roman numerals, circled and full-width letters, and
// letters with no pair (CJK).
const char *const kOddNames[] = {
    "my-table", "a b.c", "x$y", "caf\xC3\xA9", "\xC3\x85ngstr\xC3\xB6m", "\xC4\xB3s",
    "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1", "\xD0\xB6\xD1\x83\xD0\xBA", "\xD4\xB1\xD5\xA2",
    "\xE2\x85\xA3", "\xE2\x93\x90\xE2\x92\xB7", "\xEF\xBD\x97\xEF\xBC\xA9", "\xE6\x97\xA5\xE6\x9C\xAC",
    "\xE1\xBA\xA0\xE1\xBC\x88", "per%cent", "q'uote", "back`tick",
};

QString Utf8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class ObjectFileNameServer : public CServerDatabasesTest
{
protected:
    ObjectFileNameServer() : CServerDatabasesTest({"nm_codes", "nm-src", "nm_dst", "nm_srv_dst"}) {}
};

// The server is the oracle: every table it made is named by its file as our decoding reads
// it, and our encoding gives the very file name it wrote.
TEST_F(ObjectFileNameServer, EveryFileNameTheServerWritesDecodesToItsTable)
{
    REQUIRE_SERVER();
    QString error;
    ASSERT_TRUE(RecreateDatabase(server, "nm_codes"));
    QString sql;
    for (const char *name : kOddNames) {
        QString quoted = Utf8(name);
        quoted.replace("`", "``");
        sql += "CREATE TABLE `" + quoted + "` (a INT) ENGINE=MyISAM;\n";
    }
    ASSERT_TRUE(server.Exec(sql, "nm_codes", &error)) << error.toStdString();
    QSet<QString> stems;
    for (const QString &file : QDir(server.dataDir + "/nm_codes").entryList({"*.frm"}, QDir::Files))
        stems.insert(file.chopped(4));
    ASSERT_EQ(stems.size(), int(std::size(kOddNames)));
    for (const char *name : kOddNames) {
        const QString stem = FileNameFromObjectName(Utf8(name));
        EXPECT_TRUE(stems.contains(stem)) << name << " -> " << stem.toStdString();
        EXPECT_EQ(ObjectNameFromFileName(stem), Utf8(name)) << stem.toStdString();
    }
}

namespace {

// A database, table, view and trigger whose names all need the file-name form; the table
// has a primary key and rows.
bool MakeOddSource(const TestServer &server)
{
    QString error;
    const bool ok = server.Exec(Utf8("DROP DATABASE IF EXISTS `nm-src`; CREATE DATABASE `nm-src` DEFAULT CHARSET utf8mb4;\n"
                                     "USE `nm-src`;\n"
                                     "CREATE TABLE `my-tabl\xC3\xA9` (id INT NOT NULL, v VARCHAR(10), PRIMARY KEY (id)) "
                                     "ENGINE=MyISAM;\n"
                                     "INSERT INTO `my-tabl\xC3\xA9` VALUES (1, 'a'), (2, '\xC3\xA9t\xC3\xA9'), (3, NULL);\n"
                                     "CREATE VIEW `v-\xCE\xA9` AS SELECT id, v FROM `nm-src`.`my-tabl\xC3\xA9` WHERE id > 1;\n"
                                     "CREATE TRIGGER `trg-\xC3\xA9` BEFORE INSERT ON `my-tabl\xC3\xA9` FOR EACH ROW "
                                     "SET NEW.v = CONCAT(NEW.v, '!');\n"
                                     "FLUSH TABLES;\n"),
                                QString(), &error);
    EXPECT_TRUE(ok) << error.toStdString();
    return ok;
}

const char *const kTable = "my-tabl\xC3\xA9";
const char *const kView = "v-\xCE\xA9";
const char *const kTrigger = "trg-\xC3\xA9";

// What the target holds: its tables and views, its triggers with their tables, the key's
// columns, and the rows of the table after one more INSERT (which the trigger changes).
QStringList TargetObjects(const TestServer &server, const QString &db)
{
    QStringList out = server.Query("SELECT table_name, table_type FROM information_schema.tables WHERE table_schema='" +
                                   db + "' ORDER BY table_name");
    out << server.Query("SELECT trigger_name, event_object_table FROM information_schema.triggers WHERE "
                        "trigger_schema='" + db + "'");
    out << server.Query("SELECT table_name, column_name FROM information_schema.key_column_usage WHERE "
                        "table_schema='" + db + "' AND constraint_name='PRIMARY'");
    out << server.Query(Utf8("SELECT * FROM `v-\xCE\xA9` ORDER BY id"), db);
    return out;
}

} // namespace

// Saved as scripts and loaded by the real client: the table, its rows, key, view and trigger
// come back under their own names; the files written keep the safe file-name forms.
TEST_F(ObjectFileNameServer, ScriptSaveRecreatesEveryObjectUnderItsOwnName)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(MakeOddSource(server));
    const QString dbPath = server.dataDir + "/" + FileNameFromObjectName("nm-src");
    ASSERT_TRUE(QDir(dbPath).exists()) << dbPath.toStdString();
    const QString tableStem = FileNameFromObjectName(Utf8(kTable));
    const QString viewStem = FileNameFromObjectName(Utf8(kView));
    const QString triggerStem = FileNameFromObjectName(Utf8(kTrigger));
    ASSERT_TRUE(QFile::exists(dbPath + "/" + tableStem + ".MYI"));
    ASSERT_TRUE(QFile::exists(dbPath + "/" + triggerStem + ".TRN"));
    // The trigger's file names its table by the real name; its table's files are found.
    EXPECT_EQ(GetTriggerTable(dbPath, triggerStem), tableStem);

    ScopedTempDir out;
    {
        CSaveRun run(1, out.path());
        CTableDefinition definition;
        ASSERT_EQ(definition.LoadTableDefinition(dbPath + "/" + tableStem + ".MYI"), 0);
        EXPECT_EQ(run.SaveTable(dbPath + "/" + tableStem + ".MYI", definition), QStringList{"Table Script Saved"});
        EXPECT_EQ(SaveView(dbPath, viewStem, nullptr, &run.errorLog), TRUE);
        EXPECT_EQ(SaveTrigger(dbPath, triggerStem, GetTriggerTable(dbPath, triggerStem), nullptr, &run.errorLog), TRUE);
        EXPECT_EQ(SavePrimaryKey(dbPath, tableStem + "_PK(1)", &definition, nullptr, &run.errorLog), TRUE);
        run.Finish();
        EXPECT_EQ(ReadErrorLog(out.path() + "/ErrorLog.txt"), "");
    }
    // Every file written is named by the stems (no separator can come from a name).
    QStringList written = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(written, (QStringList{"ErrorLog.txt", "Load.sql", tableStem + "_Create.csql", tableStem + "_Insert.isql(0)",
                                    tableStem + "_PK.ksql", triggerStem + "_Trigger.tsql", viewStem + "_View.vsql"}));

    QString error;
    ASSERT_TRUE(RecreateDatabase(server, "nm_dst"));
    for (const QString &file : {tableStem + "_Create.csql", QString("Load.sql"), tableStem + "_PK.ksql",
                                viewStem + "_View.vsql", triggerStem + "_Trigger.tsql"})
        ASSERT_TRUE(server.Exec("source " + out.path() + "/" + file, "nm_dst", &error)) << file.toStdString() << error.toStdString();
    EXPECT_EQ(SortedRows(server, "nm_dst", Utf8(kTable)), SortedRows(server, "nm-src", Utf8(kTable)));
    const QString insert = Utf8("INSERT INTO `my-tabl\xC3\xA9` VALUES (4, 'x')");
    ASSERT_TRUE(server.Exec(insert, "nm-src", &error)) << error.toStdString();
    ASSERT_TRUE(server.Exec(insert, "nm_dst", &error)) << error.toStdString();
    const QStringList source = TargetObjects(server, "nm-src");
    // The table and the view, the trigger, the key's column, the view's three rows.
    EXPECT_EQ(source.size(), 7) << source.join('|').toStdString();
    EXPECT_EQ(TargetObjects(server, "nm_dst"), source);
}

// The same, saved straight into the server.
TEST_F(ObjectFileNameServer, ServerSaveRecreatesEveryObjectUnderItsOwnName)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(MakeOddSource(server));
    const QString dbPath = server.dataDir + "/" + FileNameFromObjectName("nm-src");
    const QString tableStem = FileNameFromObjectName(Utf8(kTable));
    const QString viewStem = FileNameFromObjectName(Utf8(kView));
    const QString triggerStem = FileNameFromObjectName(Utf8(kTrigger));
    ASSERT_TRUE(RecreateDatabase(server, "nm_srv_dst"));
    ASSERT_TRUE(g_connection.Open(QString("Driver={MySQL ODBC 5.1 Driver};Server=%1;Port=%2").arg(server.host).arg(server.port),
                                  server.user, server.password));
    g_bUsingNewDatabase = 1;
    g_strNewDatabase = "nm_srv_dst";
    g_nDatabaseChoice = 1;
    ScopedTempDir out;
    {
        CSaveRun run(2, out.path(), &g_connection);
        CADORecordset(&g_connection).Open("use   `nm_srv_dst`;", 1);
        CTableDefinition definition;
        ASSERT_EQ(definition.LoadTableDefinition(dbPath + "/" + tableStem + ".MYI"), 0);
        EXPECT_EQ(run.SaveTable(dbPath + "/" + tableStem + ".MYI", definition), QStringList{"Table Saved"});
        EXPECT_EQ(SavePrimaryKey(dbPath, tableStem + "_PK(1)", &definition, &g_connection, &run.errorLog), TRUE);
        EXPECT_EQ(SaveView(dbPath, viewStem, &g_connection, &run.errorLog), TRUE);
        EXPECT_EQ(SaveTrigger(dbPath, triggerStem, GetTriggerTable(dbPath, triggerStem), &g_connection, &run.errorLog),
                  TRUE);
        run.Finish();
        EXPECT_EQ(ReadErrorLog(out.path() + "/ErrorLog.txt"), "");
    }
    g_connection.Close();
    g_strNewDatabase.clear();
    g_bUsingNewDatabase = 0;
    g_nDatabaseChoice = 0;
    EXPECT_EQ(SortedRows(server, "nm_srv_dst", Utf8(kTable)), SortedRows(server, "nm-src", Utf8(kTable)));
    QString error;
    const QString insert = Utf8("INSERT INTO `my-tabl\xC3\xA9` VALUES (4, 'x')");
    ASSERT_TRUE(server.Exec(insert, "nm-src", &error)) << error.toStdString();
    ASSERT_TRUE(server.Exec(insert, "nm_srv_dst", &error)) << error.toStdString();
    EXPECT_EQ(TargetObjects(server, "nm_srv_dst"), TargetObjects(server, "nm-src"));
}
