/*
 * Recreates db through the mariadb client, sources each listed table's _Create.csql from folder,
 * then folder/Load.sql; the first refusal ends the call as a fatal assertion.
 */
#include "support/saved_scripts_load.h"

void LoadSavedScripts(const TestServer &server, const QString &folder, const QString &db, const QStringList &tables)
{
    ASSERT_TRUE(RecreateDatabase(server, db));
    QString error;
    for (const QString &table : tables)
        ASSERT_TRUE(server.Exec("source " + folder + "/" + table + "_Create.csql", db, &error)) << error.toStdString();
    ASSERT_TRUE(server.Exec("source " + folder + "/Load.sql", db, &error)) << error.toStdString();
}
