#pragma once
// Points the per-user settings (native and INI format) at folder, so that a test never
// reads or writes the user's own settings.
#include <QString>

void UseUserSettingsFolder(const QString &folder);
