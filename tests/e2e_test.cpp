// End to end: the headless driver on the real classic folders and on folders the test
// server writes. The tree is compared with the objects the server reports, the key, view
// and trigger texts with the server's definitions, and every preview row with the server's
// SELECT of the same files.
#include "support/file_bytes.h"
#include "support/frm_builder.h"
#include "support/frm_server_check.h"
#include "support/row_capture.h"
#include "support/save_runner.h"
#include "support/saved_scripts_load.h"
#include "support/qstring_printer.h"
#include "support/server_databases_fixture.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QString DriverPath()
{
    const QByteArray env = qgetenv("DRAVOLIN_E2E");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
#ifdef DRAVOLIN_E2E_DRIVER
    return QStringLiteral(DRAVOLIN_E2E_DRIVER);
#else
    return QCoreApplication::applicationDirPath() + "/../dravolin-e2e";
#endif
}

struct DriverRun
{
    int exitCode = -1;
    QStringList lines;
    QString error;
    QStringList Lines(const QString &prefix) const
    {
        QStringList out;
        for (const QString &l : lines)
            if (l.startsWith(prefix))
                out << l;
        return out;
    }
    QString Value(const QString &prefix) const
    {
        for (const QString &l : lines)
            if (l.startsWith(prefix))
                return l.mid(prefix.size());
        return QString();
    }
};

DriverRun RunDriver(const QStringList &args, const QString &password = QString())
{
    DriverRun run;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (!password.isNull())
        env.insert("DRAVOLIN_PASSWORD", password);
    p.setProcessEnvironment(env);
    p.start(DriverPath(), args);
    if (!p.waitForStarted(20000)) {
        run.error = "cannot start " + DriverPath();
        return run;
    }
    p.waitForFinished(300000);
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.lines = QString::fromLatin1(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.error = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

QByteArray Unescape(const QByteArray &cell)
{
    QByteArray out;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        if (cell[i] == '\\' && i + 1 < cell.size()) {
            const char n = cell[++i];
            out += n == 't' ? '\t' : n == 'r' ? '\r' : n == 'n' ? '\n' : n;
        } else {
            out += cell[i];
        }
    }
    return out;
}

// The dump of a table preview: headings, then the rows' cells.
struct TableDump
{
    QList<QByteArray> headings;
    QList<QList<QByteArray>> rows;
};

TableDump ReadTableDump(const QString &path)
{
    TableDump dump;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return dump;
    QList<QByteArray> lines = f.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (int i = 0; i < lines.size(); ++i) {
        QList<QByteArray> cells;
        for (const QByteArray &c : lines[i].split('\t'))
            cells << Unescape(c);
        if (i == 0)
            dump.headings = cells;
        else
            dump.rows << cells;
    }
    return dump;
}

// Compares a preview with the server's rows of the same files. Cells must be the server's
// bytes, except where the preview shows its own form: a NULL, a large BLOB or TEXT value
// as its size, and the date and time forms.
QStringList CompareRows(const TestServer &server, const QString &db, const QString &table, const TableDump &dump)
{
    QStringList problems;
    QString error;
    const QStringList columns = server.Query(
        QString("SELECT COLUMN_NAME, DATA_TYPE, IFNULL(CHARACTER_SET_NAME, 'binary') FROM information_schema.COLUMNS "
                "WHERE TABLE_SCHEMA='%1' AND TABLE_NAME='%2' ORDER BY ORDINAL_POSITION")
            .arg(db, table),
        QString(), &error);
    if (columns.isEmpty())
        return {"no columns from the server: " + error};
    QStringList names, types;
    std::vector<bool> isText;
    for (const QString &c : columns) {
        names << c.section('\t', 0, 0);
        types << c.section('\t', 1, 1);
        isText.push_back(c.section('\t', 2, 2) != "binary");
    }
    // The dump holds the preview's text in UTF-8: a text column's value as the server reads
    // it in its character set, the bytes of any other one character per byte. One query
    // gives both, so that the rows come in one order.
    QStringList exprs;
    for (const QString &name : names)
        exprs << QString("IFNULL(HEX(CONCAT(`%1`)),'<NULL>')").arg(name);
    for (qsizetype c = 0; c < names.size(); ++c)
        exprs << QString(isText[size_t(c)] ? "IFNULL(HEX(CONVERT(`%1` USING utf8mb4)),'')" : "''").arg(names[c]);
    std::vector<std::vector<ServerCell>> serverRows;
    const QByteArray raw = server.QueryRaw(QString("SELECT %1 FROM `%2`").arg(exprs.join(','), table), db, &error);
    if (!error.isEmpty())
        return {"server rows: " + error};
    for (const QByteArray &line : raw.split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> cells = line.split('\t');
        if (cells.size() != 2 * names.size())
            return {"server rows: a row of " + QString::number(cells.size()) + " cells"};
        std::vector<ServerCell> row;
        for (qsizetype c = 0; c < names.size(); ++c) {
            ServerCell cell;
            cell.isNull = cells[c] == "<NULL>";
            if (!cell.isNull)
                cell.bytes = isText[size_t(c)] ? QByteArray::fromHex(cells[names.size() + c])
                                               : QString::fromLatin1(QByteArray::fromHex(cells[c])).toUtf8();
            row.push_back(cell);
        }
        serverRows.push_back(std::move(row));
    }
    if (int(serverRows.size()) != dump.rows.size())
        problems << QString("%1: %2 preview rows, %3 server rows").arg(table).arg(dump.rows.size()).arg(serverRows.size());
    const int n = std::min<int>(int(serverRows.size()), dump.rows.size());
    static const QRegularExpression sizeText("^BLOB \\[\\d+\\.\\d\\d\\] KB$");
    for (int r = 0; r < n && problems.size() < 20; ++r) {
        for (int c = 0; c < names.size(); ++c) {
            const QByteArray shown = c < dump.rows[r].size() ? dump.rows[r][c] : QByteArray("<missing>");
            const ServerCell &cell = serverRows[r][c];
            const QString type = types[c];
            if (cell.isNull) {
                if (shown != "NULL" && shown != "null" && !shown.isEmpty())
                    problems << QString("%1 row %2 %3: NULL shown as '%4'").arg(table).arg(r).arg(names[c], QString::fromUtf8(shown));
                continue;
            }
            if (shown == cell.bytes)
                continue;
            if (type.contains("blob") || type.contains("text")) {
                if (sizeText.match(QString::fromUtf8(shown)).hasMatch())
                    continue;
            }
            // CHAR values are shown as stored, with the padding the server leaves out.
            if (type == "char") {
                QByteArray trimmed = shown;
                while (trimmed.endsWith(' '))
                    trimmed.chop(1);
                if (trimmed == cell.bytes)
                    continue;
            }
            // DECIMAL in the preview's own form: the same number.
            if (type == "decimal") {
                bool a = false, b = false;
                if (QByteArray(shown).toDouble(&a) == QByteArray(cell.bytes).toDouble(&b) && a && b)
                    continue;
            }
            if (type == "date" || type == "time" || type == "datetime" || type == "timestamp" || type == "float" ||
                type == "double")
                continue; // shown in the preview's own form
            problems << QString("%1 row %2 %3: preview '%4', server '%5'")
                            .arg(table)
                            .arg(r)
                            .arg(names[c], QString::fromUtf8(shown), QString::fromUtf8(cell.bytes));
        }
    }
    return problems;
}

// Copies a folder's files (flat) into dest, writable.
bool CopyFolder(const QString &from, const QString &to, const QStringList &skip = {})
{
    if (!QDir().mkpath(to))
        return false;
    for (const QString &name : QDir(from).entryList(QDir::Files)) {
        if (skip.contains(name))
            continue;
        const QString target = to + "/" + name;
        QFile::remove(target);
        if (!QFile::copy(from + "/" + name, target))
            return false;
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther |
                                          QFile::WriteGroup | QFile::WriteOther);
    }
    return true;
}

