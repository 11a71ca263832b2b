#pragma once
// One table that holds TIME, DATETIME and TIMESTAMP columns of both formats, as a MySQL 5.6
// table does after columns were added to a table of MySQL 5.5 (whose columns keep their old
// format until rebuilt). MariaDB never leaves such a table: every ALTER rewrites all of them
// into the format its mysql56_temporal_format names. So the table is made in MySQL 5.6's
// format and its .frm then names MariaDB's own format for the columns asked for; where the
// two formats take the same bytes (TIME and DATETIME of 1 to 4 or 6 digits, TIME of none,
// TIMESTAMP of any) and the .MYI describes them alike (no key on the column, and a TIMESTAMP
// only in fixed rows: packed rows pack its two formats differently), the record layout is
// unchanged and, after FLUSH TABLES, the server writes and reads each column in the format
// its .frm names.
#include <QString>
#include <QStringList>

// Rewrites the field records of frmPath for the named columns. False with *error when the
// file cannot be read or written, a column is missing, is not of MySQL 5.6's format or its
// old format takes other bytes.
bool SwitchToOldTemporalFormat(const QString &frmPath, const QStringList &columns, QString *error);
