#pragma once
// Opening a folder, a file or a help topic with the desktop's handler. Tests and the
// headless driver replace the opener so nothing outside the program starts.
#include <QString>
#include <functional>

// target: a folder or file path. params: extra text for the handler (the help topic), or
// empty. Returns false when the desktop refused.
bool ShellOpen(const QString &target, const QString &params = QString());

using ShellOpener = std::function<bool(const QString &target, const QString &params)>;
// An empty function restores the desktop's handler. Returns the previous opener.
ShellOpener SetShellOpener(ShellOpener opener);
