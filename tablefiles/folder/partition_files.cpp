#include "tablefiles/folder/partition_files.h"

#include "platform/byte_order.h"
#include "platform/file_names.h"

#include <QFile>

namespace {

// A .par file is small: a word count, a checksum, the partition count, one engine byte per
// partition (padded to whole 4-byte words), the names' length, then the names, each ended
// by a NUL.
constexpr qint64 kLargestParFile = 4 * 1024 * 1024;
constexpr uint32_t kMostPartitions = 8192;

} // namespace

QStringList ReadPartitionNames(const QString &parPath)
{
    QFile file(parPath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestParFile)
        return {};
    const QByteArray data = file.readAll();
    const auto *b = reinterpret_cast<const unsigned char *>(data.constData());
    const int64_t n = data.size();
    if (n < 16)
        return {};
    const uint32_t parts = byte_order::Le32(b, n, 8);
    if (parts == 0 || parts > kMostPartitions)
        return {};
    const int64_t lengthAt = 12 + int64_t((parts + 3) / 4) * 4;
    const int64_t namesLength = byte_order::Le32(b, n, lengthAt);
    const int64_t namesAt = lengthAt + 4;
    if (namesLength <= 0 || namesAt + namesLength > n)
        return {};
    QStringList names;
    int64_t at = namesAt;
    for (uint32_t i = 0; i < parts; ++i) {
        int64_t end = at;
        while (end < namesAt + namesLength && b[end] != 0)
            ++end;
        if (end >= namesAt + namesLength || end == at)
            return {};
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(b + at), int(end - at));
        // A name is one file-name part: never a path.
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
            return {};
        names << name;
        at = end + 1;
    }
    return names;
}

QStringList PartitionIndexPaths(const QString &indexPath)
{
    const QString stemPath = PathWithExtension(indexPath, QString());
    const QString parPath = FindFileNoCase(stemPath + QStringLiteral(".par"));
    if (parPath.isEmpty())
        return {};
    QStringList paths;
    const QStringList names = ReadPartitionNames(parPath);
    for (const QString &name : names) {
        // A partition keeps its rows when only its .MYD is left (its rows are then read by
        // the table's definition).
        const QString partition = stemPath + QStringLiteral("#P#") + name;
        const QString index = FindFileNoCase(partition + QStringLiteral(".MYI"));
        if (!index.isEmpty())
            paths << index;
        else if (FileExistsNoCase(partition + QStringLiteral(".MYD")))
            paths << partition + QStringLiteral(".MYI");
    }
    if (!names.isEmpty())
        return paths;
    const QString folder = PathDirectory(indexPath);
    for (const QString &file : ListFilesNoCase(folder, PathFileName(stemPath) + QStringLiteral("#P#*.MYI")))
        paths << PathJoin(folder, file);
    return paths;
}
