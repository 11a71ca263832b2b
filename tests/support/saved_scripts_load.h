#pragma once
// Loads the script files a save wrote into a fresh database through the mariadb client:
// each table's "_Create.csql", then "Load.sql". Failures are fatal test failures (wrap the
// call in ASSERT_NO_FATAL_FAILURE to stop the case there).
#include "support/test_env.h"

#include <QString>
#include <QStringList>

void LoadSavedScripts(const TestServer &server, const QString &folder, const QString &db, const QStringList &tables);
