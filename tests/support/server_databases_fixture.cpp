/*
 * Fixture for server-backed cases. SetUp skips or fails when there is no server, then reads the
 * connection details from the environment and calls the subclass's PrepareServer. TearDown drops
 * every database named at construction or added by DropAfterCase, all in one client call.
 */
#include "support/server_databases_fixture.h"

#include <utility>

CServerDatabasesTest::CServerDatabasesTest(QStringList databases)
    : m_databases(std::move(databases))
{
}

void CServerDatabasesTest::SetUp()
{
    REQUIRE_SERVER();
    server = TestServer::FromEnvironment();
    PrepareServer();
}

void CServerDatabasesTest::DropAfterCase(const QString &db)
{
    // A name already listed is not added again, so each database is dropped once.
    if (!m_databases.contains(db))
        m_databases << db;
}

void CServerDatabasesTest::CreateDatabase(const QString &db)
{
    QString error;
    ASSERT_TRUE(server.Exec(QString("CREATE DATABASE IF NOT EXISTS `%1`;").arg(db), QString(), &error))
        << db.toStdString() << ": " << error.toStdString();
}

void CServerDatabasesTest::TearDown()
{
    // Without a server, SetUp stopped at REQUIRE_SERVER and server was never filled, so no client
    // is started.
    if (m_databases.isEmpty() || !TestServer::Available())
        return;
    QStringList drops;
    for (const QString &db : m_databases)
        drops << QString("DROP DATABASE IF EXISTS `%1`;").arg(db);
    server.Exec(drops.join(' '));
}
