#pragma once
// The saved database's default character set and collation (its folder's db.opt), for the
// database the save goes into: a new database in server mode is created with them, and a
// script save writes "Database.sql", which gives them to the database it is loaded into.
#include "tablefiles/folder/database_options.h"

#include <QString>

class CErrorLog;

// " CHARACTER SET x COLLATE y" (either part alone when db.opt gives only one), or empty.
QString DatabaseOptionsSql(const CDatabaseOptions &options);

// Server mode's statement that makes the new database name, with the defaults of
// databasePath's db.opt when it gives them.
QString CreateDatabaseStatement(const QString &name, const QString &databasePath);

// Script mode: writes saveFolder/Database.sql, "ALTER DATABASE CHARACTER SET x COLLATE y;"
// (the database the client has selected), when databasePath holds a db.opt that gives
// them; nothing otherwise. False, with the file named in the log, when it cannot be written.
bool WriteDatabaseScript(const QString &databasePath, const QString &saveFolder, CErrorLog *errorLog);
