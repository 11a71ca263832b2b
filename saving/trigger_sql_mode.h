#pragma once
// The SQL mode a .TRG file records for each of its triggers. The server parses a trigger's
// body under the mode it was made under, and runs it under that mode too: a body written
// under ANSI_QUOTES or NO_BACKSLASH_ESCAPES reads otherwise under another mode ("a"."b" a
// column or a string, 'a\b' three characters or two), one written under PIPES_AS_CONCAT
// turns || into OR, and one made strict writes what a loose one would cut short or refuse.
// So a trigger is recreated under the mode its file gives.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

class CADORecordset;

struct CTriggerSqlMode
{
    bool known = false; // false when the file gives no mode for the trigger
    QString names;      // the modes by name, comma-separated; may be empty (no mode at all)
};

// The names of the modes of a stored sql_mode number that change how a trigger reads or
// runs. Modes that only shape SHOW CREATE or CREATE TABLE output, and the combination modes
// (ANSI, TRADITIONAL, ...) whose parts the number holds on their own, are left out: MySQL 8
// refuses several of them (NO_AUTO_CREATE_USER, which every 5.7 default holds, among them),
// and a refused SET would stop the loading script before its trigger.
QString SqlModeNames(quint64 mode);

// The index-th entry (file order) of a .TRG file's "sql_modes=" line.
CTriggerSqlMode TriggerSqlMode(const QByteArray &trg, int index);

// Whether a backslash escapes inside the strings of the index-th trigger's body: true
// unless the trigger was made under NO_BACKSLASH_ESCAPES.
bool TriggerBackslashEscapes(const QByteArray &trg, int index);

// Script lines around a trigger's statements: the opening keeps the loading session's mode
// and sets the trigger's; the closing puts the session's back. Both empty when the mode is
// not known. Lines end in "\r\n".
QString SqlModeScriptOpening(const CTriggerSqlMode &mode);
QString SqlModeScriptClosing(const CTriggerSqlMode &mode);

// Server mode: sets the trigger's mode on the session (nothing when unknown), and afterwards
// the session's own again.
void SetSessionSqlMode(CADORecordset &recordset, const CTriggerSqlMode &mode);
void RestoreSessionSqlMode(CADORecordset &recordset, const CTriggerSqlMode &mode);
