/*
 * Finds the local MySQL installation folder in the machine-wide settings and writes a batch script
 * into the save folder. The folder read from the settings flows into the script text, which is
 * built around its bin folder. A text-mode one-byte writer puts that text on disk, and a disk
 * refusal while writing or closing makes the write count as failed.
 */
#include "saving/batch_file_writer.h"

#include "platform/file_names.h"
#include "platform/system_paths.h"
#include "platform/text_file.h"

#include <QFileInfo>
#include <QSettings>

BOOL CRegistryHelper::ReadString(RootKey root, const QString &subkeyPath, const QString &valueName, QString &out)
{
    // Only the machine-wide root exists; any other root reads nothing and leaves out untouched.
    if (root != LocalMachine)
        return FALSE;
    QString product = subkeyPath;
    // Keeps what follows the last backslash, so "SOFTWARE\MySQL AB\MySQL Server 5.5" becomes
    // "MySQL Server 5.5"; a path without a backslash is used whole.
    const int at = product.lastIndexOf(QLatin1Char('\\'));
    if (at >= 0)
        product = product.mid(at + 1);
    const std::unique_ptr<QSettings> settings = OpenMachineSettings(product);
    // A key that does not exist cannot be opened: the caller's text stays as it was.
    if (!QFileInfo::exists(settings->fileName()))
        return FALSE;
    const QVariant value = settings->value(valueName);
    // The value is read into a buffer of 256 bytes: 127 UTF-16 characters and their end.
    if (!value.isValid() || value.toString().size() > 127) {
        out.clear();
        return FALSE;
    }
    out = value.toString();
    return TRUE;
}

QString GetMySQLInstallLocation()
{
    QString location;
    CRegistryHelper registry;
    registry.ReadString(CRegistryHelper::LocalMachine, QStringLiteral("SOFTWARE\\MySQL AB\\MySQL Server 5.5"),
                        QStringLiteral("Location"), location);
    // An empty or "0" text from 5.5 falls back to 5.0; a missing 5.0 key leaves the 5.5 text in
    // place.
    if (location.isEmpty() || location == QLatin1String("0"))
        registry.ReadString(CRegistryHelper::LocalMachine, QStringLiteral("SOFTWARE\\MySQL AB\\MySQL Server 5.0"),
                            QStringLiteral("Location"), location);
    return location;
}

QString BuildBatchFileText(const QString &location)
{
    const QString bin = location + QStringLiteral("\\bin");
    // The quoted path of sqlrun.txt in the bin folder: location C:\M gives "C:\M\bin\sqlrun.txt",
    // quotes included.
    const QString combined = QLatin1Char('"') + bin + QStringLiteral("\\") + QStringLiteral("sqlrun.txt") +
                             QLatin1Char('"');
    QString t;
    t += QStringLiteral("@ECHO OFF \r\n\r\n");
    t += QStringLiteral("ECHO Deleting Previous Files \r\n");
    // The old sqlrun.txt goes first because every FOR line below appends to it with >>.
    t += QStringLiteral("DEL ") + combined + QStringLiteral("\r\n\r\n");
    t += QStringLiteral("ECHO Please provide login credentials...\r\n\r\n");
    t += QStringLiteral("ECHO Server_Name User_Name Password Database_Name \r\n\r\n");
    t += QStringLiteral("SET /P variable=Database_Name \r\n");
    t += QStringLiteral("SET /P variable1=Server_Name \r\n");
    t += QStringLiteral("SET /P variable2=User_Name \r\n");
    t += QStringLiteral("\r\n\r\n");
    t += QStringLiteral("ECHO Create script generated... \r\n");
    // %%X is the batch-file spelling of a FOR variable; scripts are appended in the order create,
    // load, view, trigger, key.
    t += QStringLiteral("FOR %%X IN (*.csql) DO type %%X >>") + combined + QStringLiteral("\r\n\r\n");
    t += QStringLiteral("ECHO Load script generated... \r\n\r\n");
    t += QStringLiteral("FOR %%X IN (load.sql) DO type %%X >>") + combined + QStringLiteral("\r\n\r\n");
    t += QStringLiteral("ECHO View script generated... \r\n\r\n");
    t += QStringLiteral("FOR %%X IN (*.vsql) DO type %%X >>") + combined + QStringLiteral("\r\n\r\n");
    t += QStringLiteral("ECHO Trigger script generated...\r\n\r\n");
    t += QStringLiteral("FOR %%X IN (*.tsql) DO type %%X >>") + combined + QStringLiteral("\r\n\r\n");
    t += QStringLiteral("ECHO Key script generated... \r\n\r\n");
    t += QStringLiteral("FOR %%X IN (*.ksql) DO type %%X >>") + combined + QStringLiteral("\r\n\r\n");
    t += QStringLiteral("ECHO Please enter login password and wait while script is running...\r\n");
    // Moving into the bin folder lets the mysql line read sqlrun.txt by its relative name.
    t += QStringLiteral("cd ") + QStringLiteral("\\") + QStringLiteral("\r\n");
    t += QStringLiteral("cd  ") + QLatin1Char('"') + bin + QLatin1Char('"') + QStringLiteral("\r\n\r\n");
    // The prompts fill variable (database), variable1 (server) and variable2 (user); -p leaves the
    // password to mysql's own prompt.
    t += QStringLiteral("mysql -h %variable1% -u %variable2% -p --database=%variable%< sqlrun.txt \r\n");
    t += QStringLiteral("ECHO Saving Done....\r\n");
    t += QStringLiteral("cmd / k \r\n");
    t += QStringLiteral("Exit");
    return t;
}

bool WriteBatchFile(const QString &saveFolder)
{
    const QString location = GetMySQLInstallLocation();
    // No installation folder or no save folder counts as success: no batch file is due.
    if (location.isEmpty() || saveFolder.isEmpty())
        return true;
    COneByteFile file;
    if (!file.Open(PathJoin(saveFolder, QStringLiteral("generate.bat")), COneByteFile::Text))
        return false;
    bool ok = file.WriteString(BuildBatchFileText(location));
    file.Close();
    // failed() also reports a refusal that happens after WriteString returned, when the buffer
    // goes out.
    return ok && !file.failed();
}
