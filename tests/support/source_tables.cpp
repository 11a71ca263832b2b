/*
 * Builds and reads source tables for tests. MakeSourceTable has the frm builder create the table
 * and write its classic .frm from the column list, then fills the table with SQL.
 * FlushSourceTables makes the server write the rows out to the table files. CompressTable runs the
 * MyISAM tools on those files. Each failure is reported as a test failure.
 */
#include "support/source_tables.h"

#include "support/frm_builder.h"

#include <QProcess>
#include <QStandardPaths>

#include <utility>

QStringList SortedRows(const TestServer &server, const QString &db, const QString &table)
{
    QString error;
    QStringList rows = server.Query("SELECT * FROM `" + table + "`", db, &error);
    EXPECT_TRUE(error.isEmpty()) << db.toStdString() << "." << table.toStdString() << ": " << error.toStdString();
    rows.sort();
    return rows;
}

bool MakeSourceTable(const TestServer &server, const QString &db, const char *name, const QStringList &columns,
                     const char *options, const QStringList &statements, const QString &frmDir)
{
    QString error;
    if (!BuildClassicFrmFromColumns(server, db, name, columns, frmDir + "/" + name + ".frm", &error, options)) {
        ADD_FAILURE() << name << ": " << error.toStdString();
        return false;
    }
    for (const QString &sql : statements) {
        // Each Exec starts a new client process, so sql_mode is set in the same call as the
        // statement. With the mode empty, out-of-range or invalid values are adjusted and stored
        // with warnings rather than refused.
        if (!server.Exec("SET sql_mode=''; " + sql, db, &error)) {
            ADD_FAILURE() << sql.toStdString() << ": " << error.toStdString();
            return false;
        }
    }
    return true;
}

bool FlushSourceTables(const TestServer &server, const QString &db)
{
    QString error;
    return server.Exec("FLUSH TABLES;", db, &error);
}

void CompressTable(const QString &folder, const QString &table)
{
    const QString path = folder + "/" + table + ".MYI";
    // myisampack packs the data first, then myisamchk -rq rebuilds the index of the packed table;
    // -s keeps both tools quiet.
    for (const auto &[tool, arguments] :
         {std::pair<QString, QStringList>{"myisampack", {"-f", "-s", path}}, {"myisamchk", {"-rq", "-s", path}}}) {
        const QString program = QStandardPaths::findExecutable(tool);
        ASSERT_FALSE(program.isEmpty()) << tool.toStdString() << " is not installed (it comes with mariadb-server)";
        QProcess process;
        process.start(program, arguments);
        // The ASSERT returns from the function, so a failing myisampack means myisamchk is never
        // run. The wait allows two minutes per tool.
        ASSERT_TRUE(process.waitForFinished(120000) && process.exitCode() == 0)
            << tool.toStdString() << " " << table.toStdString() << ": " << process.readAllStandardError().toStdString();
    }
}
