#pragma once
// Table, view, trigger and database names as the server writes them into file names.
// MySQL 5.1 and later keep [0-9A-Za-z_] as they are and write every other character as
// '@' and a code: two characters from 0x30-0x7F for the letters of the server's "filename"
// character set (accented Latin, Greek, Cyrillic, ...), four lower-case hex digits for the
// rest ("my-table" is stored as "my@002dtable"). MySQL 5.0 and older wrote names as they
// are; such a name is not a valid encoding and reads unchanged.
#include <QString>

// The object's name from the stem of its file name (or a database folder's name). A stem
// that is not a valid encoding (a 5.0 name such as "my-table", a temporary "#sql-..."
// file) is returned as it is.
QString ObjectNameFromFileName(const QString &stem);

// The stem the server gives a file of the object named name (the inverse of the above for
// every name the server can write).
QString FileNameFromObjectName(const QString &name);

// The stem of a table's files in folder, for a table name another object's file records (a
// trigger's .TRN names its table as the server spells it, one character per byte of its
// UTF-8 form): the name itself when folder holds name + extension (a 5.0 folder, a plain
// name), else the server's file name for it when that file is there, else the name.
QString TableFileStem(const QString &folder, const QString &recordedName, const QString &extension);
