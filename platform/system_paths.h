#pragma once
#include <QString>
#include <functional>
#include <memory>

class QSettings;

// The temporary folder with a trailing separator (honours TMPDIR).
QString TempFolder();
// The current working folder with a trailing separator.
QString CurrentFolder();

// Free bytes for the caller on the volume holding path; -1 when it cannot be told.
// Tests replace the query with SetFreeSpaceQuery (an empty function restores the real one).
long long FreeDiskSpace(const QString &path);
void SetFreeSpaceQuery(std::function<long long(const QString &)> query);

// The application's settings key, positioned in the window kit's section "Bldkjmfw2dktpe5".
std::unique_ptr<QSettings> OpenAppSettings();
// The machine-wide, read-only settings of a product ("MySQL Server 5.5", "MySQL Server 5.0")
// of the vendor "MySQL AB". Tests redirect the system scope with QSettings::setPath.
std::unique_ptr<QSettings> OpenMachineSettings(const QString &product);
