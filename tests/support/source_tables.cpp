#include "support/source_tables.h"

#include "support/frm_builder.h"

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