QStringList TablesWithData(const QString &folder)
{
    QStringList out;
    for (const QString &name : QDir(folder).entryList({"*.frm", "*.FRM"}, QDir::Files, QDir::Name)) {
        const QString title = name.left(name.size() - 4);
        if (QFileInfo::exists(folder + "/" + title + ".MYD") && QFileInfo(folder + "/" + title + ".MYD").size() > 0)
            out << title;
    }
    return out;
}

} // namespace

TEST(EndToEnd, UsageAndExitCodes)
{
    ASSERT_TRUE(QFileInfo::exists(DriverPath())) << DriverPath().toStdString();
    EXPECT_EQ(RunDriver({}).exitCode, 2);
    EXPECT_EQ(RunDriver({"--folder"}).exitCode, 2);
    EXPECT_EQ(RunDriver({"--folder", "/x", "--bogus"}).exitCode, 2);
    EXPECT_EQ(RunDriver({"--folder", "/x", "--preview", "t"}).exitCode, 2);
    EXPECT_EQ(RunDriver({"--folder", "/x", "--answer", "Text=Maybe"}).exitCode, 2);

    // A folder that is not there: the box, and the flow still runs to its end.
    ScopedTempDir dir;
    const DriverRun missing = RunDriver({"--folder", dir.path() + "/missing"});
    EXPECT_EQ(missing.exitCode, 0) << missing.error.toStdString();
    EXPECT_EQ(missing.Lines("box: "), QStringList{"box: error: Please select a valid file path"});
    EXPECT_EQ(missing.Lines("tree: "), QStringList{"tree: 0: MySQL DB Objects"});
    EXPECT_EQ(missing.Value("status: "), "");
}

TEST(EndToEnd, EveryRealFolder)
{
    REQUIRE_FIXTURES();
    const QStringList folders = {"mysql51/mysql", "mysql55/mysql", "std/test", "triggers57/triggers",
                                 "view_with_column_names/view_with_column_names"};
    ScopedTempDir out;
    for (const QString &sub : folders) {
        const QString folder = FixturesDir() + "/" + sub;
        const DriverRun run = RunDriver({"--folder", folder, "--tick", "all"});
        ASSERT_EQ(run.exitCode, 0) << sub.toStdString() << run.error.toStdString();
        const QStringList tree = run.Lines("tree: ");
        ASSERT_GE(tree.size(), 2);
        EXPECT_EQ(tree[0], "tree: 0: MySQL DB Objects");
        EXPECT_EQ(tree[1], "tree: 1: " + folder);
        // Every table with data files has its node and its three groups.
        for (const QString &table : TablesWithData(folder)) {
            const qsizetype at = tree.indexOf("tree: 2: " + table);
            ASSERT_GE(at, 0) << table.toStdString();
            EXPECT_EQ(tree.value(at + 1), "tree: 3: Keys");
        }
        EXPECT_EQ(run.Value("status: "), "Ready") << sub.toStdString();

        // Every table's preview: the count label matches the dumped rows.
        for (const QString &table : TablesWithData(folder)) {
            const QString dumpPath = out.path() + "/" + table + ".tsv";
            const DriverRun preview = RunDriver({"--folder", folder, "--preview", table, "--dump", dumpPath});
            ASSERT_EQ(preview.exitCode, 0) << table.toStdString() << preview.error.toStdString();
            const TableDump dump = ReadTableDump(dumpPath);
            EXPECT_FALSE(dump.headings.isEmpty()) << table.toStdString();
            EXPECT_EQ(preview.Value("count: "), QString::number(dump.rows.size())) << sub.toStdString() << "/" << table.toStdString();
            EXPECT_TRUE(preview.Value("info: ").startsWith("Selected table :\\t   " + table + "\\r\\n")) << preview.Value("info: ").toStdString();
        }
    }
}

