#pragma once
// The table structure writers: the "_Create.csql" script and the server's drop, use and
// create statements for the table named by g_strCurrentObject, formatted from the
// recreated table (recreated_table.h). The script and the server's statement differ in one
// place only: the script separates an ENUM/SET column's name from its type by two tabs
// instead of one.
#include "saving/ado_types.h"
#include "saving/recreated_table.h"

#include <QString>

#include <cstdint>

class CADOConnection;
class CErrorLog;

// The lines inside the create statement's parentheses, each ending in "\r\n" (nothing for no
// columns): the columns, with withTableKeys the keys the table is made with (the primary
// key, and the key AUTO_INCREMENT needs, table_keys.h) and AUTO_INCREMENT on its column,
// and the table's CHECK constraints. The script separates an ENUM/SET column's name from its
// type by two tabs, the server statement by one.
QString BuildColumnLines(const CRecreatedTable &table, bool forScript, bool withTableKeys = false);

// The table is made with its primary key and AUTO_INCREMENT (nextAutoIncrement: the value
// it starts at, -1 for the server's own); the key leaf adds the other keys after the rows.

// The whole text of the "_Create.csql" script (before the text-mode line-feed rule), between
// the lines that set the loading session to its character set (and to UTC when it holds a
// TIMESTAMP literal) and put the session's back.
QString BuildCreateTableScript(const QString &tableName, const CRecreatedTable &table, int64_t nextAutoIncrement = -1);
// The create statement sent to the server.
QString BuildCreateTableStatement(const QString &tableName, const CRecreatedTable &table,
                                  int64_t nextAutoIncrement = -1);

// Writes folder/<g_strCurrentObject>_Create.csql (an existing file is emptied). False when
// the file cannot be created or written; then a failure entry goes to the log when given,
// and nothing is written into a file that did not open.
bool WriteCreateTableScript(const QString &folder, const CRecreatedTable &table, CErrorLog *errorLog = nullptr,
                            int64_t nextAutoIncrement = -1);

// Drops, selects the target database and creates the table on the server. TRUE when the
// server accepted the create statement; otherwise its message and CR LF go to the log.
BOOL CreateTableOnServer(const CRecreatedTable &table, CADOConnection *connection, CErrorLog *errorLog,
                         int64_t nextAutoIncrement = -1);
