// The view, trigger and key writers and the batch file: their script bytes, the choice of a
// trigger's definition out of a .TRG file, and the real server taking what they write.
#include "platform/file_names.h"
#include "saving/ado_connection.h"
#include "saving/ado_recordset.h"
#include "saving/batch_file_writer.h"
#include "saving/error_log.h"
#include "support/file_bytes.h"
#include "support/qstring_printer.h"
#include "support/save_runner.h"
#include "saving/key_writer.h"
#include "saving/object_charset.h"
#include "saving/object_file.h"
#include "saving/save_settings.h"
#include "saving/trigger_sql_mode.h"
#include "saving/trigger_writer.h"
#include "saving/view_writer.h"
#include "support/definition_maker.h"
#include "support/test_env.h"
#include "tablefiles/definition/table_definition.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>

namespace {

// Runs script through the client's source command (its delimiter lines need the client).
::testing::AssertionResult SourceScript(const TestServer &server, const QByteArray &script)
{
    ScopedTempDir tmp;
    const QString sql = tmp.path() + "/setup.sql";
    if (!WriteFileBytes(sql, script))
        return ::testing::AssertionFailure() << "cannot write " << sql.toStdString();
    QString error;
    if (!server.Exec("source " + sql, QString(), &error))
        return ::testing::AssertionFailure() << error.toStdString();
    return ::testing::AssertionSuccess();
}

// Script mode into a folder, restoring the run's globals afterwards.
struct ScriptRun
{
    explicit ScriptRun(const QString &folder, int mode = 1)
    {
        g_nSaveMode = mode;
        g_strSaveFolder = folder;
        g_nDatabaseChoice = 2;
    }
    ~ScriptRun()
    {
        g_nSaveMode = 0;
        g_strSaveFolder.clear();
        g_nDatabaseChoice = 0;
        g_strExistingDatabase.clear();
    }
};

} // namespace

TEST(ViewWriter, QueryFromTheViewFile)
{
    const QByteArray frm = "TYPE=VIEW\nquery=select `shop`.`t`.`a` AS `a` from `shop`.`t` join `other`.`u` "
                           "where `shop`.`t`.`b` <> \\'q\\\\\\'\"\\'\nmd5=0123\nupdatable=1\n";
    EXPECT_EQ(ViewQueryFromFrm(frm, "shop"),
              "select `t`.`a` AS `a` from `t` join `other`.`u` where `t`.`b` <> 'q\\'\"'");
    EXPECT_EQ(ViewQueryFromFrm("TYPE=VIEW\nquery=select 1\n", "shop"), "");
    // The query ends at the md5= line, not at the first "md5" bytes of a query over MD5().
    EXPECT_EQ(ViewQueryFromFrm("TYPE=VIEW\nquery=select md5(`shop`.`t`.`b`) AS `md5(b)` from `shop`.`t`\n"
                               "md5=0123\nupdatable=1\nclient_cs_name=utf8mb4\n",
                               "shop"),
              "select md5(`t`.`b`) AS `md5(b)` from `t`");
}

