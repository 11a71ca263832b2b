#pragma once
// Where a table's files stand beside its .MYI: its name, its data file, the file its rows
// are read from and whether there is one. The walk, the preview and the saves all ask.
#include <QString>

// The file name of a path less a final ".MYI" (the table's name).
QString GetTableNameFromPath(const QString &path);

// The .MYD beside a .MYI: the path up to its last '.', then ".MYD".
QString DataFilePathFromIndexPath(const QString &indexPath);

// The file that holds the rows of the table of indexPath: its .MYD or, when there is none,
// the .TMD a REPAIR or OPTIMIZE TABLE left. The server writes the rows afresh into the
// .TMD, removes the .MYD and then gives the .TMD its name; a server that died between the
// two left every row in the .TMD alone. Beside a .MYD, a .TMD is a half-written copy and
// is never read. The .MYD's path when neither is there.
QString RowsFilePathFromIndexPath(const QString &indexPath);

// Whether the table of indexPath has a file its rows can be read from: its data file (or
// the .TMD that stands for it), or the files of its partitions.
bool TableHasRowsFiles(const QString &indexPath);
