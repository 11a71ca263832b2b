#include "support/saved_scripts_load.h"

void LoadSavedScripts(const TestServer &server, const QString &folder, const QString &db, const QStringList &tables)
{
    QString error;
    ASSERT_TRUE(server.Exec(QString("DROP DATABASE IF EXISTS %1; CREATE DATABASE %1;").arg(db), QString(), &error))
        << error.toStdString();
    for (const QString &table : tables)
        ASSERT_TRUE(server.Exec("source " + folder + "/" + table + "_Create.csql", db, &error)) << error.toStdString();
    ASSERT_TRUE(server.Exec("source " + folder + "/Load.sql", db, &error)) << error.toStdString();
}
