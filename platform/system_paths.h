#pragma once
#include <QString>
#include <functional>
#include <memory>

class QSettings;

// The program's own temporary folder, with a trailing separator: "dravolin-<uid>" inside the
// system's temporary folder (TMPDIR honoured), made with mode 0700 on first use. The system
// folder is shared by every user, so the place is used only when it is a real folder (not a
// link) of this user that nobody else can enter; otherwise the result is empty, nothing is
// written there, and problem (when given) says why.
QString TempFolder(QString *problem = nullptr);
// The current working folder with a trailing separator.
QString CurrentFolder();

// Free bytes for the caller on the volume holding path; -1 when it cannot be told.
// Tests replace the query with SetFreeSpaceQuery (an empty function restores the real one).
long long FreeDiskSpace(const QString &path);
void SetFreeSpaceQuery(std::function<long long(const QString &)> query);
// True while a test's query stands in for the real one.
bool FreeSpaceQueryReplaced();

// The application's settings key, positioned in the window kit's section "Bldkjmfw2dktpe5".
std::unique_ptr<QSettings> OpenAppSettings();
// The machine-wide, read-only settings of a product ("MySQL Server 5.5", "MySQL Server 5.0")
// of the vendor "MySQL AB". Tests redirect the system scope with QSettings::setPath.
std::unique_ptr<QSettings> OpenMachineSettings(const QString &product);
