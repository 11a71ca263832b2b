// The collation numbers a .frm file stores, named without a server: the program's list
// against the test server's own.
#include "support/test_env.h"
#include "tablefiles/collation_table.h"

#include <gtest/gtest.h>

TEST(CollationTable, LooksUpByNumber)
{
    ASSERT_NE(FindCollation(8), nullptr);
    EXPECT_STREQ(FindCollation(8)->charset, "latin1");
    EXPECT_EQ(FindCollation(33)->maxBytes, 3);
    EXPECT_STREQ(FindCollation(35)->charset, "ucs2");
    EXPECT_STREQ(FindCollation(63)->collation, "binary");
    EXPECT_STREQ(FindCollation(224)->collation, "utf8mb4_unicode_ci");
    EXPECT_FALSE(FindCollation(224)->isDefault);
    EXPECT_EQ(FindCollation(0), nullptr);
    EXPECT_EQ(FindCollation(-1), nullptr);
    EXPECT_EQ(FindCollation(65535), nullptr);
}

TEST(CollationTable, MatchesTheServersCollations)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    const QStringList rows = server.Query(
        "SELECT c.ID, c.CHARACTER_SET_NAME, c.COLLATION_NAME, s.MAXLEN, c.IS_DEFAULT FROM information_schema.COLLATIONS c "
        "JOIN information_schema.CHARACTER_SETS s USING (CHARACTER_SET_NAME) WHERE c.ID IS NOT NULL ORDER BY c.ID");
    ASSERT_FALSE(rows.isEmpty());
    QStringList ours;
    int count = 0;
    const CCollationInfo *table = CollationTable(&count);
    for (int i = 0; i < count; ++i)
        ours << QStringLiteral("%1\t%2\t%3\t%4\t%5")
                    .arg(table[i].number)
                    .arg(QLatin1String(table[i].charset), QLatin1String(table[i].collation))
                    .arg(table[i].maxBytes)
                    .arg(table[i].isDefault ? QStringLiteral("Yes") : QString());
    EXPECT_EQ(ours, rows);
}
