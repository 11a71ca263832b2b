#pragma once
// Saves one trigger: its table from the .TRN file, its definition from the table's .TRG file,
// written as the "_Trigger.tsql" script or sent to the server.
#include "saving/ado_types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class CADOConnection;
class CErrorLog;

// The trigger's table: the text after the last "=" of the .TRN file, without its last byte.
QString GetTriggerTable(const QString &databasePath, const QString &triggerName);

// The definition pieces of a .TRG file, in file order (every one, however many).
QStringList SplitTriggerDefinitions(const QByteArray &trg);
// The body made of one definition piece: "CREATE \r\n", the text from "trigger" (or
// "TRIGGER") on with stored line breaks turned into "\r\n", and every backslash removed.
// Empty when the piece holds neither word.
QString TriggerBodyFromDefinition(const QString &definition);
// The body of the first definition that belongs to the trigger, or empty; *index, when
// given, gets that definition's place in the file (-1 when none belongs to it).
QString FindTriggerBody(const QByteArray &trg, const QString &triggerName, int *index = nullptr);

// The triggers in the order in which they are to be recreated: those of one table in the
// order of its .TRG file, which is the order in which the server fires triggers of the same
// timing and event (a new trigger fires after those made before it).
QStringList OrderTriggersAsFiled(const QString &databasePath, const QStringList &triggers);

// FALSE only when the server refused the trigger's create statement.
BOOL SaveTrigger(const QString &databasePath, const QString &triggerName, const QString &tableName,
                 CADOConnection *connection, CErrorLog *errorLog);
