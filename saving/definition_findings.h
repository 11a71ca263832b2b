#pragma once
// A table's definition held, before its rows are saved, against what else its folder holds:
// the .frm's own names text, the .MYI's column records and the first rows' text values.
// What the index fixes for sure is mended in the definition; everything that disagrees is
// returned as error-log lines, and a table with any is not reported saved.
#include <QString>
#include <QStringList>

class CTableDefinition;

// The log lines ("<table> : ...") of the table whose index path is indexPath (a partitioned
// table's own name with ".MYI"; its first partition's files are read), whose loaded
// definition is mended in place.
QStringList CheckTableDefinition(const QString &indexPath, const QString &table, CTableDefinition &definition);

// The same mending alone, for the preview, so that it shows the columns the save writes.
void MendTableDefinition(const QString &indexPath, CTableDefinition &definition);