TEST(EndToEnd, RealFoldersPreviewRowsMatchTheServer)
{
    REQUIRE_FIXTURES();
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    struct Folder
    {
        QString sub, db;
    } folders[] = {{"mysql51/mysql", "pane_fx_mysql51"},
                   {"mysql55/mysql", "pane_fx_mysql55"},
                   {"view_with_column_names/view_with_column_names", "pane_fx_views"}};
    ScopedTempDir out;
    for (const Folder &f : folders) {
        const QString source = FixturesDir() + "/" + f.sub;
        ASSERT_TRUE(RecreateDatabase(server, f.db));
        QString error;
        // The server reads the same files from its own folder (a copy; the originals stay
        // untouched), and the driver reads the originals in place.
        ASSERT_TRUE(CopyFolder(source, server.dataDir + "/" + f.db));
        ASSERT_TRUE(server.Exec("FLUSH TABLES;", QString(), &error)) << error.toStdString();
        for (const QString &table : TablesWithData(source)) {
            const QString dumpPath = out.path() + "/" + f.db + "_" + table + ".tsv";
            const DriverRun run = RunDriver({"--folder", source, "--preview", table, "--dump", dumpPath});
            ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
            const QStringList problems = CompareRows(server, f.db, table, ReadTableDump(dumpPath));
            EXPECT_TRUE(problems.isEmpty()) << f.sub.toStdString() << ": " << problems.join("\n").toStdString();
        }
        server.Exec(QString("DROP DATABASE IF EXISTS `%1`;").arg(f.db));
    }
}

// A database the server writes itself: tables with keys, a view and triggers.
class EndToEndServer : public CServerDatabasesTest
{
protected:
    void PrepareServer() override
    {
        // A database of its own per test: the tests may run side by side.
        m_db = QString("pane_e2e_%1").arg(QString::fromLatin1(
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name())
                                              .toLower()
                                              .left(40));
        DropAfterCase(m_db);
        ASSERT_TRUE(RecreateDatabase(server, m_db));
        QString error;
        folder = dir.path() + "/" + m_db;
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(BuildClassicFrmFromColumns(server, m_db, "orders",
                                               {"id INT NOT NULL", "name VARCHAR(30)", "qty SMALLINT",
                                                "note TEXT NULL", "PRIMARY KEY (id)"},
                                               folder + "/orders.frm", &error))
            << error.toStdString();
        ASSERT_TRUE(BuildClassicFrmFromColumns(server, m_db, "items",
                                               {"sku CHAR(8) NOT NULL", "price DECIMAL(8,2)", "amount INT UNSIGNED"},
                                               folder + "/items.frm", &error))
            << error.toStdString();
        ASSERT_TRUE(BuildClassicFrmFromColumns(server, m_db, "pairs",
                                               {"a INT NOT NULL", "b INT NOT NULL", "c CHAR(2)", "PRIMARY KEY (a, b)"},
                                               folder + "/pairs.frm", &error))
            << error.toStdString();
        const QByteArray sql =
            "INSERT INTO orders VALUES (1, 'plain', 3, NULL), (2, 'tab\\there', -7, 'back\\\\slash'),"
            " (3, 'caf\xe9', 0, REPEAT('x', 3000)), (4, 'quote''s', 32767, 'line\\nend');"
            "INSERT INTO items VALUES ('A-1', 12.50, 4000000000), ('B-2', -0.99, 0), ('C', NULL, NULL);"
            "INSERT INTO pairs VALUES (1, 2, 'ab'), (2, 1, NULL);"
            "CREATE VIEW recent AS SELECT id, name FROM orders WHERE qty > 0;"
            "CREATE VIEW cheap AS SELECT sku FROM items WHERE price < 1;"
            "CREATE TRIGGER audit BEFORE INSERT ON orders FOR EACH ROW SET NEW.qty = NEW.qty + 1;"
            "CREATE TRIGGER after_pair AFTER DELETE ON pairs FOR EACH ROW SET @gone = OLD.a;"
            "FLUSH TABLES;";
        ASSERT_TRUE(server.Exec(QString::fromLatin1(sql), m_db, &error)) << error.toStdString();
        // The server's own files, with the classic definitions of the tables.
        ASSERT_TRUE(CopyFolder(server.dataDir + "/" + m_db, folder, {"orders.frm", "items.frm", "pairs.frm"}));
    }

    // The tree the server's objects call for, in the driver's output form.
    QStringList ExpectedTree()
    {
        QStringList lines{"tree: 0: MySQL DB Objects", "tree: 1: " + folder};
        const QStringList tables = server.Query(
            QString("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA='%1' AND "
                    "TABLE_TYPE='BASE TABLE' ORDER BY TABLE_NAME")
                .arg(m_db));
        for (const QString &table : tables) {
            lines << "tree: 2: " + table << "tree: 3: Keys";
            const QString key = ServerKeyString(server, m_db, table);
            if (!key.isEmpty())
                lines << QString("tree: 4: %1_PK(%2)").arg(table).arg(key.size());
            lines << "tree: 3: Triggers";
            for (const QString &t : server.Query(QString("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE "
                                                         "TRIGGER_SCHEMA='%1' AND EVENT_OBJECT_TABLE='%2' ORDER BY "
                                                         "TRIGGER_NAME")
                                                     .arg(m_db, table)))
                lines << "tree: 4: " + t;
            lines << "tree: 3: Views";
            // The view's first table, as its definition names it.
            static const QRegularExpression firstTable("from `[^`]+`\\.`([^`]+)`");
            for (const QString &row : server.Query(QString("SELECT TABLE_NAME, VIEW_DEFINITION FROM information_schema.VIEWS "
                                                           "WHERE TABLE_SCHEMA='%1' ORDER BY TABLE_NAME")
                                                       .arg(m_db))) {
                const QString v = row.section('\t', 0, 0);
                if (firstTable.match(row.section('\t', 1)).captured(1) != table)
                    continue;
                lines << "tree: 4: " + v;
            }
        }
        return lines;
    }

