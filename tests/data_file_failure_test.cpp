// Data lines the disk refuses: the table is reported not saved and the log counts every lost
// row, also when the lines waited in the writer's buffer before the disk refused them. The
// same for a create script or a Load.sql line the disk refuses.
#include "platform/file_names.h"
#include "saving/table_data_saver.h"
#include "support/frm_builder.h"
#include "support/save_runner.h"
#include "support/test_env.h"
#include "tablefiles/definition/table_definition.h"

#include <QFile>
#include <QFileInfo>
#include <ostream>

void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

TEST(DataFileFailure, RowsTheDiskRefusesAreCountedAndTheTableIsNotSaved)
{
    REQUIRE_SERVER();
    if (!QFileInfo::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this system";
    const TestServer server = TestServer::FromEnvironment();
    const QString db = QStringLiteral("perf_full");
    ScopedTempDir frm;
    ScopedTempDir out;
    QString error;
    ASSERT_TRUE(RecreateDatabase(server, db));
    ASSERT_TRUE(BuildClassicFrmFromColumns(server, db, "t", {"id INT NOT NULL", "v VARCHAR(20)", "PRIMARY KEY (id)"},
                                           frm.path() + "/t.frm", &error))
        << error.toStdString();
    ASSERT_TRUE(server.Exec("INSERT INTO t SELECT seq, CONCAT('row ', seq) FROM seq_1_to_1000; FLUSH TABLES;", db, &error))
        << error.toStdString();
    CTableDefinition definition;
    ASSERT_EQ(definition.LoadTableDefinition(frm.path() + "/t.MYI"), 0);

    // The data file is a full disk.
    ASSERT_TRUE(QFile::link("/dev/full", PathJoin(out.path(), DataFileName("t", 0))));
    {
        CSaveRun run(1, out.path());
        EXPECT_EQ(run.SaveTable(server.dataDir + "/" + db + "/t.MYI", definition), QStringList{"Table not Saved"});
        run.Finish();
        EXPECT_EQ(ReadErrorLog(PathJoin(out.path(), "ErrorLog.txt")),
                  "t : 1000 of 1000 rows could not be written to the data files; the first error: the disk "
                  "refused the data\r\n"
                  "t : the index header counts 1000 rows; 0 rows were saved\r\n");
    }
    server.Exec(QString("DROP DATABASE IF EXISTS %1;").arg(db));
}

// A disk that fills up while a table's scripts are written: a create script or a Load.sql
// line that did not reach the disk leaves a table that cannot be loaded, so it is not
// reported saved, and the log names the file.
TEST(DataFileFailure, ACreateScriptOrLoadLineTheDiskRefusesLeavesTheTableNotSaved)
{
    REQUIRE_SERVER();
    if (!QFileInfo::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this system";
    const TestServer server = TestServer::FromEnvironment();
    const QString db = QStringLiteral("perf_full_scripts");
    ScopedTempDir frm;
    QString error;
    ASSERT_TRUE(RecreateDatabase(server, db));
    ASSERT_TRUE(BuildClassicFrmFromColumns(server, db, "t", {"id INT NOT NULL", "v VARCHAR(20)", "PRIMARY KEY (id)"},
                                           frm.path() + "/t.frm", &error))
        << error.toStdString();
    ASSERT_TRUE(server.Exec("INSERT INTO t VALUES (1, 'a'), (2, 'b'); FLUSH TABLES;", db, &error))
        << error.toStdString();
    CTableDefinition definition;
    ASSERT_EQ(definition.LoadTableDefinition(frm.path() + "/t.MYI"), 0);

    struct Case
    {
        QString fullFile;
        QString logLine;
    };
    const Case cases[] = {{"t_Create.csql", "Cannot write the file "},
                          {"Load.sql", "Cannot write the Load.sql line of "}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fullFile.toStdString());
        ScopedTempDir out;
        ASSERT_TRUE(QFile::link("/dev/full", PathJoin(out.path(), c.fullFile)));
        CSaveRun run(1, out.path());
        EXPECT_EQ(run.SaveTable(server.dataDir + "/" + db + "/t.MYI", definition), QStringList{"Table not Saved"});
        run.Finish();
        const QString log = ReadErrorLog(PathJoin(out.path(), "ErrorLog.txt"));
        EXPECT_TRUE(log.startsWith(c.logLine)) << log.toStdString();
    }
    server.Exec(QString("DROP DATABASE IF EXISTS %1;").arg(db));
}
