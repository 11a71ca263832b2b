#pragma once
// Saves one trigger: its table from the .TRN file (or, when that is lost, from the .TRG file
// that defines it), its definition from the table's .TRG file, written as the
// "_Trigger.tsql" script or sent to the server.
#include "saving/ado_types.h"
#include "tablefiles/folder/trigger_file.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class CADOConnection;
class CErrorLog;

// The trigger's table: the text after the last "=" of the .TRN file, without its last byte.
// When the .TRN file is lost, or names a table whose .TRG file does not define the trigger,
// the table whose .TRG file defines it (by name), when one does.
QString GetTriggerTable(const QString &databasePath, const QString &triggerName);

// The body made of one definition piece: "CREATE \r\n", then the text from the keyword
// TRIGGER on, its stored escapes undone, its line breaks as stored.
// Empty when the piece has no keyword.
QString TriggerBodyFromDefinition(const QString &definition);
// The body as a script file holds it (written byte for byte): a body that ends in a line
// comment gets a line break, so the delimiter after it is seen.
QString TriggerBodyForScript(const QString &body, bool backslashEscapes);
// The body of the first definition that belongs to the trigger, or empty; *index, when
// given, gets that definition's place in the file (-1 when none belongs to it).
QString FindTriggerBody(const QByteArray &trg, const QString &triggerName, int *index = nullptr);

// The triggers in the order in which they are to be recreated: those of one table in the
// order of its .TRG file, which is the order in which the server fires triggers of the same
// timing and event (a new trigger fires after those made before it).
QStringList OrderTriggersAsFiled(const QString &databasePath, const QStringList &triggers);

// FALSE when the server refused the trigger's create statement, when its script file
// cannot be created or written, or when its table's trigger file holds no definition of it.
BOOL SaveTrigger(const QString &databasePath, const QString &triggerName, const QString &tableName,
                 CADOConnection *connection, CErrorLog *errorLog);
