// The throwaway server is reachable with the details scripts/test exports, and keeps the
// settings the other tests rely on (old temporal format, MyISAM, LOAD DATA LOCAL); a test's
// session is in UTC whatever the server's zone, as the program's own sessions are.
#include "support/test_env.h"

TEST(TestServer, IsReachableWithTheSettingsTheTestsRelyOn)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    QString error;
    const QStringList rows = server.Query(
        QStringLiteral("select @@mysql56_temporal_format, @@default_storage_engine, @@local_infile, @@session.time_zone;"),
        QString(), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], QStringLiteral("0\tMyISAM\t1\t+00:00"));
    EXPECT_FALSE(server.dataDir.isEmpty());
}