// A folder copied under another name: the query still names the database the view was made
// in. Its qualifier goes when it is the only one before the folder's own tables and views.
TEST(ViewWriter, QueryOfARenamedFolder)
{
    const auto query = [](const QByteArray &text) { return "TYPE=VIEW\nquery=" + text + "\nmd5=0123\n"; };
    const QStringList objects{"t", "v2", "my@002dt"};
    struct Case
    {
        const char *text;
        const char *folder;
        QStringList objects;
        const char *expected;
    };
    const Case cases[] = {
        // Renamed: the one database before the folder's tables goes; other databases stay.
        {"select `shop`.`t`.`a` AS `a` from `shop`.`t` join `other`.`u` where `shop`.`t`.`b` = '`x`.`t`'",
         "shop_copy", objects, "select `t`.`a` AS `a` from `t` join `other`.`u` where `t`.`b` = '`x`.`t`'"},
        {"select `shop`.`my-t`.`a` AS `a` from `shop`.`my-t` join `shop`.`v2`", "copy", objects,
         "select `my-t`.`a` AS `a` from `my-t` join `v2`"},
        // Two databases before the folder's names: which one was home is not known.
        {"select `a`.`t`.`x` AS `x` from `a`.`t` join `b`.`t`", "copy", objects,
         "select `a`.`t`.`x` AS `x` from `a`.`t` join `b`.`t`"},
        // Over other databases' tables only, or without the folder's objects: unchanged.
        {"select `other`.`u`.`a` AS `a` from `other`.`u`", "copy", objects,
         "select `other`.`u`.`a` AS `a` from `other`.`u`"},
        {"select `shop`.`t`.`a` AS `a` from `shop`.`t`", "copy", {}, "select `shop`.`t`.`a` AS `a` from `shop`.`t`"},
        // The folder's own name is the home database whenever the query uses it, in any case.
        {"select `shop`.`t`.`a` AS `a` from `shop`.`t` join `old`.`t`", "Shop", objects,
         "select `t`.`a` AS `a` from `t` join `old`.`t`"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ViewQueryFromFrm(query(c.text), c.folder, c.objects), QString::fromUtf8(c.expected)) << c.text;
}

// The client character set and collation a view or trigger file records, for the statements
// around the object's own; names that are not plain names are not used.
TEST(ObjectCharset, ReadFromViewAndTriggerFiles)
{
    const QByteArray view = "TYPE=VIEW\nquery=select 1\nmd5=0\nclient_cs_name=utf8mb4\n"
                            "connection_cl_name=utf8mb4_unicode_ci\nview_body_utf8=select 1\n";
    const CObjectClientCharset v = ViewClientCharset(view);
    EXPECT_EQ(v.charset, "utf8mb4");
    EXPECT_EQ(v.collation, "utf8mb4_unicode_ci");
    EXPECT_EQ(ClientCharsetScriptOpening(v), "SET @saved_cs_client = @@character_set_client;\r\n"
                                             "SET @saved_col_connection = @@collation_connection;\r\n"
                                             "SET character_set_client = utf8mb4;\r\n"
                                             "SET collation_connection = utf8mb4_unicode_ci;\r\n");
    EXPECT_EQ(ClientCharsetScriptClosing(v), "SET character_set_client = @saved_cs_client;\r\n"
                                             "SET collation_connection = @saved_col_connection;\r\n");
    const QByteArray trg = "TYPE=TRIGGERS\ntriggers='a' 'b'\nsql_modes=0 0\ndefiners='r@l' 'r@l'\n"
                           "client_cs_names='latin1' 'utf8mb3'\n"
                           "connection_cl_names='latin1_swedish_ci' 'utf8mb3_general_ci'\n";
    EXPECT_EQ(TriggerClientCharset(trg, 1).charset, "utf8mb3");
    EXPECT_EQ(TriggerClientCharset(trg, 0).collation, "latin1_swedish_ci");
    EXPECT_FALSE(TriggerClientCharset(trg, 2).known());
    EXPECT_FALSE(ViewClientCharset("TYPE=VIEW\nclient_cs_name=utf8; DROP\n").known());
    EXPECT_EQ(ClientCharsetScriptOpening(CObjectClientCharset()), "");
}

TEST(ViewWriter, ScriptBytesAndNoFileInServerMode)
{
    ScopedTempDir db, out;
    ASSERT_TRUE(WriteFileBytes(db.path() + "/v1.frm", "TYPE=VIEW\nquery=select `db`.`t`.`a` AS `a` from `db`.`t`\nmd5=00\n"));
    ASSERT_TRUE(WriteFileBytes(db.path() + "/nomd5.frm", "TYPE=VIEW\nquery=select 1\n"));
    const QString dbPath = db.path();
    {
        ScriptRun run(out.path());
        EXPECT_EQ(SaveView(dbPath, "v1", nullptr, nullptr), TRUE);
        // Its script is written, but recreates nothing: the view is not saved.
        EXPECT_EQ(SaveView(dbPath, "nomd5", nullptr, nullptr), FALSE);
    }
    const QString dbName = PathFileName(dbPath);
    // The qualifier of the source database is only removed when it is the folder's name.
    QByteArray expected = "Drop VIEW IF EXISTS `v1`;\r\r\n\r\r\ncreate VIEW `v1`\r\r\n AS select `db`.`t`.`a` AS `a` from `db`.`t`;";
    EXPECT_EQ(ReadFileBytesOrMissing(out.path() + "/v1_View.vsql"), expected);
    EXPECT_TRUE(ReadFileBytesOrMissing(out.path() + "/nomd5_View.vsql").endsWith("\r\r\n AS ;"));
    {
        // Server mode without a connection, into the folder of the script save above: the
        // refused create is reported, and the script save's file stays as it was.
        ScriptRun run(out.path(), 2);
        EXPECT_EQ(SaveView(dbPath, "v1", nullptr, nullptr), FALSE);
    }
    EXPECT_EQ(ReadFileBytesOrMissing(out.path() + "/v1_View.vsql"), expected);
    (void)dbName;
    // A view whose file is gone writes no script and is logged.
    CErrorLog log;
    ASSERT_TRUE(log.Open(out.path() + "/ErrorLog.txt"));
    {
        ScriptRun run(out.path());
        EXPECT_EQ(SaveView(dbPath, "gone", nullptr, &log), FALSE);
    }
    log.Close();
    EXPECT_FALSE(QFile::exists(out.path() + "/gone_View.vsql"));
    EXPECT_TRUE(ReadErrorLog(out.path() + "/ErrorLog.txt").startsWith("Cannot read the view file "));
}

TEST(TriggerWriter, SplittingAndBodies)
{
    // Six definitions (more than the four the offsets list would hold), line breaks, escapes.
    QByteArray trg = "TYPE=TRIGGERS\ntriggers=";
    for (int k = 0; k < 6; ++k) {
        trg += k == 0 ? "'" : " '";
        trg += "CREATE DEFINER=`root`@`localhost` trigger tr" + QByteArray::number(k) +
               " before insert on t for each row set @x = " + QByteArray::number(k) + "'";
    }
    trg += "\nsql_modes=0 0 0 0 0 0\n";
    const QStringList pieces = SplitTriggerDefinitions(trg);
    ASSERT_EQ(pieces.size(), 6);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(FindTriggerBody(trg, "tr" + QString::number(k)),
                  "CREATE \r\ntrigger tr" + QString::number(k) + " before insert on t for each row set @x = " +
                      QString::number(k));

    EXPECT_EQ(TriggerBodyFromDefinition("s='CREATE DEFINER=`a` TRIGGER x BEGIN\\nA;\\n\\nB;\\n\\n\\nEND"),
              "CREATE \r\nTRIGGER x BEGIN\r\nA;\r\nB;\r\n\r\nEND");
    // Escapes of quotes and backslashes give back the trigger's own text.
    EXPECT_EQ(TriggerBodyFromDefinition("trigger x set @a = \\'it\\'\\'s\\', @b = \\'\\\\\\\\\\'"),
              "CREATE \r\ntrigger x set @a = 'it''s', @b = '\\\\'");
    // A definer or name holding the letters "trigger" does not cut the statement.
    EXPECT_EQ(TriggerBodyFromDefinition("CREATE DEFINER=`trigger`@`x` TRIGGER my_trigger before"),
              "CREATE \r\nTRIGGER my_trigger before");
    EXPECT_EQ(TriggerBodyFromDefinition("no keyword here"), "");
    // The server writes byte 26 as \z.
    EXPECT_EQ(TriggerBodyFromDefinition("trigger x set @a = \\'\\z\\'"),
              "CREATE \r\ntrigger x set @a = '" + QString(QChar(26)) + "'");
    // A trigger named like a prefix of "CREATE " never matches.
    EXPECT_EQ(FindTriggerBody(trg, "C"), "");
    // No sql_modes line: the last definition runs to the end of the file.
    EXPECT_EQ(SplitTriggerDefinitions("triggers='CREATE DEFINER=x trigger a b").value(0), "s='CREATE DEFINER=x trigger a b");
    EXPECT_TRUE(SplitTriggerDefinitions("TYPE=TRIGGERS\n").isEmpty());
}

TEST(TriggerWriter, ScriptBytesAndTheTriggersTable)
{
    ScopedTempDir db, out;
    ASSERT_TRUE(WriteFileBytes(db.path() + "/t.TRG",
                               "TYPE=TRIGGERS\ntriggers='CREATE DEFINER=`root`@`localhost` trigger t10 after insert on t for each row "
                               "set @x = 1' 'CREATE DEFINER=`root`@`localhost` trigger t1 before update on t for each row begin\\nset "
                               "new.a = 1;\\nend'\nsql_modes=0 0\n"));
    ASSERT_TRUE(WriteFileBytes(db.path() + "/T1.trn", "TYPE=TRIGGERNAME\ntrigger_table=t\n"));
    EXPECT_EQ(GetTriggerTable(db.path(), "t1"), "t");
    EXPECT_EQ(GetTriggerTable(db.path(), "missing"), "");
    ScriptRun run(out.path());
    EXPECT_EQ(SaveTrigger(db.path(), "t1", "t", nullptr, nullptr), TRUE);
    // Made under sql_mode 0, the trigger is made again under the empty mode.
    EXPECT_EQ(ReadFileBytesOrMissing(out.path() + "/t1_Trigger.tsql"),
              "-- 2 : place in the firing order of the table's triggers\r\r\n"
              "SET @saved_sql_mode = @@sql_mode;\r\r\nSET sql_mode = '';\r\r\n"
              "DELIMITER $$ \r\r\n\r\r\nDROP TRIGGER IF EXISTS  `t1`$$ \r\r\nCREATE \r\r\ntrigger t1 before update on t "
              "for each row begin\r\r\nset new.a = 1;\r\r\nend$$ \r\r\nDELIMITER ;\r\r\n"
              "SET sql_mode = @saved_sql_mode;\r\r\n");
    // A trigger that no definition belongs to writes nothing and is not saved; a table name
    // with separators reads no file outside the folder.
    EXPECT_EQ(SaveTrigger(db.path(), "zz", "t", nullptr, nullptr), FALSE);
    EXPECT_FALSE(QFile::exists(out.path() + "/zz_Trigger.tsql"));
    EXPECT_EQ(SaveTrigger(db.path(), "t1", "../t", nullptr, nullptr), FALSE);
}

// The modes a stored sql_mode number is recreated under: those that change how a trigger
// reads or runs, and none that MySQL 8 or MariaDB would refuse.
TEST(TriggerSqlMode, NamesOfStoredModes)
{
    const quint64 oracleParts = 512 | 2 | 4 | 8 | (1 << 13) | (1 << 14) | (1 << 15) | (1 << 28);
    const struct
    {
        quint64 mode;
        const char *names;
    } cases[] = {
        {0, ""},
        {4, "ANSI_QUOTES"},
        {1048576, "NO_BACKSLASH_ESCAPES"},
        // MariaDB 10.11's default: NO_AUTO_CREATE_USER, which MySQL 8 refuses, is left out.
        {1411383296, "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION"},
        // MySQL 5.7's default, as the real 5.7 trigger folder holds it.
        {1436549152, "ONLY_FULL_GROUP_BY,STRICT_TRANS_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,"
                     "ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION"},
        // ANSI as stored: the combination bit beside its parts.
        {(1 << 18) | 1 | 2 | 4 | 8, "REAL_AS_FLOAT,PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE"},
        // MySQL's ORACLE is a combination only; MariaDB's switches the grammar and must stay.
        {oracleParts, "PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE"},
        {oracleParts | (quint64(1) << 33), "ORACLE,PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,SIMULTANEOUS_ASSIGNMENT"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SqlModeNames(c.mode), c.names) << c.mode;

    const QByteArray trg = "TYPE=TRIGGERS\ntriggers='a' 'b' 'c'\nsql_modes=4 0 x\ndefiners='r@l' 'r@l' 'r@l'\n";
    EXPECT_EQ(TriggerSqlMode(trg, 0).names, "ANSI_QUOTES");
    EXPECT_TRUE(TriggerSqlMode(trg, 1).known);
    EXPECT_EQ(TriggerSqlMode(trg, 1).names, "");
    EXPECT_FALSE(TriggerSqlMode(trg, 2).known);
    EXPECT_FALSE(TriggerSqlMode(trg, 3).known);
    EXPECT_FALSE(TriggerSqlMode(trg, -1).known);
    EXPECT_FALSE(TriggerSqlMode("TYPE=TRIGGERS\ntriggers='a'\n", 0).known);
    EXPECT_EQ(SqlModeScriptOpening(CTriggerSqlMode()), "");

    // The server takes every name the table can give.
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    QString error;
    const QString all = SqlModeNames(~quint64(0));
    ASSERT_TRUE(server.Exec("SET sql_mode = '" + all + "'", QString(), &error)) << error.toStdString();
}

// Triggers made under other SQL modes than the loading session's, saved both ways: each is
// made again under its own mode, reads as it did and does what it did.
TEST(ObjectWriters, TriggersComeBackUnderTheirSqlModes)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    const QString tables = "create table t (a int, b varchar(5), c varchar(20)) engine=myisam;\n"
                           "create table l (s varchar(20)) engine=myisam;\n";
    ASSERT_TRUE(SourceScript(server, ("set names utf8mb4;\n"
                                      "drop database if exists wr_modesrc; create database wr_modesrc; use wr_modesrc;\n" +
                                      tables +
                                      // "new"."b" is a column only under ANSI_QUOTES.
                                      "set sql_mode = 'ANSI_QUOTES';\n"
                                      "create trigger m_ansi before insert on t for each row set new.c = concat(\"new\".\"b\", '!');\n"
                                      // 'a\\b' is three characters only under NO_BACKSLASH_ESCAPES.
                                      "set sql_mode = 'NO_BACKSLASH_ESCAPES';\n"
                                      "create trigger m_nbe before update on t for each row set new.c = concat(new.c, 'a\\b');\n"
                                      // || joins strings only under PIPES_AS_CONCAT.
                                      "set sql_mode = 'PIPES_AS_CONCAT';\n"
                                      "create trigger m_pipes after insert on t for each row insert into l values ('p' || new.a);\n"
                                      // A loose trigger cuts a long value short; a strict one refuses it.
                                      "set sql_mode = '';\n"
                                      "create trigger m_loose after update on t for each row insert into l values (repeat('z', 30));\n"
                                      "set sql_mode = default;\n"
                                      "create trigger m_strict before delete on t for each row insert into l values (repeat('y', 30));\n"
                                      "drop database if exists wr_modescr; create database wr_modescr; use wr_modescr;\n" +
                                      tables +
                                      "drop database if exists wr_modesrv; create database wr_modesrv; use wr_modesrv;\n" +
                                      tables)
                                         .toUtf8()));
    const QString dbPath = server.dataDir + "/wr_modesrc";
    const QStringList triggers{"m_ansi", "m_loose", "m_nbe", "m_pipes", "m_strict"};
    ScopedTempDir out;
    {
        ScriptRun run(out.path());
        for (const QString &name : triggers)
            EXPECT_EQ(SaveTrigger(dbPath, name, GetTriggerTable(dbPath, name), nullptr, nullptr), TRUE);
    }
    QString error;
    for (const QString &name : triggers)
        ASSERT_TRUE(server.Exec("source " + out.path() + "/" + name + "_Trigger.tsql", "wr_modescr", &error))
            << name.toStdString() << error.toStdString();
    // The program's own session runs under the empty mode.
    ASSERT_TRUE(g_connection.Open(server.ConnectionString(), server.user, server.password));
    {
        ScriptRun run(out.path(), 2);
        g_strExistingDatabase = "wr_modesrv";
        CADORecordset(&g_connection).Open("use `wr_modesrv`;", 1);
        for (const QString &name : triggers)
            EXPECT_EQ(SaveTrigger(dbPath, name, GetTriggerTable(dbPath, name), &g_connection, nullptr), TRUE);
        CADORecordset session(&g_connection);
        ASSERT_TRUE(session.Open("SELECT @@SESSION.sql_mode AS m", 1));
        QString mode = "unread";
        EXPECT_TRUE(session.GetFieldValue("m", mode));
        EXPECT_EQ(mode, "");
    }
    g_connection.Close();

    // NO_AUTO_CREATE_USER of the server's default mode is not made again (it changes nothing a
    // trigger does).
    const QString shape = "select trigger_name, action_order, "
                          "replace(replace(sql_mode, ',NO_AUTO_CREATE_USER', ''), 'NO_AUTO_CREATE_USER', ''), "
                          "replace(action_statement, '\\r', '') from information_schema.triggers "
                          "where trigger_schema = '%1' order by trigger_name";
    const QStringList original = server.Query(shape.arg("wr_modesrc"));
    ASSERT_EQ(original.size(), 5);
    for (const QString db : {"wr_modesrc", "wr_modescr", "wr_modesrv"}) {
        SCOPED_TRACE(db.toStdString());
        EXPECT_EQ(server.Query(shape.arg(db)), original);
        ASSERT_TRUE(server.Exec("insert into t (a, b, c) values (1, 'ab', ''); update t set a = 2", db, &error))
            << error.toStdString();
        EXPECT_FALSE(server.Exec("delete from t", db));
        EXPECT_EQ(server.Query("select a, b, c from t", db), QStringList{"2\tab\tab!a\\\\b"});
        EXPECT_EQ(server.Query("select s from l order by s", db), (QStringList{"p1", QString(20, QLatin1Char('z'))}));
    }
    server.Exec("drop database if exists wr_modesrc; drop database if exists wr_modescr; "
                "drop database if exists wr_modesrv;");
}

// A line break inside a string of a trigger's body is part of the value the trigger writes:
// saved both ways, the recreated triggers write the same bytes as the originals, also with
// comments that hold quotes (MySQL keeps a body's comments; MariaDB drops them) and under
// NO_BACKSLASH_ESCAPES, where a backslash before a quote does not escape it.
TEST(ObjectWriters, LineBreaksInsideStringsAreKept)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    const QByteArray tables = "create table t (a int, s varchar(60)) engine=myisam;\n"
                              "create table c (a int, s varchar(60)) engine=myisam;\n";
    // The comment trigger as the user wrote it; MariaDB would store it without the comments,
    // so its file is written here in the form MySQL 5.7 writes.
    const QByteArray commented = "create trigger cm_trg before insert on c for each row\n"
                                 "-- don't\n"
                                 "set new.s = concat('a\n\nb', /* it's */ new.s) # x'\n";
    ASSERT_TRUE(SourceScript(server, "set names utf8mb4;\n"
                                     "drop database if exists wr_nlsrc; create database wr_nlsrc; use wr_nlsrc;\n" +
                                     tables +
                                     "create trigger nl_a before insert on t for each row set new.s = concat('x\n\ny', new.s);\n"
                                     "set sql_mode = 'NO_BACKSLASH_ESCAPES';\n"
                                     "create trigger nl_b before update on t for each row set new.s = concat('p\\', 'q\nr');\n"
                                     "set sql_mode = default;\n"
                                     "delimiter $$\n" +
                                     commented +
                                     "$$\ndelimiter ;\n"
                                     "drop database if exists wr_nlscr; create database wr_nlscr; use wr_nlscr;\n" +
                                     tables +
                                     "drop database if exists wr_nlsrv; create database wr_nlsrv; use wr_nlsrv;\n" +
                                     tables));
    const QString dbPath = server.dataDir + "/wr_nlsrc";
    ScopedTempDir mysqlForm;
    ASSERT_TRUE(WriteFileBytes(mysqlForm.path() + "/cm_trg.TRN", "TYPE=TRIGGERNAME\ntrigger_table=c\n"));
    QByteArray stored = "CREATE DEFINER=`root`@`localhost` " + commented.trimmed();
    stored.replace("\\", "\\\\").replace("'", "\\'").replace("\n", "\\n");
    ASSERT_TRUE(WriteFileBytes(mysqlForm.path() + "/c.TRG",
                               "TYPE=TRIGGERS\ntriggers='" + stored +
                                   "'\nsql_modes=1436549152\ndefiners='root@localhost'\nclient_cs_names='utf8'\n"
                                   "connection_cl_names='utf8_general_ci'\ndb_cl_names='latin1_swedish_ci'\n"));
    const struct
    {
        QString folder, trigger;
    } saved[] = {{dbPath, "nl_a"}, {dbPath, "nl_b"}, {mysqlForm.path(), "cm_trg"}};
    ScopedTempDir out;
    {
        ScriptRun run(out.path());
        for (const auto &one : saved)
            EXPECT_EQ(SaveTrigger(one.folder, one.trigger, GetTriggerTable(one.folder, one.trigger), nullptr, nullptr), TRUE);
    }
    QString error;
    for (const auto &one : saved)
        ASSERT_TRUE(server.Exec("source " + out.path() + "/" + one.trigger + "_Trigger.tsql", "wr_nlscr", &error))
            << one.trigger.toStdString() << error.toStdString();
    ASSERT_TRUE(g_connection.Open(server.ConnectionString(), server.user, server.password));
    {
        ScriptRun run(out.path(), 2);
        g_strExistingDatabase = "wr_nlsrv";
        CADORecordset(&g_connection).Open("use `wr_nlsrv`;", 1);
        for (const auto &one : saved)
            EXPECT_EQ(SaveTrigger(one.folder, one.trigger, GetTriggerTable(one.folder, one.trigger), &g_connection, nullptr), TRUE);
    }
    g_connection.Close();
    const QString fire = "insert into t values (1, 'z'); update t set a = 2; insert into c values (1, 'z');";
    const QString values = "select hex(s) from t union all select hex(s) from c";
    ASSERT_TRUE(server.Exec(fire, "wr_nlsrc", &error)) << error.toStdString();
    const QStringList original = server.Query(values, "wr_nlsrc");
    // x LF LF y z, then p\ q LF r, and a LF LF b z.
    EXPECT_EQ(original, (QStringList{"705C710A72", "610A0A627A"}));
    for (const QString db : {"wr_nlscr", "wr_nlsrv"}) {
        ASSERT_TRUE(server.Exec(fire, db, &error)) << db.toStdString() << error.toStdString();
        EXPECT_EQ(server.Query(values, db), original) << db.toStdString();
    }
    server.Exec("drop database if exists wr_nlsrc; drop database if exists wr_nlscr; drop database if exists wr_nlsrv;");
}

