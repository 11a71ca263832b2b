#pragma once
// Tables the test server makes, saved both ways, must come back exactly: each recreated
// table's SHOW CREATE TABLE and CHECKSUM TABLE equal the original's. A test program lists
// its tables as cases; the helper makes them, saves them all at once (support/
// both_ways_save.h: the script save loaded by the README's recipe, the server save, the
// keys after the rows) and compares. Failures are test failures.
#include "support/test_env.h"

#include <QString>
#include <QStringList>

#include <vector>

struct CExactTableCase
{
    QString name;
    // The whole CREATE TABLE statement (ENGINE=MyISAM) and what fills it (with an empty
    // sql_mode), both run in a utf8mb4 session.
    QString create;
    QStringList statements;
};

// CHECKSUM TABLE's number as the client prints it.
QString TableChecksum(const TestServer &server, const QString &db, const QString &table);

// Makes every case's table in sourceDb (made anew), flushes them to their files, saves them
// both ways into scriptDb and serverDb, and expects each recreated table's SHOW CREATE TABLE
// and CHECKSUM TABLE to be the original's in both.
void ExpectRecreatedExactly(const TestServer &server, const std::vector<CExactTableCase> &cases,
                            const QString &sourceDb, const QString &scriptDb, const QString &serverDb);
