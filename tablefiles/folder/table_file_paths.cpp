/*
 * Derives a table's file paths from its .MYI path, the rows-file check trying the .MYD first, then
 * a leftover .TMD, then the partitions' index files.
 */
#include "tablefiles/folder/table_file_paths.h"

#include "platform/file_names.h"
#include "tablefiles/folder/partition_files.h"

QString GetTableNameFromPath(const QString &path)
{
    QString name = PathFileName(path);
    // Backslashes are separators of the original form of a path as well.
    const int backslash = name.lastIndexOf(QLatin1Char('\\'));
    if (backslash >= 0)
        name = name.mid(backslash + 1);
    // The match is case-sensitive: "t.MYI" gives "t", but "t.myi" keeps its extension.
    if (name.endsWith(QLatin1String(".MYI")))
        name.chop(4);
    return name;
}

QString DataFilePathFromIndexPath(const QString &indexPath)
{
    return PathWithExtension(indexPath, QStringLiteral(".MYD"));
}

QString RowsFilePathFromIndexPath(const QString &indexPath)
{
    const QString data = DataFilePathFromIndexPath(indexPath);
    if (!FindFileNoCase(data).isEmpty())
        return data;
    // A .TMD is used only when no .MYD exists in any case.
    const QString repaired = FindFileNoCase(PathWithExtension(indexPath, QStringLiteral(".TMD")));
    return repaired.isEmpty() ? data : repaired;
}

bool TableHasRowsFiles(const QString &indexPath)
{
    // A partitioned "t.MYI" has no t.MYD or t.TMD, so only its partition list makes this true.
    return !FindFileNoCase(RowsFilePathFromIndexPath(indexPath)).isEmpty() || !PartitionIndexPaths(indexPath).isEmpty();
}
