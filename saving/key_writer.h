#pragma once
// Saves a table's keys and its AUTO_INCREMENT: the "_PK.ksql" script or the server's alter
// statements. They run after the table's rows are in, so rows that a key would refuse (left
// by damage) are kept and only that key is refused.
#include "saving/ado_types.h"
#include "tablefiles/definition/table_definition.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class CADOConnection;
class CErrorLog;

// The table of a key node name: everything before its last "_" (orders_PK(1) gives orders).
QString KeyTableFromNodeName(const QString &keyNodeName);

// One statement that recreates part of the table's keys, and what it adds (for the log).
struct KeyStatement
{
    QString sql;
    QString what;        // "key `u`", "the AUTO_INCREMENT of column `id`"; empty for a session setting
    bool primaryKey = false;
};

// The statements, in order: the session's sql_mode kept and set to NO_AUTO_VALUE_ON_ZERO
// alone, one ALTER TABLE per key (the .frm's order), the AUTO_INCREMENT column with its
// counter, and the session's sql_mode back; none for a table without a key. storedCounter is the .MYI's counter (-1 unknown);
// the recreated counter continues past it and past the highest row, whichever is further.
// Keys that cannot be recreated are left out, with a line in *skipped.
std::vector<KeyStatement> BuildKeyStatements(const QString &tableName, const CTableDefinition &definition,
                                             int64_t storedCounter, QStringList *skipped = nullptr);

// The script text of those statements: each ends in ";", one a line.
QString KeyScriptText(const std::vector<KeyStatement> &statements);

// Loads the table's definition into the holder and writes or sends its key statements.
// FALSE when a key could not be read or the server refused one (each logged with the reason;
// the others are still added), when the table has no key, or when the script file cannot
// be created or written.
BOOL SavePrimaryKey(const QString &databasePath, const QString &keyNodeName, CTableDefinition *definition,
                    CADOConnection *connection, CErrorLog *errorLog);