// A .TRG file in the form of MySQL 5.0 before definers (no "CREATE DEFINER" to cut at):
// its triggers are saved all the same, and do what the statements they were made by do.
TEST(ObjectWriters, TriggersOfAFileWithoutDefiners)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    const QByteArray made[] = {
        "CREATE TRIGGER old_bi BEFORE INSERT ON t FOR EACH ROW SET NEW.s = CONCAT(NEW.s, '-bi')",
        "create trigger old_ai after insert on t for each row set @old_ai = 'it\\'s'",
    };
    ScopedTempDir folder;
    QByteArray list;
    for (QByteArray statement : made)
        list += (list.isEmpty() ? "'" : " '") + statement.replace("\\", "\\\\").replace("'", "\\'") + "'";
    ASSERT_TRUE(WriteFileBytes(folder.path() + "/t.TRG", "TYPE=TRIGGERS\ntriggers=" + list + "\nsql_modes=0 0\n"));
    for (const char *name : {"old_bi", "old_ai"})
        ASSERT_TRUE(WriteFileBytes(folder.path() + "/" + name + ".TRN", "TYPE=TRIGGERNAME\ntrigger_table=t\n"));
    ScopedTempDir out;
    {
        ScriptRun run(out.path());
        for (const char *name : {"old_bi", "old_ai"})
            EXPECT_EQ(SaveTrigger(folder.path(), name, "t", nullptr, nullptr), TRUE);
    }
    QString error;
    ASSERT_TRUE(server.Exec("drop database if exists wr_old; create database wr_old; "
                            "drop database if exists wr_oldsrc; create database wr_oldsrc; "
                            "create table wr_old.t (s varchar(20)); create table wr_oldsrc.t (s varchar(20));",
                            QString(), &error))
        << error.toStdString();
    for (const QByteArray &statement : made)
        ASSERT_TRUE(server.Exec(QString::fromLatin1(statement), "wr_oldsrc", &error)) << error.toStdString();
    for (const char *name : {"old_bi", "old_ai"})
        ASSERT_TRUE(server.Exec("source " + out.path() + "/" + name + "_Trigger.tsql", "wr_old", &error))
            << name << error.toStdString();
    const QString fire = "insert into t values ('x'); select s, @old_ai from t";
    EXPECT_EQ(server.Query(fire, "wr_oldsrc"), QStringList{"x-bi\tit's"});
    EXPECT_EQ(server.Query(fire, "wr_old"), QStringList{"x-bi\tit's"});
    server.Exec("drop database if exists wr_old; drop database if exists wr_oldsrc;");
}

