#pragma once
// Source tables made by the test server from column lists and filled by SQL, with their
// classic .frm files written beside, and their rows read back for comparing.
#include "support/test_env.h"

#include <QString>
#include <QStringList>

#include <vector>

// A source table: its name, column definitions, table options and the statements run after
// it is made (with an empty sql_mode).
struct CSourceTableSpec
{
    const char *name;
    QStringList columns;
    const char *options;
    QStringList statements;
};

// Every row of a table as the client prints it, sorted (the order of the rows is not part
// of what is saved). A failed query is a test failure.
QStringList SortedRows(const TestServer &server, const QString &db, const QString &table);

// Creates one table of db from its column definitions and table options, writes its
// classic .frm as frmDir/<name>.frm, then runs statements (with an empty sql_mode). False,
// with a test failure, at the first step that fails.
bool MakeSourceTable(const TestServer &server, const QString &db, const char *name, const QStringList &columns,
                     const char *options, const QStringList &statements, const QString &frmDir);
// FLUSH TABLES in db, so that the files hold every row.
bool FlushSourceTables(const TestServer &server, const QString &db);

// Compresses a table's files in place (folder/table.MYI and .MYD) as a DBA archiving it
// would: myisampack, then the index rebuilt as myisampack asks. The server reads the
// compressed table after a FLUSH TABLES. Fails the test when either tool fails.
void CompressTable(const QString &folder, const QString &table);

// db made anew with every table of specs (each with name, columns, options and statements)
// and the tables flushed to their files.
template <class Spec>
bool MakeSourceTables(const TestServer &server, const QString &db, const std::vector<Spec> &specs,
                      const QString &frmDir)
{
    if (!RecreateDatabase(server, db))
        return false;
    for (const Spec &spec : specs) {
        if (!MakeSourceTable(server, db, spec.name, spec.columns, spec.options, spec.statements, frmDir))
            return false;
    }
    return FlushSourceTables(server, db);
}