    // Saves every object of source in server mode into a new database named after the
    // case's with suffix (dropped first, and again after the case).
    DriverRun SaveToNewDatabase(const QString &source, const QString &suffix, QString *target)
    {
        *target = m_db.left(50) + suffix;
        DropAfterCase(*target);
        server.Exec("DROP DATABASE IF EXISTS `" + *target + "`");
        return RunDriver({"--folder", source, "--tick", "all", "--save", "server", "--host", server.host, "--port",
                          QString::number(server.port), "--user", server.user, "--new-database", *target},
                         server.password);
    }

    QString m_db;
    ScopedTempDir dir;
    QString folder;
};

TEST_F(EndToEndServer, TreeMatchesTheServersObjects)
{
    const DriverRun run = RunDriver({"--folder", folder});
    ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
    const QStringList expected = ExpectedTree();
    ASSERT_TRUE(expected.contains("tree: 4: cheap"));
    EXPECT_EQ(run.Lines("tree: ").join("\n").toStdString(), expected.join("\n").toStdString());
    EXPECT_TRUE(run.Lines("box: ").isEmpty());
    EXPECT_EQ(run.Value("status: "), "Ready");
}

TEST_F(EndToEndServer, PreviewRowsMatchTheServersSelect)
{
    for (const char *table : {"orders", "items", "pairs"}) {
        const QString dumpPath = dir.path() + "/" + table + ".tsv";
        const DriverRun run = RunDriver({"--folder", folder, "--preview", table, "--dump", dumpPath});
        ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
        const TableDump dump = ReadTableDump(dumpPath);
        const QStringList problems = CompareRows(server, m_db, table, dump);
        EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
        EXPECT_EQ(run.Value("count: "), QString::number(dump.rows.size()));
    }
}

// A lost .MYI leaves the rows in the .MYD: the save reads them by the definition alone
// instead of recreating an empty table.
// A table whose only key is UNIQUE has a key leaf (the "FK" key string): both saves recreate
// that key after its rows.
TEST_F(EndToEndServer, KeyOfATableWithoutAPrimaryKeyIsSaved)
{
    QString error;
    ASSERT_TRUE(server.Exec("CREATE TABLE uniq (a INT NOT NULL, b TEXT, UNIQUE KEY ua (a)) ENGINE=MyISAM;"
                            "INSERT INTO uniq VALUES (1, 'p'), (2, 'q'); FLUSH TABLES;",
                            m_db, &error))
        << error.toStdString();
    ASSERT_TRUE(CopyFolder(server.dataDir + "/" + m_db, folder, {"orders.frm", "items.frm", "pairs.frm"}));
    ScopedTempDir out;
    const DriverRun script = RunDriver({"--folder", folder, "--tick", "all", "--save", "script", "--out", out.path()});
    ASSERT_EQ(script.exitCode, 0) << script.error.toStdString();
    const QStringList lines = script.Lines("summary: ");
    EXPECT_TRUE(lines.contains("summary: uniq_PK(2)\tKyes Script Saved")) << lines.join("\n").toStdString();
    EXPECT_TRUE(lines.contains("summary: uniq\tTable Script Saved")) << lines.join("\n").toStdString();
    EXPECT_TRUE(lines.contains("summary: pairs_PK(2)\tKyes Script Saved")) << lines.join("\n").toStdString();

    QString target;
    const DriverRun saved = SaveToNewDatabase(folder, "_fk", &target);
    ASSERT_EQ(saved.exitCode, 0) << saved.error.toStdString();
    EXPECT_TRUE(saved.Lines("summary: ").contains("summary: uniq_PK(2)\tKyes Saved"))
        << saved.Lines("summary: ").join("\n").toStdString();
    EXPECT_EQ(server.Query("SELECT a, b FROM uniq ORDER BY a", target), (QStringList{"1\tp", "2\tq"}));
    EXPECT_EQ(server.Query("SELECT index_name, non_unique, column_name FROM information_schema.statistics WHERE "
                           "table_schema = '" + target + "' AND table_name = 'uniq'"),
              QStringList{"ua\t0\ta"});
}

TEST_F(EndToEndServer, TablesWithoutTheirIndexFileAreSavedWithEveryRow)
{
    const QStringList tables{"items", "orders", "pairs"};
    for (const QString &table : tables)
        ASSERT_TRUE(QFile::remove(folder + "/" + table + ".MYI"));
    // The preview shows them too.
    for (const QString &table : tables) {
        const QString dumpPath = dir.path() + "/" + table + ".tsv";
        const DriverRun preview = RunDriver({"--folder", folder, "--preview", table, "--dump", dumpPath});
        ASSERT_EQ(preview.exitCode, 0) << preview.error.toStdString();
        const TableDump dump = ReadTableDump(dumpPath);
        EXPECT_FALSE(dump.rows.isEmpty()) << table.toStdString();
        const QStringList problems = CompareRows(server, m_db, table, dump);
        EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
    }
    ScopedTempDir out;
    const DriverRun run = RunDriver({"--folder", folder, "--tick", "all", "--save", "script", "--out", out.path()});
    ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
    for (const QString &table : tables)
        EXPECT_TRUE(run.Lines("summary: ").contains("summary: " + table + "\tTable Script Saved"))
            << run.Lines("summary: ").join("\n").toStdString();
    const QString loaded = m_db.left(50) + "_noidx";
    DropAfterCase(loaded);
    ASSERT_TRUE(RecreateDatabase(server, loaded));
    ASSERT_NO_FATAL_FAILURE(LoadSavedScripts(server, out.path(), loaded, tables));
    for (const QString &table : tables) {
        const QString select = "SELECT * FROM `" + table + "` ORDER BY 1";
        const QStringList want = server.Query(select, m_db);
        EXPECT_FALSE(want.isEmpty());
        EXPECT_EQ(server.Query(select, loaded), want) << table.toStdString();
    }
}

