#pragma once
// The preview's walk over one table's rows: reads the .MYI header, classifies the table
// from its definition, walks the .MYD through the 64 KB window block by block, hands every
// row to the fixed, dynamic or by-definition decoder, and keeps the pane's info label,
// count label and the status line up to date. Runs on the record worker while
// g_bRetrieving is set.
#include <QString>

class IRetrievalPane;

// The preview retrieval behind CMainPaneDlg::RetrieveTableRecords; indexPath is the
// table's .MYI file, whose definition the pane's preview list already holds.
void RetrieveTableRecords(IRetrievalPane &pane, const QString &indexPath);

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
