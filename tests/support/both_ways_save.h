#pragma once
// Saves tables both ways, as a user would: a script-mode save loaded into one database by the
// mariadb client, and a server-mode save into another. Each table is loaded from
// definitionFolder/NAME.MYI and its rows read from sourceFolder/NAME.MYI; every table must be
// reported saved with an empty error log. Failures are test failures (wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop the case there).
#include "support/test_env.h"

#include <QString>
#include <QStringList>

void SaveTablesBothWays(const TestServer &server, const QString &definitionFolder, const QString &sourceFolder,
                        const QStringList &tables, const QString &scriptFolder, const QString &scriptDb,
                        const QString &serverDb);