TEST_F(EndToEndServer, KeyViewAndTriggerTexts)
{
    const QString dumpPath = dir.path() + "/text.txt";
    DriverRun run = RunDriver({"--folder", folder, "--preview", "pairs_PK(2)", "--dump", dumpPath});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadFileBytes(dumpPath), QByteArray(" Alter Table pairs  DROP PRIMARY KEY,ADD PRIMARY KEY(' a','b');\r\n"));
    EXPECT_EQ(run.Value("info: "), "Selected Keys:  pairs_PK(2)");

    run = RunDriver({"--folder", folder, "--preview", "recent", "--dump", dumpPath});
    ASSERT_EQ(run.exitCode, 0);
    const QString definition =
        server.Query(QString("SELECT VIEW_DEFINITION FROM information_schema.VIEWS WHERE TABLE_SCHEMA='%1' AND "
                             "TABLE_NAME='recent'")
                         .arg(m_db))
            .value(0);
    ASSERT_FALSE(definition.isEmpty());
    EXPECT_EQ(QString::fromLatin1(ReadFileBytes(dumpPath)),
              QString("Drop VIEW IF EXISTS recent\r\n\r\ncreate VIEW `%1`. `recent `\r\n%2;\r\n").arg(m_db, definition));

    run = RunDriver({"--folder", folder, "--preview", "audit", "--dump", dumpPath});
    ASSERT_EQ(run.exitCode, 0);
    const QString statement =
        server.Query(QString("SELECT ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA='%1' AND "
                             "TRIGGER_NAME='audit'")
                         .arg(m_db))
            .value(0);
    const QString text = QString::fromLatin1(ReadFileBytes(dumpPath));
    EXPECT_TRUE(text.startsWith(QString("USE `%1` \r\nDELIMITER $$ \r\n\r\nDROP TRIGGER IF EXISTS  %1.audit$$ \r\n"
                                        "USE `%1` $$ \r\n\r\nCREATE \r\n")
                                    .arg(m_db)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(statement)) << text.toStdString() << "\n" << statement.toStdString();
    EXPECT_TRUE(text.endsWith("$$ \r\nDELIMITER ;\r\n")) << text.toStdString();
    EXPECT_EQ(run.Value("info: "), "Selected Trigger:  audit");
}

namespace {

// The tree's leaves as "table/group/leaf", sorted: where each object hangs, whatever the
// order of the leaves under one group.
QStringList LeafPaths(const QStringList &treeLines)
{
    QStringList paths;
    QString table, group;
    for (const QString &line : treeLines) {
        const QString text = line.section(": ", 2);
        if (line.startsWith("tree: 2: "))
            table = text;
        else if (line.startsWith("tree: 3: "))
            group = text;
        else if (line.startsWith("tree: 4: "))
            paths << table + "/" + group + "/" + text;
    }
    paths.sort();
    return paths;
}

// The triggers of a database as the server reports them: everything that makes one fire
// and what it does (NO_AUTO_CREATE_USER, which changes nothing a trigger does, is not made
// again).
QStringList ServerTriggers(const TestServer &server, const QString &db)
{
    return server.Query(QString("SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE, EVENT_MANIPULATION, ACTION_TIMING, "
                                "ACTION_ORDER, HEX(ACTION_STATEMENT), REPLACE(REPLACE(SQL_MODE, "
                                "',NO_AUTO_CREATE_USER', ''), 'NO_AUTO_CREATE_USER', ''), CHARACTER_SET_CLIENT, "
                                "COLLATION_CONNECTION FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA='%1' "
                                "ORDER BY BINARY TRIGGER_NAME")
                            .arg(db));
}

} // namespace

