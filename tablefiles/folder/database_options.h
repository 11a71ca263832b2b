#pragma once
// The database's own defaults, which the server keeps in the folder's db.opt:
//   default-character-set=utf8mb4
//   default-collation=utf8mb4_general_ci
// A table made without a character set takes them, and so does a trigger's database collation.
#include <QByteArray>
#include <QString>

struct CDatabaseOptions
{
    QString charset;   // empty when the file does not say, or says something that is no name
    QString collation; // likewise
};

// The options of db.opt's bytes. A value is taken only when it is a plain name (letters,
// digits and "_"), so a damaged file can never put anything else into a statement.
CDatabaseOptions ParseDatabaseOptions(const QByteArray &dbOpt);
// The options of the folder's db.opt (found in any letter case); empty when there is none.
CDatabaseOptions ReadDatabaseOptions(const QString &folder);
