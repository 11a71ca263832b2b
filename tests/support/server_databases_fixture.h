#pragma once
// The fixture of every test that needs the test server. It checks for the server before
// anything else runs: without one the case is skipped (or fails under
// DRAVOLIN_REQUIRE_SERVER=1), so a plain ctest after a build passes or skips. It holds the
// connection details and drops the databases it names when each case ends, so that a later
// run starts from nothing.
//
// Database names: the programs run side by side on the one server, so each program uses
// database names that no other program uses. A prefix of the program's own is the easy way
// (damage_differential_test.cpp: "dmg_src", "dmg_script", "dmg_server"); grep tests/ for it
// before taking one. A name made at run time from something shared (a fixture folder's name)
// gets the prefix too. The cases of one program may share names: CTest runs them one at a
// time (each server program has a lock of its own, tests/CMakeLists.txt).
// A case that changes one of the server's global settings (SET GLOBAL ..., or
// CTemporalFormatSetting) changes it for every other program's sessions: its program runs
// apart from all the others (label server_globals, on a server of its own under scripts/test),
// one case at a time, so keep such cases in programs of their own where they can be.
#include "support/test_env.h"

#include <QStringList>
#include <gtest/gtest.h>

class CServerDatabasesTest : public ::testing::Test
{
protected:
    // databases: dropped after each case (none: nothing is dropped).
    explicit CServerDatabasesTest(QStringList databases = {});
    // Final so that no fixture can reach the server before the check; a fixture's own
    // preparation goes in PrepareServer().
    void SetUp() final;
    void TearDown() override;

    // What a fixture prepares on the server before each case; runs only when there is one.
    virtual void PrepareServer() {}
    // Drops db after the case too (for a name made up while preparing).
    void DropAfterCase(const QString &db);
    // CREATE DATABASE IF NOT EXISTS db; a fatal failure with the server's message if refused.
    void CreateDatabase(const QString &db);

    TestServer server;

private:
    QStringList m_databases;
};
