#pragma once
// A test fixture holding the test server's connection details, which drops the databases
// it names when each case ends, so that a later run starts from nothing.
#include "support/test_env.h"

#include <QStringList>
#include <gtest/gtest.h>

class CServerDatabasesTest : public ::testing::Test
{
protected:
    // databases: dropped after each case (none: nothing is dropped).
    explicit CServerDatabasesTest(QStringList databases = {});
    void SetUp() override;
    void TearDown() override;

    TestServer server;

private:
    QStringList m_databases;
};
