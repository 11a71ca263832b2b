#pragma once
// This process's memory as the kernel reports it, for the benchmarks' peak figures.
#include <QByteArray>
#include <QFile>
#include <cstring>

// A field of /proc/self/status in KiB ("VmRSS:" the resident size now, "VmHWM:" its peak),
// or -1 when it cannot be read.
inline long long StatusKb(const char *field)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
