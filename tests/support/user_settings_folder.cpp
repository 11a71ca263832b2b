/*
 * Points user-scope QSettings for both formats at folder; QSettings objects made before the call
 * keep their old paths.
 */
#include "support/user_settings_folder.h"

#include <QSettings>

void UseUserSettingsFolder(const QString &folder)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}
