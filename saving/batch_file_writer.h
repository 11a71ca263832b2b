#pragma once
// "generate.bat": gathers a run's scripts into sqlrun.txt in the bin folder of the local
// MySQL installation and feeds it to the mysql client. The installation folder is the
// machine-wide "Location" of "MySQL Server 5.5", or of "MySQL Server 5.0".
#include "saving/ado_types.h"

#include <QString>

// One read of a machine-wide setting. The subkey path's last component names the product
// ("SOFTWARE\MySQL AB\MySQL Server 5.5" reads the settings of "MySQL Server 5.5").
class CRegistryHelper
{
public:
    enum RootKey { LocalMachine };
    // TRUE when the value was read into out. A missing key leaves out as it was; a missing
    // value, or one longer than 127 characters, empties it.
    BOOL ReadString(RootKey root, const QString &subkeyPath, const QString &valueName, QString &out);
};

// The installation folder, or an empty text.
QString GetMySQLInstallLocation();

// The batch file's text for an installation folder (before the text-mode line-feed rule).
QString BuildBatchFileText(const QString &location);

// Writes saveFolder/generate.bat, or nothing when no installation folder is found. False when
// a batch file was due but could not be created or written.
bool WriteBatchFile(const QString &saveFolder);
