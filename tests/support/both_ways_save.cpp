#include "support/both_ways_save.h"

#include "saving/ado_connection.h"
#include "saving/save_settings.h"
#include "support/save_runner.h"
#include "support/saved_scripts_load.h"
#include "tablefiles/table_definition.h"

#include <gtest/gtest.h>

namespace {

void SaveEach(CSaveRun &run, const QString &definitionFolder, const QString &sourceFolder, const QStringList &tables,
              const QString &savedText)
{
    CTableDefinition definition;
    for (const QString &table : tables) {
        ASSERT_EQ(definition.LoadTableDefinition(definitionFolder + "/" + table + ".MYI"), 0) << table.toStdString();
        EXPECT_EQ(run.SaveTable(sourceFolder + "/" + table + ".MYI", definition), QStringList{savedText})
            << table.toStdString();
    }
}

} // namespace

void SaveTablesBothWays(const TestServer &server, const QString &definitionFolder, const QString &sourceFolder,
                        const QStringList &tables, const QString &scriptFolder, const QString &scriptDb,
                        const QString &serverDb)
{
    {
        CSaveRun run(1, scriptFolder);
        ASSERT_NO_FATAL_FAILURE(SaveEach(run, definitionFolder, sourceFolder, tables, "Table Script Saved"));
        run.Finish();
        EXPECT_EQ(ReadErrorLog(scriptFolder + "/ErrorLog.txt"), "");
    }
    ASSERT_NO_FATAL_FAILURE(LoadSavedScripts(server, scriptFolder, scriptDb, tables));

    ASSERT_TRUE(RecreateDatabase(server, serverDb));
    ASSERT_TRUE(g_connection.Open(server.ConnectionString(), server.user, server.password));
    g_bUsingNewDatabase = 1;
    g_strNewDatabase = serverDb;
    {
        ScopedTempDir logDir;
        CSaveRun run(2, logDir.path(), &g_connection);
        SaveEach(run, definitionFolder, sourceFolder, tables, "Table Saved");
        run.Finish();
        EXPECT_EQ(ReadErrorLog(logDir.path() + "/ErrorLog.txt"), "");
    }
    g_connection.Close();
    g_strNewDatabase.clear();
    g_bUsingNewDatabase = 0;
}