// Views over views are made after the views they select from.
TEST(ObjectWriters, ViewsOverViewsAreMadeAfterThem)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    ASSERT_TRUE(SourceScript(server, "set names utf8mb4;\n"
                                     "drop database if exists wr_vorder; create database wr_vorder; use wr_vorder;\n"
                                     "create table t (a int, b varchar(5)) engine=myisam; insert into t values (1, 'x'), (2, 'y');\n"
                                     "create view `z``base` as select a, b from t where a > 0;\n"
                                     "create view a_mix as select t.a, z.b from t join `z``base` z on z.a = t.a;\n"
                                     "create view m_top as select b from a_mix where a = 2;\n"
                                     "create view k_alone as select a from t;\n"
                                     "drop database if exists wr_vorderdst; create database wr_vorderdst;\n"
                                     "create table wr_vorderdst.t (a int, b varchar(5)) engine=myisam;\n"
                                     "insert into wr_vorderdst.t values (1, 'x'), (2, 'y');\n"));
    const QString dbPath = server.dataDir + "/wr_vorder";
    // The tree lists views by name, under their tables.
    const QStringList ordered = OrderViewsByDependency(dbPath, {"a_mix", "k_alone", "m_top", "z@0060base"});
    EXPECT_EQ(ordered, (QStringList{"k_alone", "z@0060base", "a_mix", "m_top"}));
    ASSERT_TRUE(g_connection.Open(server.ConnectionString(), server.user, server.password));
    ScopedTempDir out;
    {
        ScriptRun run(out.path(), 2);
        g_strExistingDatabase = "wr_vorderdst";
        CADORecordset(&g_connection).Open("use `wr_vorderdst`;", 1);
        for (const QString &view : ordered)
            EXPECT_EQ(SaveView(dbPath, view, &g_connection, nullptr), TRUE) << view.toStdString();
    }
    g_connection.Close();
    EXPECT_EQ(server.Query("select * from m_top", "wr_vorderdst"), QStringList{"y"});
    server.Exec("drop database if exists wr_vorder; drop database if exists wr_vorderdst;");
}

// Saved from a copy of the folder under another name, a view selects from the tables of the
// database it is saved into, not from the database the copy came from.
TEST(ObjectWriters, AViewOfARenamedFolderSelectsFromTheTablesSavedBesideIt)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    ASSERT_TRUE(SourceScript(server, "drop database if exists wr_vhome; create database wr_vhome; use wr_vhome;\n"
                                     "create table t (a int) engine=myisam; insert into t values (1), (2);\n"
                                     "create view v as select a from t where a > 1;\n"
                                     "drop database if exists wr_vhomedst; create database wr_vhomedst;\n"
                                     "create table wr_vhomedst.t (a int) engine=myisam;\n"
                                     "insert into wr_vhomedst.t values (5), (6);\n"));
    ScopedTempDir copy;
    const QString dbPath = copy.path() + "/wr_vhome_backup";
    ASSERT_TRUE(QDir().mkpath(dbPath));
    for (const char *file : {"t.frm", "t.MYD", "t.MYI", "v.frm"})
        ASSERT_TRUE(QFile::copy(server.dataDir + "/wr_vhome/" + file, dbPath + "/" + file)) << file;
    ASSERT_TRUE(g_connection.Open(server.ConnectionString(), server.user, server.password));
    ScopedTempDir out;
    {
        ScriptRun run(out.path(), 2);
        g_strExistingDatabase = "wr_vhomedst";
        CADORecordset(&g_connection).Open("use `wr_vhomedst`;", 1);
        EXPECT_EQ(SaveView(dbPath, "v", &g_connection, nullptr), TRUE);
    }
    g_connection.Close();
    EXPECT_EQ(server.Query("select a from v order by a", "wr_vhomedst"), (QStringList{"5", "6"}));
    server.Exec("drop database if exists wr_vhome; drop database if exists wr_vhomedst;");
}

TEST(KeyWriter, StatementAndFile)
{
    EXPECT_EQ(KeyTableFromNodeName("orders_PK(1)"), "orders");
    EXPECT_EQ(KeyTableFromNodeName("my_table_PK(2)"), "my_table");
    // Without a readable key section the primary key comes from the key flags; its columns
    // are named as stored, quoted.
    CTableDefinition holder;
    CDefinitionMaker maker;
    maker.Fill(holder, {{"a", 3, 11, 2}, {"x", 3, 11, 1}, {"b", 3, 11, 2}, {"condition", 3, 11, 2}, {"Name2", 3, 11, 2}});
    const std::vector<KeyStatement> statements = BuildKeyStatements("t", holder, -1);
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_TRUE(statements[2].primaryKey);
    EXPECT_EQ(statements[2].sql, "ALTER TABLE `t` ADD PRIMARY KEY (`a`,`b`,`condition`,`Name2`);");
    maker.Fill(holder, {{"a", 3, 11, 1}});
    EXPECT_TRUE(BuildKeyStatements("t", holder, -1).empty());
}

// A table whose only key is UNIQUE keeps it; a table without any key gives no script and is
// reported not saved, with the reason.
TEST(KeyWriter, EveryKeyOfTheTableIsSaved)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    ASSERT_TRUE(SourceScript(server, "drop database if exists wr_keyonly; create database wr_keyonly; use wr_keyonly;\n"
                                     "create table u (a int not null, b int, unique key ua (a)) engine=myisam;\n"
                                     "create table p (a int not null, b int, primary key (b, a)) engine=myisam;\n"
                                     "create table n (a int not null, b int) engine=myisam;\n"
                                     "flush tables;\n"));
    const QString dbPath = server.dataDir + "/wr_keyonly";
    ScopedTempDir out;
    CErrorLog log;
    ASSERT_TRUE(log.Open(out.path() + "/ErrorLog.txt"));
    {
        ScriptRun run(out.path());
        CTableDefinition definition;
        EXPECT_EQ(SavePrimaryKey(dbPath, "u_PK(2)", &definition, nullptr, &log), TRUE);
        EXPECT_EQ(SavePrimaryKey(dbPath, "p_PK(2)", &definition, nullptr, &log), TRUE);
        EXPECT_EQ(SavePrimaryKey(dbPath, "n_PK(2)", &definition, nullptr, &log), FALSE);
    }
    log.Close();
    const QByteArray session = "SET @saved_sql_mode = @@SESSION.sql_mode;\r\r\n"
                               "SET SESSION sql_mode = 'NO_AUTO_VALUE_ON_ZERO';\r\r\n";
    const QByteArray restore = "\r\r\nSET SESSION sql_mode = @saved_sql_mode;";
    EXPECT_EQ(ReadFileBytesOrMissing(out.path() + "/u_PK.ksql"),
              session + "ALTER TABLE `u` ADD UNIQUE KEY `ua` (`a`);" + restore);
    EXPECT_EQ(ReadFileBytesOrMissing(out.path() + "/p_PK.ksql"),
              session + "ALTER TABLE `p` ADD PRIMARY KEY (`b`,`a`);" + restore);
    EXPECT_EQ(ReadFileBytesOrMissing(out.path() + "/n_PK.ksql"), QByteArray());
    const QString text = ReadErrorLog(out.path() + "/ErrorLog.txt");
    EXPECT_EQ(text.count("\r\n"), 1) << text.toStdString();
    EXPECT_TRUE(text.startsWith("n : no key could be read")) << text.toStdString();
    server.Exec("drop database if exists wr_keyonly;");
}

