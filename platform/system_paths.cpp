#include "platform/system_paths.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <filesystem>
#include <mutex>

namespace {
std::mutex g_spaceMutex;
std::function<long long(const QString &)> g_spaceQuery;

QString WithSeparator(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}
} // namespace

QString TempFolder()
{
    return WithSeparator(QDir::tempPath());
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
    if (query)
        return query(path);
    // A save asks about the same folder for every row: its file-system form is kept per
    // thread and made again only when the folder changes.
    thread_local QString lastPath;
    thread_local std::filesystem::path lastFsPath;
    if (lastPath.isNull() || path != lastPath) {
        lastFsPath = std::filesystem::path(QFile::encodeName(path).toStdString());
        lastPath = path;
    }
    std::error_code ec;
    const auto info = std::filesystem::space(lastFsPath, ec);
    if (ec)
        return -1;
    return static_cast<long long>(info.available);
}

void SetFreeSpaceQuery(std::function<long long(const QString &)> query)
{
    std::lock_guard<std::mutex> lock(g_spaceMutex);
    g_spaceQuery = std::move(query);
}

std::unique_ptr<QSettings> OpenAppSettings()
{
    auto settings = std::make_unique<QSettings>(QStringLiteral("Zavirize vov ArODA Daduduzo22"),
                                                QStringLiteral("Dravolin for MySQL Database"));
    settings->beginGroup(QStringLiteral("Bldkjmfw2dktpe5"));
    return settings;
}

std::unique_ptr<QSettings> OpenMachineSettings(const QString &product)
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("MySQL AB"),
                                       product);
}
