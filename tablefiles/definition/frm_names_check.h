#pragma once
// The .frm's column names held against the file's own counts. The form information gives
// the field count and the length of the names text (0xFF, then each name and 0xFF, then a
// zero byte); the names text must hold exactly one name per field, and (in a file that also
// keeps the names in its screen entries) the same names as those read. A damaged separator
// leaves one name too few, and every name after it on the wrong column; nothing in the file
// says which two names ran together, so the names are not moved, only reported.
#include <QByteArray>
#include <QStringList>

class CTableDefinition;

// What disagrees, one text each, without the table's name; empty when the names text is
// sound or the file is not one whose names text this reads (MySQL 3.23 and 4.0 files).
QStringList CheckFrmNames(const QByteArray &frm, const CTableDefinition &definition);