// The real server's own trigger and view files, saved as scripts and loaded into another
// database through the client: the triggers and the view come back as they were.
TEST(ObjectWriters, ServerFilesRoundTrip)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    QString error;
    ASSERT_TRUE(SourceScript(server, "set names utf8mb4 collate utf8mb4_unicode_ci;\n"
                                     "drop database if exists wr_objsrc; create database wr_objsrc; use wr_objsrc;\n"
                                     "create table t (a int primary key, b varchar(20));\n"
                                     "create table t2 (a int, log varchar(20));\n"
                                     // Two triggers of one timing and event fire in the order they were
                                     // made, which their names sort against.
                                     "create trigger z_first before insert on t2 for each row set new.log = concat(ifnull(new.log, ''), 'z');\n"
                                     "create trigger a_second before insert on t2 for each row set new.log = concat(new.log, 'a');\n"
                                     // A body holding byte 26, a quote and a backslash.
                                     "create trigger sub_trg before update on t for each row set new.b = concat('\x1A', 'q''', '\\\\');\n"
                                     "create view vm as select md5(b) as h, a from wr_objsrc.t;\n"
                                     "create trigger my_trigger before insert on t for each row set new.b = concat('it''s', '\\\\', 'x');\n"
                                     "delimiter $$\n"
                                     "create trigger t1 before update on t for each row begin\nset new.a = 1;\n\nset new.b='x';\nend$$\n"
                                     "delimiter ;\n"
                                     "create trigger t10 after insert on t for each row set @x = 1;\n"
                                     "create view v as select a, b from wr_objsrc.t where b <> 'q\\'\"';\n"
                                     // What the view lets a user do comes back with it.
                                     "create sql security invoker view vi as select a from wr_objsrc.t where a > 1 "
                                     "with local check option;\n"
                                     "create view vc as select a from wr_objsrc.vi with cascaded check option;\n"
                                     "drop database if exists wr_objdst; create database wr_objdst;\n"
                                     "create table wr_objdst.t (a int primary key, b varchar(20));\n"
                                     "create table wr_objdst.t2 (a int, log varchar(20));\n"));
    const QString dbPath = server.dataDir + "/wr_objsrc";
    ScopedTempDir out;
    // The tree lists triggers by name; each table's are recreated in the order of its file.
    const QStringList ordered =
        OrderTriggersAsFiled(dbPath, {"a_second", "my_trigger", "sub_trg", "t1", "t10", "z_first"});
    ASSERT_EQ(ordered.size(), 6);
    EXPECT_EQ(ordered.first(), "z_first");
    EXPECT_EQ(ordered.last(), "a_second");
    // sub_trg was made before t1, and fires before it.
    EXPECT_LT(ordered.indexOf("sub_trg"), ordered.indexOf("t1"));
    {
        ScriptRun run(out.path());
        EXPECT_EQ(SaveView(dbPath, "v", nullptr, nullptr), TRUE);
        EXPECT_EQ(SaveView(dbPath, "vm", nullptr, nullptr), TRUE);
        EXPECT_EQ(SaveView(dbPath, "vi", nullptr, nullptr), TRUE);
        EXPECT_EQ(SaveView(dbPath, "vc", nullptr, nullptr), TRUE);
        for (const QString &name : ordered)
            EXPECT_EQ(SaveTrigger(dbPath, name, GetTriggerTable(dbPath, name), nullptr, nullptr), TRUE);
    }
    EXPECT_EQ(GetTriggerTable(dbPath, "my_trigger"), "t");
    QStringList files{"v_View.vsql", "vm_View.vsql", "vi_View.vsql", "vc_View.vsql"};
    for (const QString &name : ordered)
        files << name + "_Trigger.tsql";
    for (const QString &file : files)
        ASSERT_TRUE(server.Exec("source " + out.path() + "/" + file, "wr_objdst", &error)) << file.toStdString() << error.toStdString();
    // Blank lines of a body are not kept (two stored line breaks in a row give one), and the
    // script's line ends carry carriage returns. The firing order and the client character
    // set and collation come back too.
    const QString triggers = "select trigger_name, event_manipulation, action_timing, action_order, "
                             "character_set_client, collation_connection, "
                             "replace(replace(action_statement, '\\r', ''), '\\n\\n', '\\n') from "
                             "information_schema.triggers where trigger_schema='%1' order by trigger_name";
    EXPECT_EQ(server.Query(triggers.arg("wr_objdst")), server.Query(triggers.arg("wr_objsrc")));
    EXPECT_EQ(server.Query(triggers.arg("wr_objdst")).size(), 6);
    const QString body = "select hex(action_statement) from information_schema.triggers where trigger_name='sub_trg' "
                         "and trigger_schema='%1'";
    EXPECT_EQ(server.Query(body.arg("wr_objdst")), server.Query(body.arg("wr_objsrc")));
    ASSERT_TRUE(server.Exec("insert into t2 values (1, '')", "wr_objdst", &error)) << error.toStdString();
    EXPECT_EQ(server.Query("select log from t2", "wr_objdst"), QStringList{"za"});
    const QString view = "select table_name, replace(view_definition, '%1', ''), character_set_client, "
                         "collation_connection, security_type, check_option from information_schema.views "
                         "where table_schema='%1' order by 1";
    EXPECT_EQ(server.Query(view.arg("wr_objdst")), server.Query(view.arg("wr_objsrc")));
    EXPECT_EQ(server.Query(view.arg("wr_objdst")).size(), 4);
    server.Exec("drop database if exists wr_objsrc; drop database if exists wr_objdst;");
}

namespace {

// Points the machine-wide settings at a folder of the test's own.
class MachineSettingsFolder
{
public:
    MachineSettingsFolder() { QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_dir.path()); }
    void Set(const QString &product, const QVariant &location)
    {
        QSettings s(QSettings::IniFormat, QSettings::SystemScope, "MySQL AB", product);
        if (location.isValid())
            s.setValue("Location", location);
        else
            s.setValue("Other", 1);
        s.sync();
    }
    const QString &path() const { return m_dir.path(); }

private:
    ScopedTempDir m_dir;
};

} // namespace

TEST(BatchFile, InstallLocationFromTheMachineSettings)
{
    {
        MachineSettingsFolder machine;
        EXPECT_EQ(GetMySQLInstallLocation(), "");
        machine.Set("MySQL Server 5.0", "C:\\MySQL50");
        EXPECT_EQ(GetMySQLInstallLocation(), "C:\\MySQL50");
        machine.Set("MySQL Server 5.5", "C:\\MySQL55\\");
        EXPECT_EQ(GetMySQLInstallLocation(), "C:\\MySQL55\\");
    }
    {
        // "0" under 5.5 and no 5.0 key: the text stays "0".
        MachineSettingsFolder machine;
        machine.Set("MySQL Server 5.5", "0");
        EXPECT_EQ(GetMySQLInstallLocation(), "0");
        // A 5.0 key without the value empties it.
        machine.Set("MySQL Server 5.0", QVariant());
        EXPECT_EQ(GetMySQLInstallLocation(), "");
    }
    {
        MachineSettingsFolder machine;
        machine.Set("MySQL Server 5.5", QString(128, 'x'));
        EXPECT_EQ(GetMySQLInstallLocation(), "");
        machine.Set("MySQL Server 5.5", QString(127, 'x'));
        EXPECT_EQ(GetMySQLInstallLocation(), QString(127, 'x'));
    }
}

TEST(BatchFile, Bytes)
{
    MachineSettingsFolder machine;
    ScopedTempDir out;
    EXPECT_TRUE(WriteBatchFile(out.path()));
    EXPECT_FALSE(QFile::exists(out.path() + "/generate.bat"));
    machine.Set("MySQL Server 5.5", "C:\\Program Files\\MySQL\\");
    EXPECT_TRUE(WriteBatchFile(out.path()));
    const QByteArray c = "\"C:\\Program Files\\MySQL\\\\bin\\sqlrun.txt\"";
    const QByteArray expected = "@ECHO OFF \r\r\n\r\r\n"
                                "ECHO Deleting Previous Files \r\r\n"
                                "DEL " + c + "\r\r\n\r\r\n"
                                "ECHO Please provide login credentials...\r\r\n\r\r\n"
                                "ECHO Server_Name User_Name Password Database_Name \r\r\n\r\r\n"
                                "SET /P variable=Database_Name \r\r\n"
                                "SET /P variable1=Server_Name \r\r\n"
                                "SET /P variable2=User_Name \r\r\n"
                                "\r\r\n\r\r\n"
                                "ECHO Create script generated... \r\r\n"
                                "FOR %%X IN (*.csql) DO type %%X >>" + c + "\r\r\n\r\r\n"
                                "ECHO Load script generated... \r\r\n\r\r\n"
                                "FOR %%X IN (load.sql) DO type %%X >>" + c + "\r\r\n\r\r\n"
                                "ECHO View script generated... \r\r\n\r\r\n"
                                "FOR %%X IN (*.vsql) DO type %%X >>" + c + "\r\r\n\r\r\n"
                                "ECHO Trigger script generated...\r\r\n\r\r\n"
                                "FOR %%X IN (*.tsql) DO type %%X >>" + c + "\r\r\n\r\r\n"
                                "ECHO Key script generated... \r\r\n\r\r\n"
                                "FOR %%X IN (*.ksql) DO type %%X >>" + c + "\r\r\n\r\r\n"
                                "ECHO Please enter login password and wait while script is running...\r\r\n"
                                "cd \\\r\r\n"
                                "cd  \"C:\\Program Files\\MySQL\\\\bin\"\r\r\n\r\r\n"
                                "mysql -h %variable1% -u %variable2% -p --database=%variable%< sqlrun.txt \r\r\n"
                                "ECHO Saving Done....\r\r\n"
                                "cmd / k \r\r\n"
                                "Exit";
    EXPECT_EQ(ReadFileBytesOrMissing(out.path() + "/generate.bat"), expected);
    EXPECT_FALSE(WriteBatchFile(out.path() + "/missing"));
}