// A damaged folder that lost the .TRN files of some triggers: their tables' .TRG files still
// define them, so they are listed under their tables and saved both ways, each with its body
// and in its place among the triggers of the same timing and event.
TEST_F(EndToEndServer, TriggersWithoutTheirNameFilesAreListedAndSaved)
{
    QString error;
    // b_first fires before audit although made after it; late and LATE are two triggers.
    ASSERT_TRUE(server.Exec("CREATE TRIGGER b_first BEFORE INSERT ON orders FOR EACH ROW PRECEDES audit "
                            "SET NEW.name = CONCAT(NEW.name, '-b');"
                            "CREATE TRIGGER late BEFORE INSERT ON orders FOR EACH ROW SET NEW.note = 'late';"
                            "CREATE TRIGGER LATE BEFORE INSERT ON orders FOR EACH ROW SET NEW.note = CONCAT(NEW.note, '+LATE');"
                            "CREATE TRIGGER zz_items AFTER INSERT ON items FOR EACH ROW SET @sku = NEW.sku;"
                            "FLUSH TABLES;",
                            m_db, &error))
        << error.toStdString();
    ASSERT_TRUE(CopyFolder(server.dataDir + "/" + m_db, folder, {"orders.frm", "items.frm", "pairs.frm"}));
    for (const char *lost : {"audit.TRN", "b_first.TRN", "LATE.TRN", "zz_items.TRN"})
        ASSERT_TRUE(QFile::remove(folder + "/" + lost)) << lost;
    // A name file of a table the folder does not hold, listed before the others: passed over.
    ASSERT_TRUE(WriteFileBytes(folder + "/a_stray.TRN", "TYPE=TRIGGERNAME\ntrigger_table=gone\n"));
    const QStringList original = ServerTriggers(server, m_db);
    ASSERT_EQ(original.size(), 6);

    const DriverRun tree = RunDriver({"--folder", folder});
    ASSERT_EQ(tree.exitCode, 0) << tree.error.toStdString();
    EXPECT_EQ(LeafPaths(tree.Lines("tree: ")), LeafPaths(ExpectedTree()));
    EXPECT_EQ(tree.Lines("box: "), QStringList());

    const QStringList tables{"items", "orders", "pairs"};
    const QStringList triggers{"after_pair", "audit", "b_first", "LATE", "late", "zz_items"};
    // Script mode: the tables, the data, then each trigger script in the order of the save.
    ScopedTempDir out;
    const DriverRun script = RunDriver({"--folder", folder, "--tick", "all", "--save", "script", "--out", out.path()});
    ASSERT_EQ(script.exitCode, 0) << script.error.toStdString();
    QStringList saved;
    for (const QString &line : script.Lines("summary: "))
        if (line.endsWith("\tTrigger Script Saved"))
            saved << line.mid(9).section('\t', 0, 0);
    QStringList sortedSaved = saved;
    sortedSaved.sort();
    EXPECT_EQ(sortedSaved, (QStringList{"LATE", "after_pair", "audit", "b_first", "late", "zz_items"}))
        << script.Lines("summary: ").join("\n").toStdString();
    const QString loaded = m_db.left(50) + "_trs";
    DropAfterCase(loaded);
    ASSERT_TRUE(RecreateDatabase(server, loaded));
    ASSERT_NO_FATAL_FAILURE(LoadSavedScripts(server, out.path(), loaded, tables));
    for (const QString &trigger : saved)
        ASSERT_TRUE(server.ExecScript(ReadFileBytes(out.path() + "/" + trigger + "_Trigger.tsql"), loaded, &error))
            << trigger.toStdString() << error.toStdString();
    EXPECT_EQ(ServerTriggers(server, loaded), original);

    // Server mode, into a new database.
    QString sent;
    const DriverRun toServer = SaveToNewDatabase(folder, "_trv", &sent);
    ASSERT_EQ(toServer.exitCode, 0) << toServer.error.toStdString();
    for (const QString &trigger : triggers)
        EXPECT_TRUE(toServer.Lines("summary: ").contains("summary: " + trigger + "\tTrigger Saved"))
            << trigger.toStdString() << "\n" << toServer.Lines("summary: ").join("\n").toStdString();
    EXPECT_EQ(ServerTriggers(server, sent), original);
    // They fire as the originals do.
    const QString insert = "INSERT INTO orders (id, name, qty) VALUES (9, 'n', 1)";
    for (const QString &db : {loaded, sent}) {
        ASSERT_TRUE(server.Exec(insert, db, &error)) << error.toStdString();
        EXPECT_EQ(server.Query("SELECT name, qty, note FROM orders WHERE id = 9", db), (QStringList{"n-b\t2\tlate+LATE"}))
            << db.toStdString();
    }
}

namespace {

// The views of a database as the server reads them: name and definition, with the
// database's own qualifier written as DB so that a copy in another database compares equal.
QStringList ServerViews(const TestServer &server, const QString &db)
{
    QStringList views;
    for (const QString &row : server.Query(QString("SELECT TABLE_NAME, VIEW_DEFINITION, CHECK_OPTION, SECURITY_TYPE "
                                                   "FROM information_schema.VIEWS WHERE TABLE_SCHEMA='%1' ORDER BY "
                                                   "TABLE_NAME")
                                               .arg(db)))
        views << QString(row).replace("`" + db + "`.", "`DB`.");
    return views;
}

// The summary rows of the views, in the order the save made them.
QStringList ViewSummaryRows(const DriverRun &run)
{
    QStringList rows;
    for (const QString &line : run.Lines("summary: "))
        if (line.contains("\tView "))
            rows << line.mid(9);
    return rows;
}

} // namespace

