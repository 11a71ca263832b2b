/*
 * Finds the program's private temporary folder, the working folder, free disk space and the
 * settings stores. Free space normally comes from std::filesystem::space, but a query installed by
 * SetFreeSpaceQuery answers instead. An atomic flag mirrors whether one is installed, so
 * FreeSpaceQueryReplaced needs no lock. The query is copied under the mutex and called outside it.
 */
#include "platform/system_paths.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::mutex g_spaceMutex;
std::function<long long(const QString &)> g_spaceQuery;
std::atomic<bool> g_spaceQueryReplaced{false};

// A slash is added only when missing, so "/tmp" and "/tmp/" both give "/tmp/".
QString WithSeparator(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}
} // namespace

QString TempFolder(QString *problem)
{
    const QString base = QDir::tempPath();
    const QString folder = base + QStringLiteral("/dravolin-") + QString::number(geteuid());
    const QByteArray name = QFile::encodeName(folder);
    auto refuse = [&](const QString &why) {
        if (problem != nullptr)
            *problem = folder + QStringLiteral(": ") + why;
        return QString();
    };
    // EEXIST is accepted because the folder is made once and then reused; the checks below judge
    // whatever already stands there.
    if (mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    // lstat, not stat: a link planted under this name would lead every write elsewhere.
    struct stat st{};
    if (lstat(name.constData(), &st) != 0)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISLNK(st.st_mode))
        return refuse(QStringLiteral("is a link, not a folder of this user"));
    if (!S_ISDIR(st.st_mode))
        return refuse(QStringLiteral("is not a folder"));
    if (st.st_uid != geteuid())
        return refuse(QStringLiteral("belongs to another user"));
    // Anything another user could have put inside while it was open stays there, so a
    // folder open to others is not repaired but refused.
    if ((st.st_mode & 077) != 0)
        return refuse(QStringLiteral("is open to other users (mode %1)").arg(st.st_mode & 0777, 3, 8, QLatin1Char('0')));
    if (problem != nullptr)
        problem->clear();
    return WithSeparator(folder);
}

QString CurrentFolder()
{
    return WithSeparator(QDir::currentPath());
}

long long FreeDiskSpace(const QString &path)
{
    std::function<long long(const QString &)> query;
    {
        std::lock_guard<std::mutex> lock(g_spaceMutex);
        query = g_spaceQuery;
    }
    // An installed query answers every path, and the cache below is not touched.
    if (query)
        return query(path);
    // A save asks about the same folder for every row: its file-system form is kept per
    // thread and made again only when the folder changes.
    thread_local QString lastPath;
    thread_local std::filesystem::path lastFsPath;
    // lastPath starts null, so each thread's first call always builds the path, even when the path
    // is empty.
    if (lastPath.isNull() || path != lastPath) {
        lastFsPath = std::filesystem::path(QFile::encodeName(path).toStdString());
        lastPath = path;
    }
    std::error_code ec;
    const auto info = std::filesystem::space(lastFsPath, ec);
    // The error_code overload turns any failure, such as a missing folder, into -1 rather than an
    // exception.
    if (ec)
        return -1;
    return static_cast<long long>(info.available);
}

void SetFreeSpaceQuery(std::function<long long(const QString &)> query)
{
    std::lock_guard<std::mutex> lock(g_spaceMutex);
    g_spaceQuery = std::move(query);
    // The flag is set under the same lock as the query, so the two change together.
    g_spaceQueryReplaced = static_cast<bool>(g_spaceQuery);
}

bool FreeSpaceQueryReplaced()
{
    return g_spaceQueryReplaced.load();
}

std::unique_ptr<QSettings> OpenAppSettings()
{
    // The store is named by organization and application; beginGroup makes every key the caller
    // reads or writes fall inside that group.
    auto settings = std::make_unique<QSettings>(QStringLiteral("Zavirize vov ArODA Daduduzo22"),
                                                QStringLiteral("Dravolin for MySQL Database"));
    settings->beginGroup(QStringLiteral("Bldkjmfw2dktpe5"));
    return settings;
}

std::unique_ptr<QSettings> OpenMachineSettings(const QString &product)
{
    // SystemScope with IniFormat reads the machine-wide file for the given product; no group is
    // entered.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("MySQL AB"),
                                       product);
}