// Nine triggers of one table in one .TRG (more than the four the original offsets list could
// hold), among them names that are prefixes of others: each script recreates its own
// trigger, and the server takes all nine.
TEST(ObjectWriters, RealTriggerFixtureWithNineTriggers)
{
    REQUIRE_FIXTURES();
    const QString dbPath = FixturesDir() + "/triggers57/triggers";
    const QStringList names = QDir(dbPath).entryList({"*.TRN"}, QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), 9);
    ScopedTempDir out;
    {
        ScriptRun run(out.path());
        for (const QString &file : names) {
            const QString trigger = file.chopped(4);
            const QString table = GetTriggerTable(dbPath, trigger);
            EXPECT_EQ(table, "t1");
            EXPECT_EQ(SaveTrigger(dbPath, trigger, table, nullptr, nullptr), TRUE);
            const QByteArray script = ReadFileBytesOrMissing(out.path() + "/" + trigger + "_Trigger.tsql");
            const int at = script.indexOf("CREATE \r\r\n");
            ASSERT_GT(at, 0) << trigger.toStdString();
            const QByteArray head = script.mid(at + 10, 8 + trigger.size() + 1).toLower();
            EXPECT_EQ(head, "trigger " + trigger.toLatin1().toLower() + " ") << trigger.toStdString();
        }
    }
    // The rest needs the server: it loads the scripts and fires the triggers.
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    QString error;
    ASSERT_TRUE(server.Exec("DROP DATABASE IF EXISTS wr_trg9; CREATE DATABASE wr_trg9; USE wr_trg9; "
                            "CREATE TABLE t1 (a INT); CREATE TABLE t2 (s VARCHAR(100));",
                            QString(), &error));
    for (const QString &file : names)
        ASSERT_TRUE(server.Exec("source " + out.path() + "/" + file.chopped(4) + "_Trigger.tsql", "wr_trg9", &error))
            << error.toStdString();
    EXPECT_EQ(server.Query("SELECT COUNT(*) FROM information_schema.triggers WHERE trigger_schema='wr_trg9'"),
              QStringList{"9"});
    ASSERT_TRUE(server.Exec("INSERT INTO t1 VALUES (1)", "wr_trg9", &error)) << error.toStdString();
    EXPECT_EQ(server.Query("SELECT COUNT(*) FROM t2", "wr_trg9"), QStringList{"4"});
    server.Exec("DROP DATABASE IF EXISTS wr_trg9;");
}

// The real views of a 5.7 folder over a real table: saved as scripts and loaded after the
// table's own scripts, they show what the original server showed.
TEST(ObjectWriters, RealViewFixture)
{
    REQUIRE_FIXTURES();
    REQUIRE_SERVER();
    const QString dbPath = FixturesDir() + "/view_with_column_names/view_with_column_names";
    ScopedTempDir out;
    {
        ScriptRun run(out.path());
        for (const char *v : {"v1", "v2", "v3"})
            EXPECT_EQ(SaveView(dbPath, v, nullptr, nullptr), TRUE);
    }
    // The view is made under the client character set and collation its file records.
    EXPECT_EQ(ReadFileBytesOrMissing(out.path() + "/v1_View.vsql"),
              "SET @saved_cs_client = @@character_set_client;\r\r\n"
              "SET @saved_col_connection = @@collation_connection;\r\r\n"
              "SET character_set_client = utf8;\r\r\n"
              "SET collation_connection = utf8_general_ci;\r\r\n"
              "Drop VIEW IF EXISTS `v1`;\r\r\n\r\r\ncreate VIEW `v1`\r\r\n AS select `t1`.`x` AS `a`,`t1`.`y` AS `b` "
              "from `t1` where (`t1`.`y` = 5);\r\r\n"
              "SET character_set_client = @saved_cs_client;\r\r\n"
              "SET collation_connection = @saved_col_connection;\r\r\n");
    const TestServer server = TestServer::FromEnvironment();
    QString error;
    ASSERT_TRUE(server.Exec("DROP DATABASE IF EXISTS wr_views; CREATE DATABASE wr_views; USE wr_views; "
                            "CREATE TABLE t1 (x INT, y INT); INSERT INTO t1 VALUES (1,2),(3,5);",
                            QString(), &error));
    for (const char *v : {"v1", "v2", "v3"}) {
        ASSERT_TRUE(server.Exec("source " + out.path() + "/" + v + "_View.vsql", "wr_views", &error))
            << error.toStdString();
        EXPECT_EQ(server.Query(QString("SELECT * FROM ") + v, "wr_views"), QStringList{"3\t5"});
    }
    server.Exec("DROP DATABASE IF EXISTS wr_views;");
}

// The same objects sent straight to the server: views and triggers recreated in the target
// database, the view file left empty, and a refused statement logged with FALSE.
TEST(ObjectWriters, ServerModeViewsTriggersAndRefusals)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    QString error;
    ASSERT_TRUE(SourceScript(server, "set names utf8mb4;\n"
                                     "drop database if exists wr_objsrv; create database wr_objsrv; use wr_objsrv;\n"
                                     "create table t (a int primary key, b varchar(20));\n"
                                     "create trigger t1 before insert on t for each row set new.b = 'it''s';\n"
                                     "create table t2 (a int, log varchar(20));\n"
                                     "create trigger z_first before insert on t2 for each row set new.log = concat(ifnull(new.log, ''), 'z');\n"
                                     "create trigger a_second before insert on t2 for each row set new.log = concat(new.log, 'a');\n"
                                     "create trigger sub_trg before update on t for each row set new.b = concat('\x1A', 'q''', '\\\\');\n"
                                     "create view vm as select md5(b) as h, a from wr_objsrv.t;\n"
                                     "create trigger t10 after insert on t for each row set @x = 1;\n"
                                     "create view v as select a, b from wr_objsrv.t where b <> 'q';\n"
                                     "create sql security invoker view vi as select a from wr_objsrv.t where a > 1 "
                                     "with local check option;\n"
                                     "create table gone (a int); create view vg as select a from wr_objsrv.gone; drop table gone;\n"
                                     "drop database if exists wr_objsrvdst; create database wr_objsrvdst;\n"
                                     "create table wr_objsrvdst.t (a int primary key, b varchar(20));\n"
                                     "create table wr_objsrvdst.t2 (a int, log varchar(20));\n"));
    const QString dbPath = server.dataDir + "/wr_objsrv";
    ASSERT_TRUE(g_connection.Open(server.ConnectionString(),
                                  server.user, server.password));
    ScopedTempDir out;
    CErrorLog log;
    ASSERT_TRUE(log.Open(out.path() + "/ErrorLog.txt"));
    {
        ScriptRun run(out.path(), 2);
        g_strExistingDatabase = "wr_objsrvdst";
        // The run's connect step selects the target database.
        CADORecordset(&g_connection).Open("use   `wr_objsrvdst`;", 1);
        EXPECT_EQ(SaveView(dbPath, "v", &g_connection, &log), TRUE);
        EXPECT_EQ(SaveView(dbPath, "vg", &g_connection, &log), FALSE);
        EXPECT_EQ(SaveView(dbPath, "vm", &g_connection, &log), TRUE);
        EXPECT_EQ(SaveView(dbPath, "vi", &g_connection, &log), TRUE);
        for (const QString &name : OrderTriggersAsFiled(dbPath, {"a_second", "sub_trg", "t1", "t10", "z_first"}))
            EXPECT_EQ(SaveTrigger(dbPath, name, GetTriggerTable(dbPath, name), &g_connection, &log), TRUE);
        // A key of a table the target does not hold is refused.
        CTableDefinition definition;
        EXPECT_EQ(SavePrimaryKey(dbPath, "nosuch_PK(1)", &definition, &g_connection, &log), FALSE);
    }
    g_connection.Close();
    log.Close();
    // A save into a server writes no script file.
    EXPECT_EQ(ReadFileBytesOrMissing(out.path() + "/v_View.vsql"), QByteArray("<missing>"));
    EXPECT_EQ(ReadFileBytesOrMissing(out.path() + "/nosuch_PK.ksql"), QByteArray("<missing>"));
    const QString text = ReadErrorLog(out.path() + "/ErrorLog.txt");
    EXPECT_EQ(text.count("\r\n"), 2) << text.toStdString();
    EXPECT_TRUE(text.contains("gone")) << text.toStdString();
    const QString triggers = "select trigger_name, action_order, character_set_client, collation_connection, "
                             "hex(action_statement) from information_schema.triggers "
                             "where trigger_schema='%1' order by trigger_name";
    EXPECT_EQ(server.Query(triggers.arg("wr_objsrvdst")), server.Query(triggers.arg("wr_objsrv")));
    EXPECT_EQ(server.Query(triggers.arg("wr_objsrvdst")).size(), 5);
    const QString views = "select table_name, replace(view_definition, '%1', ''), character_set_client, "
                          "collation_connection, security_type, check_option from information_schema.views "
                          "where table_schema='%1' and table_name in ('vm', 'vi') order by 1";
    EXPECT_EQ(server.Query(views.arg("wr_objsrvdst")), server.Query(views.arg("wr_objsrv")));
    EXPECT_EQ(server.Query(views.arg("wr_objsrvdst")).size(), 2);
    ASSERT_TRUE(server.Exec("insert into t2 values (1, '')", "wr_objsrvdst", &error)) << error.toStdString();
    EXPECT_EQ(server.Query("select log from t2", "wr_objsrvdst"), QStringList{"za"});
    EXPECT_EQ(server.Query("select * from v", "wr_objsrvdst"), QStringList());
    ASSERT_TRUE(server.Exec("insert into t values (1, 'x')", "wr_objsrvdst", &error)) << error.toStdString();
    EXPECT_EQ(server.Query("select * from v", "wr_objsrvdst"), QStringList{"1\tit's"});
    // The recreated body still holds byte 26, the quote and the backslash.
    ASSERT_TRUE(server.Exec("update t set b = 'y'", "wr_objsrvdst", &error)) << error.toStdString();
    EXPECT_EQ(server.Query("select hex(b) from t", "wr_objsrvdst"), QStringList{"1A71275C"});
    server.Exec("drop database if exists wr_objsrv; drop database if exists wr_objsrvdst;");
}