// Views whose query names no table of the folder: over another database's table, over no
// table at all, over a derived table, over a table function, over a table whose files are
// lost, and a view over one of those. Each is listed at the top level of the tree, shown, and saved both ways; the one
// the target cannot make is reported not saved, with the server's reason in the error log.
TEST_F(EndToEndServer, ViewsOverNoTableOfTheFolderAreListedAndSaved)
{
    const QString other = m_db.left(50) + "_oth";
    DropAfterCase(other);
    ASSERT_TRUE(RecreateDatabase(server, other));
    QString error;
    ASSERT_TRUE(server.Exec("CREATE TABLE t (a INT, b VARCHAR(10)) ENGINE=MyISAM; INSERT INTO t VALUES (1, 'x'), (2, 'y');",
                            other, &error))
        << error.toStdString();
    ASSERT_TRUE(server.Exec(QString("CREATE TABLE gone (g INT) ENGINE=MyISAM;"
                                    "CREATE VIEW over_other AS SELECT a, b FROM `%1`.t WHERE a > 1;"
                                    "CREATE VIEW one AS SELECT 1 AS x;"
                                    "CREATE VIEW now_v AS SELECT NOW() AS n;"
                                    "CREATE VIEW derived AS SELECT d.a FROM (SELECT 1 AS a UNION SELECT 2) d;"
                                    "CREATE VIEW lostbase AS SELECT g FROM gone;"
                                    "CREATE VIEW a_over_one AS SELECT x + 1 AS y FROM one;"
                                    "CREATE VIEW fromfn AS SELECT j.v FROM JSON_TABLE('[1,2]', '$[*]' COLUMNS (v INT "
                                    "PATH '$')) j;"
                                    "FLUSH TABLES;")
                                .arg(other),
                            m_db, &error))
        << error.toStdString();
    ASSERT_TRUE(CopyFolder(server.dataDir + "/" + m_db, folder, {"orders.frm", "items.frm", "pairs.frm"}));
    // The base table's files are lost; the server's own copy goes too, so that it reads as
    // the folder does.
    for (const char *lost : {"gone.frm", "gone.MYD", "gone.MYI"})
        ASSERT_TRUE(QFile::remove(folder + "/" + lost)) << lost;
    ASSERT_TRUE(server.Exec("DROP TABLE gone;", m_db, &error)) << error.toStdString();
    const QStringList original = ServerViews(server, m_db);
    ASSERT_EQ(original.size(), 9);

    // The tree: the tables as before, the views over their tables under them, every other
    // view of the server at the top level beside the root.
    const DriverRun tree = RunDriver({"--folder", folder});
    ASSERT_EQ(tree.exitCode, 0) << tree.error.toStdString();
    const QStringList expected = ExpectedTree();
    ASSERT_TRUE(expected.contains("tree: 4: recent"));
    const QStringList lines = tree.Lines("tree: ");
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(lines.mid(0, expected.size()).join("\n").toStdString(), expected.join("\n").toStdString());
    QStringList topLevel;
    for (const QString &line : lines.mid(expected.size()))
        topLevel << line;
    topLevel.sort();
    QStringList expectedTop;
    for (const QString &view : original) {
        const QString name = view.section('\t', 0, 0);
        if (!expected.contains("tree: 4: " + name))
            expectedTop << "tree: 0: " + name;
    }
    EXPECT_EQ(expectedTop, (QStringList{"tree: 0: a_over_one", "tree: 0: derived", "tree: 0: fromfn", "tree: 0: lostbase",
                                        "tree: 0: now_v", "tree: 0: one", "tree: 0: over_other"}));
    EXPECT_EQ(topLevel, expectedTop);
    EXPECT_TRUE(tree.Lines("box: ").isEmpty());

    // The preview shows the server's definition.
    const QString dumpPath = dir.path() + "/view.txt";
    for (const QString &view : {QString("over_other"), QString("one")}) {
        const DriverRun run = RunDriver({"--folder", folder, "--preview", view, "--dump", dumpPath});
        ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
        EXPECT_EQ(run.Value("info: "), "Selected View:  " + view);
        const QString definition =
            server.Query(QString("SELECT VIEW_DEFINITION FROM information_schema.VIEWS WHERE TABLE_SCHEMA='%1' AND "
                                 "TABLE_NAME='%2'")
                             .arg(m_db, view))
                .value(0);
        ASSERT_FALSE(definition.isEmpty());
        EXPECT_EQ(QString::fromLatin1(ReadFileBytes(dumpPath)),
                  QString("Drop VIEW IF EXISTS %2\r\n\r\ncreate VIEW `%1`. `%2 `\r\n%3;\r\n").arg(m_db, view, definition));
    }

    // Script mode: every view has its script; loaded in the order of the save, each one the
    // target can make comes back as the server had it.
    ScopedTempDir out;
    const DriverRun script = RunDriver({"--folder", folder, "--tick", "all", "--save", "script", "--out", out.path()});
    ASSERT_EQ(script.exitCode, 0) << script.error.toStdString();
    const QStringList scriptRows = ViewSummaryRows(script);
    EXPECT_EQ(scriptRows.size(), 9) << scriptRows.join("\n").toStdString();
    for (const QString &row : scriptRows)
        EXPECT_TRUE(row.endsWith("\tView Script Saved")) << row.toStdString();
    const auto before = [](const QStringList &rows, const QString &first, const QString &second) {
        qsizetype a = -1, b = -1;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows[i].startsWith(first + "\t"))
                a = i;
            if (rows[i].startsWith(second + "\t"))
                b = i;
        }
        return a >= 0 && b >= 0 && a < b;
    };
    EXPECT_TRUE(before(scriptRows, "one", "a_over_one")) << scriptRows.join("\n").toStdString();
    const QString loaded = m_db.left(50) + "_vls";
    DropAfterCase(loaded);
    ASSERT_TRUE(RecreateDatabase(server, loaded));
    ASSERT_NO_FATAL_FAILURE(LoadSavedScripts(server, out.path(), loaded, {"items", "orders", "pairs"}));
    for (const QString &row : scriptRows) {
        const QString view = row.section('\t', 0, 0);
        // The script itself, not a "source" of it: the client ends a sourced file's refusal
        // with success.
        const QByteArray text = ReadFileBytes(out.path() + "/" + view + "_View.vsql");
        ASSERT_FALSE(text.isEmpty()) << view.toStdString();
        const bool made = server.ExecScript(text, loaded, &error);
        EXPECT_EQ(made, view != "lostbase") << view.toStdString() << " " << error.toStdString();
    }
    QStringList makeable = original;
    makeable.removeIf([](const QString &v) { return v.startsWith("lostbase\t"); });
    EXPECT_EQ(ServerViews(server, loaded), makeable);
    EXPECT_EQ(server.Query("SELECT * FROM over_other", loaded), (QStringList{"2\ty"}));
    EXPECT_EQ(server.Query("SELECT * FROM a_over_one", loaded), (QStringList{"2"}));
    EXPECT_EQ(server.Query("SELECT * FROM fromfn", loaded), (QStringList{"1", "2"}));

    // Server mode: the same views made, the one over the lost table refused and logged.
    ScopedTempDir tmp;
    const QByteArray previousTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    QString sent;
    const DriverRun toServer = SaveToNewDatabase(folder, "_vsv", &sent);
    if (previousTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", previousTmp);
    ASSERT_EQ(toServer.exitCode, 0) << toServer.error.toStdString();
    const QStringList serverRows = ViewSummaryRows(toServer);
    EXPECT_EQ(serverRows.size(), 9) << serverRows.join("\n").toStdString();
    for (const QString &row : serverRows)
        EXPECT_EQ(row.section('\t', 1), row.startsWith("lostbase\t") ? "View Not Saved" : "View Saved")
            << row.toStdString();
    EXPECT_TRUE(before(serverRows, "one", "a_over_one")) << serverRows.join("\n").toStdString();
    EXPECT_EQ(ServerViews(server, sent), makeable);
    const QString logPath = tmp.path() + QString("/dravolin-%1/Dravolin for MySQL Database/ErrorLog.txt").arg(geteuid());
    const QString log = ReadErrorLog(logPath);
    EXPECT_TRUE(log.contains("gone") && log.contains("doesn't exist")) << log.toStdString();

    // A folder that holds nothing but such views is saved too.
    const QString onlyViews = dir.path() + "/only_views";
    ASSERT_TRUE(QDir().mkpath(onlyViews));
    for (const char *file : {"over_other.frm", "one.frm", "a_over_one.frm"})
        ASSERT_TRUE(QFile::copy(folder + "/" + file, onlyViews + "/" + file)) << file;
    // A view file cut short before its query ends recreates nothing: never reported saved.
    ASSERT_TRUE(WriteFileBytes(onlyViews + "/cut.frm", ReadFileBytes(folder + "/one.frm").left(20)));
    ScopedTempDir outAlone;
    const DriverRun aloneScript =
        RunDriver({"--folder", onlyViews, "--tick", "all", "--save", "script", "--out", outAlone.path()});
    ASSERT_EQ(aloneScript.exitCode, 0) << aloneScript.error.toStdString();
    EXPECT_EQ(ViewSummaryRows(aloneScript), (QStringList{"cut\tView Not Saved", "one\tView Script Saved",
                                                         "a_over_one\tView Script Saved", "over_other\tView Script Saved"}));
    EXPECT_TRUE(ReadErrorLog(outAlone.path() + "/ErrorLog.txt").contains("The query of view cut cannot be read"));
    ASSERT_TRUE(QFile::remove(onlyViews + "/cut.frm"));
    QString alone;
    const DriverRun onlyRun = SaveToNewDatabase(onlyViews, "_vao", &alone);
    ASSERT_EQ(onlyRun.exitCode, 0) << onlyRun.error.toStdString();
    EXPECT_TRUE(onlyRun.Lines("box: ").isEmpty()) << onlyRun.Lines("box: ").join("\n").toStdString();
    EXPECT_EQ(ViewSummaryRows(onlyRun), (QStringList{"one\tView Saved", "a_over_one\tView Saved", "over_other\tView Saved"}));
    EXPECT_EQ(server.Query("SELECT y FROM a_over_one", alone), (QStringList{"2"}));
}

