#pragma once
// The table structure writers: the "_Create.csql" script and the server's drop, use and
// create statements for the table named by g_strCurrentObject.
#include "saving/ado_types.h"
#include "tablefiles/definition/table_definition.h"

#include <QString>

#include <cstdint>

class CADOConnection;
class CErrorLog;

// The table is made with its primary key and AUTO_INCREMENT (the key AUTO_INCREMENT needs
// with it, and the counter continued past storedCounter, the .MYI's, -1 unknown); the key
// leaf adds the other keys after the rows.

// The whole text of the "_Create.csql" script (before the text-mode line-feed rule).
QString BuildCreateTableScript(const QString &tableName, const CTableDefinition &definition,
                               int64_t storedCounter = -1);
// The create statement sent to the server.
QString BuildCreateTableStatement(const QString &tableName, const CTableDefinition &definition,
                                  int64_t storedCounter = -1);

// Writes folder/<g_strCurrentObject>_Create.csql (an existing file is emptied). False when
// the file cannot be created or written; then a failure entry goes to the log when given,
// and nothing is written into a file that did not open.
bool WriteCreateTableScript(const QString &folder, const CTableDefinition *definition, CErrorLog *errorLog = nullptr,
                            int64_t storedCounter = -1);

// Drops, selects the target database and creates the table on the server. TRUE when the
// server accepted the create statement; otherwise its message and CR LF go to the log.
BOOL CreateTableOnServer(const CTableDefinition *definition, CADOConnection *connection, CErrorLog *errorLog,
                         int64_t storedCounter = -1);
