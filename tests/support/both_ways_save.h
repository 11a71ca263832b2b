#pragma once
// Saves tables both ways, as a user would: a script-mode save loaded into one database by the
// mariadb client, and a server-mode save into another. Each table is loaded from
// definitionFolder/NAME.MYI and its rows read from sourceFolder/NAME.MYI. Failures are test
// failures (wrap the call in ASSERT_NO_FATAL_FAILURE to stop the case there).
#include "support/test_env.h"

#include <QString>
#include <QStringList>

// What each way gave, for a caller that judges a save that may lose rows or fail.
struct BothWaysOutcome
{
    // Per table, in order: its summary text(s), joined by ';', or "no definition" when its
    // definition cannot be loaded (nothing of it is then saved).
    QStringList script;
    QStringList server;
    QString scriptLog;
    QString serverLog;
};

// Without outcome, every table must be reported saved with an empty error log, and then the
// keys of every table that has any are saved and loaded after the rows. With it, the
// summary texts and logs go there instead, and the script load takes the create scripts
// that were written.
void SaveTablesBothWays(const TestServer &server, const QString &definitionFolder, const QString &sourceFolder,
                        const QStringList &tables, const QString &scriptFolder, const QString &scriptDb,
                        const QString &serverDb, BothWaysOutcome *outcome = nullptr);
