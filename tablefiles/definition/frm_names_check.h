#pragma once
// The .frm's column names held against the file's own counts. The form information gives
// the field count and the length of the names text (0xFF, then each name and 0xFF, then a
// zero byte); the names text must hold exactly one name per field, and (in a file that also
// keeps the names in its screen entries) the same names as those read.
//
// A damaged separator leaves one name too few, and every name after it on the wrong column.
// A name is UTF-8, so a separator damaged into a byte that no UTF-8 name can hold there is
// found for sure, and the names are then read with it as the separator it was. Otherwise
// nothing in the file says which two names ran together: the names cannot be read, and the
// columns whose names came from that text are named Temp_Field<i> (never a guess), with the
// names the text holds in the log.
#include <QByteArray>
#include <QStringList>

class CTableDefinition;

// What disagrees, one text each, without the table's name; empty when the names text is
// sound or the file is not one whose names text this reads (MySQL 3.23 and 4.0 files).
// The definition's names are mended as said above.
QStringList CheckFrmNames(const QByteArray &frm, CTableDefinition &definition);
