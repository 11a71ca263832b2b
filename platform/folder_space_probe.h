#pragma once
// The free space of one folder's volume, asked again and again (a server-mode save asks
// before every row). The folder is held open while the probe lives, so every answer is a
// fresh query of the volume that skips the walk along the path; a system call costs
// microseconds on a virtual machine, and rows come every few dozen. The probe lives for one
// table's save only: a folder held open keeps its volume from being unmounted.
#include <QString>

class CFolderSpaceProbe
{
public:
    explicit CFolderSpaceProbe(const QString &path);
    ~CFolderSpaceProbe();
    CFolderSpaceProbe(const CFolderSpaceProbe &) = delete;
    CFolderSpaceProbe &operator=(const CFolderSpaceProbe &) = delete;

    // As FreeDiskSpace(path): free bytes for the caller, -1 when it cannot be told.
    long long FreeBytes() const;

private:
    QString m_path;
    int m_fd = -1;
};
