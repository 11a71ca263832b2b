/*
 * Checks that both saves rebuild tables exactly: each case's table is created and filled in a
 * recreated source database, saved both ways from that database's own data folder, and then
 * compared in each target database against the source by its SHOW CREATE TABLE text and its
 * CHECKSUM TABLE value.
 */
#include "support/exact_recreation.h"

#include "support/both_ways_save.h"
#include "support/server_reading.h"
#include "support/source_tables.h"

#include <gtest/gtest.h>

namespace {

// The cases' text is UTF-8; the client's own session passes bytes as binary strings.
const QString kUtf8Session = QStringLiteral("SET NAMES utf8mb4; ");

} // namespace

QString TableChecksum(const TestServer &server, const QString &db, const QString &table)
{
    QString error;
    const QStringList rows = server.Query("CHECKSUM TABLE `" + table + "`", db, &error);
    EXPECT_TRUE(error.isEmpty()) << db.toStdString() << "." << table.toStdString() << ": " << error.toStdString();
    // CHECKSUM TABLE answers one row of table name and checksum separated by a tab, e.g.
    // "db.t\t12345" gives "12345"; no row gives an empty string.
    return rows.value(0).section('\t', 1);
}

void ExpectRecreatedExactly(const TestServer &server, const std::vector<CExactTableCase> &cases,
                            const QString &sourceDb, const QString &scriptDb, const QString &serverDb)
{
    ASSERT_TRUE(RecreateDatabase(server, sourceDb));
    QStringList tables;
    QString error;
    for (const CExactTableCase &c : cases) {
        ASSERT_TRUE(server.Exec(kUtf8Session + c.create, sourceDb, &error)) << c.name.toStdString() << ": " << error.toStdString();
        // Every statement runs with an empty sql_mode, so values a stricter mode would refuse are
        // stored as given.
        for (const QString &sql : c.statements)
            ASSERT_TRUE(server.Exec(kUtf8Session + "SET sql_mode=''; " + sql, sourceDb, &error))
                << c.name.toStdString() << ": " << sql.toStdString() << ": " << error.toStdString();
        tables << c.name;
    }
    // The tables are flushed before the saves read the files in folder.
    ASSERT_TRUE(FlushSourceTables(server, sourceDb));
    const QString folder = server.dataDir + "/" + sourceDb;
    ScopedTempDir out;
    // The source folder serves as both the definition folder and the row folder.
    ASSERT_NO_FATAL_FAILURE(SaveTablesBothWays(server, folder, folder, tables, out.path(), scriptDb, serverDb));
    for (const QString &table : tables) {
        SCOPED_TRACE(table.toStdString());
        const QString original = ShowCreateTable(server, sourceDb, table);
        const QString checksum = TableChecksum(server, sourceDb, table);
        // An empty original means the source table could not be shown, and every comparison after
        // it would be meaningless.
        ASSERT_FALSE(original.isEmpty());
        for (const QString &db : {scriptDb, serverDb}) {
            SCOPED_TRACE(db.toStdString());
            EXPECT_EQ(ShowCreateTable(server, db, table).toStdString(), original.toStdString());
            EXPECT_EQ(TableChecksum(server, db, table).toStdString(), checksum.toStdString());
        }
    }
}