// What the server writes into its trigger and view files for less plain objects, saved both
// ways and compared with the server's own reading of the originals: bodies that hold the
// words the .TRG file is cut at, trigger and view names that differ only in case, triggers and
// views made under latin1 and koi8r clients (their bytes in that character set), a name in
// the file-name form and a long view.
TEST(ObjectWriters, LessPlainTriggersAndViewsComeBackAsTheServerReadsThem)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    const QByteArray table = "create table t (a int primary key, s varchar(200) character set utf8mb4) engine=myisam;\n";
    const QByteArray pad(70000, 'y');
    ASSERT_TRUE(SourceScript(server, "drop database if exists wr_lps; create database wr_lps character set latin1;\n"
                                     "use wr_lps;\n" + table +
                                     "insert into t values (1, 'x'), (2, '\xfc');\n"
                                     "set names latin1;\n"
                                     "create trigger tl before insert on t for each row "
                                     "set new.s = concat(new.s, '\xe9', ' CREATE DEFINER=`x`@`y` trigger q');\n"
                                     "create view vl as select a, concat(s, '\xe9') as s2 from t where s <> '\xfc';\n"
                                     "set names koi8r;\n"
                                     "create trigger TL before update on t for each row "
                                     "set new.s = concat(new.s, '\xc2\xcc\xc1', _koi8r'\xc2');\n"
                                     "set names utf8mb4;\n"
                                     "create trigger tl2 before update on t for each row "
                                     "set new.s = concat(new.s, '\\nsql_modes=0\\n', 'q''', '\\\\', '\\'');\n"
                                     "create view `my-view` as select a from t;\n"
                                     "create view vcase as select a from t where a = 1;\n"
                                     "create view VCASE as select a from t where a = 2;\n"
                                     "create view vlong as select a, '" + pad + "' as pad from t;\n"
                                     "drop database if exists wr_lpscr; create database wr_lpscr character set latin1;\n"
                                     "use wr_lpscr;\n" + table +
                                     "drop database if exists wr_lpsrv; create database wr_lpsrv character set latin1;\n"
                                     "use wr_lpsrv;\n" + table));
    const QString dbPath = server.dataDir + "/wr_lps";
    const QStringList triggers = OrderTriggersAsFiled(dbPath, {"TL", "tl", "tl2"});
    ASSERT_EQ(triggers, (QStringList{"tl", "TL", "tl2"}));
    const QStringList views{"my@002dview", "vcase", "VCASE", "vl", "vlong"};
    ScopedTempDir out;
    {
        ScriptRun run(out.path());
        for (const QString &name : triggers)
            EXPECT_EQ(SaveTrigger(dbPath, name, GetTriggerTable(dbPath, name), nullptr, nullptr), TRUE);
        for (const QString &name : views)
            EXPECT_EQ(SaveView(dbPath, name, nullptr, nullptr), TRUE);
    }
    QString error;
    for (const QString &name : triggers)
        ASSERT_TRUE(server.Exec("source " + out.path() + "/" + name + "_Trigger.tsql", "wr_lpscr", &error))
            << name.toStdString() << error.toStdString();
    for (const QString &name : views)
        ASSERT_TRUE(server.Exec("source " + out.path() + "/" + name + "_View.vsql", "wr_lpscr", &error))
            << name.toStdString() << error.toStdString();
    ASSERT_TRUE(g_connection.Open(server.ConnectionString(), server.user, server.password));
    {
        ScriptRun run(out.path(), 2);
        g_strExistingDatabase = "wr_lpsrv";
        CADORecordset(&g_connection).Open("use `wr_lpsrv`;", 1);
        for (const QString &name : triggers)
            EXPECT_EQ(SaveTrigger(dbPath, name, GetTriggerTable(dbPath, name), &g_connection, nullptr), TRUE);
        for (const QString &name : views)
            EXPECT_EQ(SaveView(dbPath, name, &g_connection, nullptr), TRUE);
    }
    g_connection.Close();

    const QString triggerShape = "select trigger_name, event_manipulation, action_timing, action_order, "
                                 "hex(action_statement), character_set_client, collation_connection "
                                 "from information_schema.triggers where trigger_schema = '%1' "
                                 "order by binary trigger_name";
    const QString viewShape = "select table_name, hex(replace(view_definition, '`%1`.', '')), check_option, "
                              "security_type, character_set_client, collation_connection "
                              "from information_schema.views where table_schema = '%1' order by binary table_name";
    const QStringList originalTriggers = server.Query(triggerShape.arg("wr_lps"));
    const QStringList originalViews = server.Query(viewShape.arg("wr_lps"));
    ASSERT_EQ(originalTriggers.size(), 3);
    ASSERT_EQ(originalViews.size(), 5);
    // The triggers fire, and the views read, as the originals do.
    for (const QString db : {"wr_lps", "wr_lpscr", "wr_lpsrv"})
        ASSERT_TRUE(server.Exec("delete from t; insert into t values (1, 'x'), (2, 0xfc); update t set a = a + 10", db,
                                &error))
            << db.toStdString() << error.toStdString();
    for (const QString db : {"wr_lpscr", "wr_lpsrv"}) {
        SCOPED_TRACE(db.toStdString());
        EXPECT_EQ(server.Query(triggerShape.arg(db)), originalTriggers);
        EXPECT_EQ(server.Query(viewShape.arg(db)), originalViews);
        for (const char *select : {"select a, hex(s) from t order by a", "select a from vcase", "select a from VCASE",
                                      "select a, hex(s2) from vl order by a", "select a from `my-view` order by a",
                                      "select a, length(pad) from vlong order by a"})
            EXPECT_EQ(server.Query(select, db), server.Query(select, "wr_lps")) << select;
    }
    server.Exec("drop database if exists wr_lps; drop database if exists wr_lpscr; drop database if exists wr_lpsrv;");
}

