#include "support/server_databases_fixture.h"

#include <utility>

CServerDatabasesTest::CServerDatabasesTest(QStringList databases)
    : m_databases(std::move(databases))
{
}

void CServerDatabasesTest::SetUp()
{
    if (!TestServer::Available())
        return;
    server = TestServer::FromEnvironment();
}

void CServerDatabasesTest::TearDown()
{
    if (m_databases.isEmpty() || !TestServer::Available())
        return;
    QStringList drops;
    for (const QString &db : m_databases)
        drops << QString("DROP DATABASE IF EXISTS %1;").arg(db);
    server.Exec(drops.join(' '));
}
