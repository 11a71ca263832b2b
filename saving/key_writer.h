#pragma once
// Saves a table's primary key: the "_PK.ksql" script or the server's alter statement.
#include "saving/ado_types.h"
#include "tablefiles/definition/table_definition.h"

#include <QString>

class CADOConnection;
class CErrorLog;

// The table of a key node name: everything before its last "_" (orders_PK(1) gives orders).
QString KeyTableFromNodeName(const QString &keyNodeName);
// "Alter Table `t`  DROP PRIMARY KEY , ADD PRIMARY KEY(a,b);" over the key columns.
QString BuildPrimaryKeyStatement(const QString &tableName, const CTableDefinition &definition, bool forScript);

// Loads the table's definition into the holder and writes or sends the statement. FALSE when
// the server refused it, when no primary-key column was read (logged; nothing written), or
// when the script file cannot be created or written.
BOOL SavePrimaryKey(const QString &databasePath, const QString &keyNodeName, CTableDefinition *definition,
                    CADOConnection *connection, CErrorLog *errorLog);
