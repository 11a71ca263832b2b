/*
 * Drives two saves of the same tables in turn: a CSaveRun(1) run writes scripts into scriptFolder,
 * which are then loaded into scriptDb, and a CSaveRun(2) run saves through g_connection into a
 * freshly recreated serverDb. SaveEach does the per-table definition load and save for both runs,
 * and SaveKeys adds the key save only when no outcome is collected. The server run reads the
 * globals g_connection, g_bUsingNewDatabase and g_strNewDatabase, so they are set just before that
 * run and reset once its scope has closed.
 */
#include "support/both_ways_save.h"

#include "saving/ado_connection.h"
#include "saving/key_writer.h"
#include "saving/recreated_key.h"
#include "saving/save_settings.h"
#include "support/save_runner.h"
#include "support/saved_scripts_load.h"
#include "tablefiles/definition/table_definition.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Saves each table through run: expects savedText of each when outcomes is null, else
// records what each gave.
void SaveEach(CSaveRun &run, const QString &definitionFolder, const QString &sourceFolder, const QStringList &tables,
              const QString &savedText, QStringList *outcomes)
{
    // One definition object serves every table; each iteration loads the next table's .MYI from
    // definitionFolder into it.
    CTableDefinition definition;
    for (const QString &table : tables) {
        // A zero return counts as loaded; definitions and rows may come from different folders, so
        // a table's definition can differ from the files its rows are read from.
        const bool loaded = definition.LoadTableDefinition(definitionFolder + "/" + table + ".MYI") == 0;
        // When outcomes are collected, a failed load is recorded instead of a save, so the list
        // keeps exactly one entry per table in table order.
        if (outcomes && !loaded) {
            *outcomes << QStringLiteral("no definition");
            continue;
        }
        ASSERT_TRUE(loaded) << table.toStdString();
        // SaveTable can return several summary texts; in outcome mode they are joined, e.g. two
        // texts A and B are recorded as "A;B".
        const QStringList got = run.SaveTable(sourceFolder + "/" + table + ".MYI", definition);
        if (outcomes)
            *outcomes << got.join(QLatin1Char(';'));
        else
            EXPECT_EQ(got, QStringList{savedText}) << table.toStdString();
    }
}

// Saves the keys of each table that has any, after all the rows, as the saving thread does
// for the ticked key leaves: each must be saved, with nothing logged.
void SaveKeys(CSaveRun &run, const QString &definitionFolder, const QStringList &tables, CADOConnection *connection)
{
    CTableDefinition definition;
    for (const QString &table : tables) {
        if (definition.LoadTableDefinition(definitionFolder + "/" + table + ".MYI") != 0 ||
            RecreatedKeys(definition).empty())
            continue;
        // The key leaf is named after the table with "_PK(1)"; connection is null for the script
        // run, so keys go to the script folder.
        EXPECT_EQ(SaveTableKeys(definitionFolder, table + QStringLiteral("_PK(1)"), &definition, connection,
                                 &run.errorLog),
                  TRUE)
            << table.toStdString();
    }
}

} // namespace

void SaveTablesBothWays(const TestServer &server, const QString &definitionFolder, const QString &sourceFolder,
                        const QStringList &tables, const QString &scriptFolder, const QString &scriptDb,
                        const QString &serverDb, BothWaysOutcome *outcome)
{
    {
        // The script run lives in its own scope, so it is finished and destroyed before its
        // scripts are loaded.
        CSaveRun run(1, scriptFolder);
        ASSERT_NO_FATAL_FAILURE(SaveEach(run, definitionFolder, sourceFolder, tables, "Table Script Saved",
                                         outcome ? &outcome->script : nullptr));
        if (!outcome)
            SaveKeys(run, definitionFolder, tables, nullptr);
        run.Finish();
        // The log is read only after Finish, so it holds everything the run wrote.
        const QString log = ReadErrorLog(scriptFolder + "/ErrorLog.txt");
        if (outcome)
            outcome->scriptLog = log;
        else
            EXPECT_EQ(log, "");
    }
    QStringList written = tables;
    if (outcome) {
        // A table reported not saved may have no create script.
        written.clear();
        for (const QString &table : tables) {
            // Only tables whose create script exists are loaded, so a table that failed to save
            // does not stop the load.
            if (QFile::exists(scriptFolder + "/" + table + "_Create.csql"))
                written << table;
        }
    }
    ASSERT_NO_FATAL_FAILURE(LoadSavedScripts(server, scriptFolder, scriptDb, written));
    for (const QString &table : written) {
        const QString keys = scriptFolder + "/" + table + "_PK.ksql";
        QString error;
        // Key scripts are sourced only in full mode and only after every table's rows are loaded.
        if (!outcome && QFile::exists(keys)) {
            EXPECT_TRUE(server.Exec("source " + keys, scriptDb, &error)) << error.toStdString();
        }
    }

    // The server save always starts from an empty serverDb.
    ASSERT_TRUE(RecreateDatabase(server, serverDb));
    ASSERT_TRUE(g_connection.Open(server.ConnectionString(), server.user, server.password));
    g_bUsingNewDatabase = 1;
    g_strNewDatabase = serverDb;
    {
        // The server run's log goes to a throwaway folder; only its text is kept.
        ScopedTempDir logDir;
        CSaveRun run(2, logDir.path(), &g_connection);
        // Not wrapped in ASSERT_NO_FATAL_FAILURE: a fatal failure inside SaveEach returns from
        // SaveEach only, so the connection is still closed and the globals reset below.
        SaveEach(run, definitionFolder, sourceFolder, tables, "Table Saved", outcome ? &outcome->server : nullptr);
        if (!outcome)
            SaveKeys(run, definitionFolder, tables, &g_connection);
        run.Finish();
        const QString log = ReadErrorLog(logDir.path() + "/ErrorLog.txt");
        if (outcome)
            outcome->serverLog = log;
        else
            EXPECT_EQ(log, "");
    }
    g_connection.Close();
    g_strNewDatabase.clear();
    g_bUsingNewDatabase = 0;
}
