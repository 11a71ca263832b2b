/*
 * Opens a path through a replaceable, mutex-guarded opener, or through the desktop's file handler
 * when none is set.
 */
#include "saving/shell_open.h"

#include <QDesktopServices>
#include <QUrl>
#include <mutex>

namespace {
std::mutex g_openerMutex;
ShellOpener g_opener;
} // namespace

bool ShellOpen(const QString &target, const QString &params)
{
    ShellOpener opener;
    {
        std::lock_guard<std::mutex> lock(g_openerMutex);
        // Copied under the lock and called after releasing it, so the opener may call
        // SetShellOpener.
        opener = g_opener;
    }
    if (opener)
        return opener(target, params);
    // The desktop's handler takes no topic; it opens the file itself.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(target));
}

ShellOpener SetShellOpener(ShellOpener opener)
{
    std::lock_guard<std::mutex> lock(g_openerMutex);
    ShellOpener previous = std::move(g_opener);
    g_opener = std::move(opener);
    return previous;
}
