#pragma once
// The table structure writers: the "_Create.csql" script and the server's drop, use and
// create statements for the table named by g_strCurrentObject, formatted from the
// recreated table (recreated_table.h). The script and the server's statement differ in one
// place only: the script separates an ENUM/SET column's name from its type by two tabs
// instead of one.
#include "saving/ado_types.h"
#include "saving/recreated_table.h"

#include <QString>

class CADOConnection;
class CErrorLog;

// The lines inside the create statement's parentheses, each ending in "\r\n" (nothing for no
// columns): the columns and the table's CHECK constraints. The script separates an ENUM/SET
// column's name from its type by two tabs, the server statement by one.
QString BuildColumnLines(const CRecreatedTable &table, bool forScript);

// The whole text of the "_Create.csql" script (before the text-mode line-feed rule).
QString BuildCreateTableScript(const QString &tableName, const CRecreatedTable &table);
// The create statement sent to the server.
QString BuildCreateTableStatement(const QString &tableName, const CRecreatedTable &table);

// Writes folder/<g_strCurrentObject>_Create.csql (an existing file is emptied). False when
// the file cannot be created or written; then a failure entry goes to the log when given,
// and nothing is written into a file that did not open.
bool WriteCreateTableScript(const QString &folder, const CRecreatedTable &table, CErrorLog *errorLog = nullptr);

// Drops, selects the target database and creates the table on the server. TRUE when the
// server accepted the create statement; otherwise its message and CR LF go to the log.
BOOL CreateTableOnServer(const CRecreatedTable &table, CADOConnection *connection, CErrorLog *errorLog);
