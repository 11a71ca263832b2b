#pragma once
// Saves the keys of a table that are not made with the table itself (the primary key and
// AUTO_INCREMENT are: create_table_script.h): the "_PK.ksql" script or the server's alter
// statements. They run after the table's rows are in, so rows that a key would refuse (left
// by damage) are kept and only that key is refused. All keys go in one statement, so MyISAM
// copies the table and builds them once; when the server refuses that statement, each key
// is added on its own, and only the refused one is missing.
#include "saving/ado_types.h"
#include "tablefiles/definition/table_definition.h"

#include <QString>
#include <QStringList>

#include <vector>

class CADOConnection;
class CErrorLog;

// The table of a key node name: everything before its last "_" (orders_PK(1) gives orders).
QString KeyTableFromNodeName(const QString &keyNodeName);

// One statement that recreates part of the table's keys, and what it adds (for the log).
struct KeyStatement
{
    enum class Kind
    {
        Session, // a session setting before or after the keys
        AllKeys, // every key in one ALTER TABLE
        OneKey,  // one key on its own: sent only when the server refused AllKeys
    };
    QString sql;
    QString what; // "key `u`", "the keys"; empty for a session setting
    Kind kind = Kind::Session;
    QString keyName; // OneKey: the key's name as the server lists it
};

// The statements, in order: the session's sql_mode kept and set to NO_AUTO_VALUE_ON_ZERO
// alone, one ALTER TABLE adding every key the table is not made with (the .frm's order),
// the same keys one statement each when there are several, and the session's sql_mode
// back; none for a table without such a key. Keys that cannot be recreated are left out,
// with a line in *skipped.
std::vector<KeyStatement> BuildKeyStatements(const QString &tableName, const CTableDefinition &definition,
                                             QStringList *skipped = nullptr);

// The script text of those statements, one a line, between the lines that set the loading
// session to the script's character set and put it back. The one-key statements run only
// for a key the table does not have yet: after a refused AllKeys statement they add the
// keys the server takes (mariadb --force goes on past a refused statement), and after an
// accepted one they do nothing.
QString KeyScriptText(const QString &tableName, const std::vector<KeyStatement> &statements);

// Loads the table's definition into the holder and writes or sends the statements that add
// its keys. FALSE when a key could not be read or the server refused one (each logged with
// the reason; the others are still added), when the table has no key at all, or when the
// script file cannot be created or written. A table whose only keys are made with it gives a
// script that adds nothing.
BOOL SaveTableKeys(const QString &databasePath, const QString &keyNodeName, CTableDefinition *definition,
                   CADOConnection *connection, CErrorLog *errorLog);