// Files of MySQL 5.0 record no client character set: a trigger or view whose text is not
// UTF-8 was made by a latin1 client (that server's default) and comes back with its
// characters, both ways, where a utf8mb4 session would have broken them.
TEST(ObjectWriters, TextOfFilesWithoutACharacterSetIsTakenAsLatin1)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    ScopedTempDir folder;
    ASSERT_TRUE(WriteFileBytes(folder.path() + "/t.TRG",
                               "TYPE=TRIGGERS\ntriggers='CREATE DEFINER=`root`@`localhost` trigger tl before insert on t "
                               "for each row set new.s = concat(new.s, \\'\xe9\\')'\nsql_modes=0\n"
                               "definers='root@localhost'\n"));
    ASSERT_TRUE(WriteFileBytes(folder.path() + "/tl.TRN", "TYPE=TRIGGERNAME\ntrigger_table=t\n"));
    ASSERT_TRUE(WriteFileBytes(folder.path() + "/vl.frm",
                               "TYPE=VIEW\nquery=select \\'caf\xe9\\' AS `x`\nmd5=0123456789abcdef0123456789abcdef\n"
                               "updatable=0\nalgorithm=0\nsuid=1\nwith_check_option=0\n"));
    // Plain ASCII text is left to the session as before.
    ASSERT_TRUE(WriteFileBytes(folder.path() + "/va.frm",
                               "TYPE=VIEW\nquery=select \\'cafe\\' AS `x`\nmd5=0123456789abcdef0123456789abcdef\n"));
    ScopedTempDir out;
    {
        ScriptRun run(out.path());
        EXPECT_EQ(SaveTrigger(folder.path(), "tl", "t", nullptr, nullptr), TRUE);
        EXPECT_EQ(SaveView(folder.path(), "vl", nullptr, nullptr), TRUE);
        EXPECT_EQ(SaveView(folder.path(), "va", nullptr, nullptr), TRUE);
    }
    EXPECT_TRUE(ReadFileBytesOrMissing(out.path() + "/vl_View.vsql").contains("SET character_set_client = latin1;"));
    EXPECT_FALSE(ReadFileBytesOrMissing(out.path() + "/va_View.vsql").contains("character_set_client"));
    QString error;
    const QString table = "create table t (s varchar(20) character set utf8mb4);";
    ASSERT_TRUE(server.Exec("drop database if exists wr_l1scr; create database wr_l1scr; use wr_l1scr; " + table +
                                "drop database if exists wr_l1srv; create database wr_l1srv; use wr_l1srv; " + table,
                            QString(), &error))
        << error.toStdString();
    for (const char *file : {"tl_Trigger.tsql", "vl_View.vsql"})
        ASSERT_TRUE(server.Exec("source " + out.path() + "/" + file, "wr_l1scr", &error)) << file << error.toStdString();
    ASSERT_TRUE(g_connection.Open(server.ConnectionString(), server.user, server.password));
    {
        ScriptRun run(out.path(), 2);
        g_strExistingDatabase = "wr_l1srv";
        CADORecordset(&g_connection).Open("use `wr_l1srv`;", 1);
        EXPECT_EQ(SaveTrigger(folder.path(), "tl", "t", &g_connection, nullptr), TRUE);
        EXPECT_EQ(SaveView(folder.path(), "vl", &g_connection, nullptr), TRUE);
    }
    g_connection.Close();
    for (const QString db : {"wr_l1scr", "wr_l1srv"}) {
        SCOPED_TRACE(db.toStdString());
        ASSERT_TRUE(server.Exec("insert into t values ('x')", db, &error)) << error.toStdString();
        EXPECT_EQ(server.Query("select hex(s) from t", db), QStringList{"78C3A9"});
        EXPECT_EQ(server.Query("select hex(convert(x using utf8mb4)) from vl", db), QStringList{"636166C3A9"});
    }
    server.Exec("drop database if exists wr_l1scr; drop database if exists wr_l1srv;");
}

// The koi8r literal of a real 5.7 trigger file (made by a utf8 client): recreated under the
// recorded client character set, both ways, it holds the bytes the original server read
// for it.
TEST(ObjectWriters, RealTriggerLiteralWithAnIntroducerKeepsItsBytes)
{
    REQUIRE_FIXTURES();
    REQUIRE_SERVER();
    const QString dbPath = FixturesDir() + "/triggers57/triggers";
    const TestServer server = TestServer::FromEnvironment();
    QString error;
    ASSERT_TRUE(server.Exec("drop database if exists wr_k8scr; create database wr_k8scr; create table wr_k8scr.t1 (a int);"
                            "drop database if exists wr_k8srv; create database wr_k8srv; create table wr_k8srv.t1 (a int);",
                            QString(), &error))
        << error.toStdString();
    ScopedTempDir out;
    {
        ScriptRun run(out.path());
        EXPECT_EQ(SaveTrigger(dbPath, "t1_bi", GetTriggerTable(dbPath, "t1_bi"), nullptr, nullptr), TRUE);
    }
    ASSERT_TRUE(server.Exec("source " + out.path() + "/t1_bi_Trigger.tsql", "wr_k8scr", &error)) << error.toStdString();
    ASSERT_TRUE(g_connection.Open(server.ConnectionString(), server.user, server.password));
    {
        ScriptRun run(out.path(), 2);
        g_strExistingDatabase = "wr_k8srv";
        CADORecordset(&g_connection).Open("use `wr_k8srv`;", 1);
        EXPECT_EQ(SaveTrigger(dbPath, "t1_bi", "t1", &g_connection, nullptr), TRUE);
    }
    g_connection.Close();
    // The file stores the literal as the bytes C3 82 C3 8C C3 81, three times, after _koi8r.
    const QString bytes = QString("C382C38CC381").repeated(3);
    for (const QString db : {"wr_k8scr", "wr_k8srv"}) {
        EXPECT_EQ(server.Query("insert into t1 values (1); select hex(@a), charset(@a)", db), QStringList{bytes + "\tkoi8r"})
            << db.toStdString();
        EXPECT_EQ(server.Query("select character_set_client from information_schema.triggers where trigger_name = 't1_bi' "
                               "and trigger_schema = '" + db + "'"),
                  QStringList{"utf8mb3"});
    }
    server.Exec("drop database if exists wr_k8scr; drop database if exists wr_k8srv;");
}

// The README's recipe for loading a script save by hand, run as it is written (the test
// server's connection in place of "-u root -p", a database of the test's own in place of
// "recovered"): two triggers of one table with the same timing and event, whose names sort
// against the order they fire in, fire in their original order after it.
TEST(ObjectWriters, TheReadmeRecipeMakesTriggersInTheirFiringOrder)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    QString error;
    ASSERT_TRUE(server.Exec("DROP DATABASE IF EXISTS wr_recipe_src; CREATE DATABASE wr_recipe_src; USE wr_recipe_src;"
                            "CREATE TABLE t (id INT NOT NULL PRIMARY KEY, s VARCHAR(20)) ENGINE=MyISAM;"
                            "CREATE TRIGGER z_first BEFORE INSERT ON t FOR EACH ROW "
                            "SET NEW.s = CONCAT(IFNULL(NEW.s, ''), 'z');"
                            "CREATE TRIGGER a_second BEFORE INSERT ON t FOR EACH ROW SET NEW.s = CONCAT(NEW.s, 'a');"
                            "INSERT INTO t (id) VALUES (1); FLUSH TABLES;",
                            QString(), &error))
        << error.toStdString();
    ASSERT_EQ(server.Query("SELECT s FROM t", "wr_recipe_src"), QStringList{"za"});
    const QString dbPath = server.dataDir + "/wr_recipe_src";
    ScopedTempDir out;
    {
        CTableDefinition definition;
        ASSERT_EQ(definition.LoadTableDefinition(dbPath + "/t.MYI"), 0);
        CSaveRun run(1, out.path());
        EXPECT_EQ(run.SaveTable(dbPath + "/t.MYI", definition), QStringList{"Table Script Saved"});
        run.Finish();
    }
    {
        ScriptRun run(out.path());
        for (const QString &name : OrderTriggersAsFiled(dbPath, {"a_second", "z_first"}))
            EXPECT_EQ(SaveTrigger(dbPath, name, "t", nullptr, nullptr), TRUE);
    }

    // The recipe: the indented lines of the README's section on loading by hand.
    const QStringList readme = QString::fromUtf8(ReadFileBytes(QStringLiteral(DRAVOLIN_SOURCE_DIR "/README.md")))
                                   .split(QLatin1Char('\n'));
    const qsizetype section = readme.indexOf("## Loading a script-mode save by hand");
    ASSERT_GE(section, 0);
    QStringList recipe;
    for (qsizetype i = section + 1; i < readme.size(); ++i) {
        if (readme[i].startsWith("    "))
            recipe << readme[i].mid(4);
        else if (!recipe.isEmpty())
            break;
    }
    ASSERT_TRUE(recipe.value(0).startsWith("cd ")) << recipe.join('\n').toStdString();
    recipe[0] = "cd '" + out.path() + "'";
    QString script = recipe.join('\n');
    script.replace("-u root -p", QString("--protocol=TCP -h %1 -P %2 -u %3").arg(server.host).arg(server.port).arg(server.user));
    script.replace("recovered", "wr_recipe_dst");
    server.Exec("DROP DATABASE IF EXISTS wr_recipe_dst;");
    QProcess bash;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MYSQL_PWD", server.password);
    bash.setProcessEnvironment(env);
    bash.start("bash", {"-c", script});
    ASSERT_TRUE(bash.waitForFinished(120000));
    // (Its last loop ends on the test for a key script, which this save has none of.)
    EXPECT_EQ(bash.readAllStandardError(), QByteArray()) << script.toStdString();

    EXPECT_EQ(server.Query("SELECT s FROM t", "wr_recipe_dst"), QStringList{"za"}); // the saved row
    ASSERT_TRUE(server.Exec("INSERT INTO t (id) VALUES (2);", "wr_recipe_dst", &error)) << error.toStdString();
    EXPECT_EQ(server.Query("SELECT s FROM t WHERE id = 2", "wr_recipe_dst"), QStringList{"za"});
    server.Exec("DROP DATABASE IF EXISTS wr_recipe_src; DROP DATABASE IF EXISTS wr_recipe_dst;");
}
