#include "platform/folder_space_probe.h"

#include "platform/system_paths.h"

#include <QFile>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

CFolderSpaceProbe::CFolderSpaceProbe(const QString &path) : m_path(path)
{
    if (!path.isEmpty())
        m_fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
}

CFolderSpaceProbe::~CFolderSpaceProbe()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

long long CFolderSpaceProbe::FreeBytes() const
{
    // A folder that did not open (not a path on this computer, as with a server elsewhere)
    // is asked by name every time, as are the tests' stand-in queries.
    if (m_fd < 0 || FreeSpaceQueryReplaced())
        return FreeDiskSpace(m_path);
    struct statvfs info
    {
    };
    if (::fstatvfs(m_fd, &info) != 0)
        return -1;
    return static_cast<long long>(info.f_bavail) * static_cast<long long>(info.f_frsize);
}