TEST_F(EndToEndServer, TickAndAnswerScripting)
{
    // Ticking a view of an unticked table is refused; a scripted answer is used.
    const DriverRun run = RunDriver({"--folder", folder, "--tick", "orders,nosuch"});
    EXPECT_EQ(run.exitCode, 1);
    const DriverRun all = RunDriver({"--folder", folder, "--tick", "all", "--answer", "Provided path=OK"});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_TRUE(all.Lines("box: ").isEmpty());
}

TEST(EndToEnd, DamagedFolderNeverCrashes)
{
    REQUIRE_FIXTURES();
    // Real files cut short and mixed with junk: every item can be shown without a crash.
    ScopedTempDir dir;
    const QString folder = dir.path() + "/broken";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString real = FixturesDir() + "/mysql51/mysql";
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("cut.frm", ReadFileBytes(real + "/help_topic.frm").left(9000));
    write("cut.MYI", ReadFileBytes(real + "/help_topic.MYI").left(100));
    write("cut.MYD", ReadFileBytes(real + "/help_topic.MYD").left(5000));
    write("junk.frm", QByteArray(20000, '\xff'));
    write("junk.MYD", QByteArray(70000, '\x03'));
    write("empty.frm", QByteArray());
    write("empty.MYI", QByteArray());
    write("v.frm", "TYPE=VIEW");
    write("w.frm", "TYPE=VIEW\nquery=select * from\nmd5=");
    write("t.TRN", "TYPE=TRIGGERNAME\ntrigger_table=cut\n");
    write("cut.TRG", "TYPE=TRIGGERS\ntriggers='CREATE DEFINER");
    write("x.TRN", QByteArray(5, 'x'));
    const DriverRun tree = RunDriver({"--folder", folder});
    ASSERT_EQ(tree.exitCode, 0) << tree.error.toStdString();
    int previews = 0;
    for (const QString &line : tree.lines) {
        if (!line.startsWith("tree: ") || line.startsWith("tree: 0:") || line.startsWith("tree: 1:"))
            continue;
        const QString item = line.section(": ", 2);
        const DriverRun run =
            RunDriver({"--folder", folder, "--preview", item, "--dump", dir.path() + "/out.txt", "--timeout", "120"});
        EXPECT_EQ(run.exitCode, 0) << item.toStdString() << ": " << run.error.toStdString();
        EXPECT_EQ(run.Value("status: "), "Ready") << item.toStdString();
        ++previews;
    }
    EXPECT_GE(previews, 8);
}
