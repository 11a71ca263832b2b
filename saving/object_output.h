#pragma once
// What the object writers (tables, keys, views, triggers) share on their way out: the
// script file named after the object, and a statement whose refusal goes to the log.
#include "saving/ado_types.h"

#include <QString>

class CADORecordset;
class CErrorLog;

// How a script file's line feeds reach the disk: with a carriage return before each (text
// mode), or as they are (binary).
enum class ScriptFileMode { Text, Binary };

// In a script save, creates path as a file holding text when script is true and nothing
// otherwise; a save into a server (or an empty path) writes no file at all. False, with the
// file named in the log, when the file cannot be created or its text did not all reach the
// disk.
bool WriteObjectScriptFile(const QString &path, bool script, const QString &text, CErrorLog *errorLog,
                           ScriptFileMode mode = ScriptFileMode::Text);

// Runs statement through recordset: TRUE when the server takes it, FALSE with the server's
// message in the log when it does not.
BOOL RunStatementOrLog(CADORecordset &recordset, const QString &statement, CErrorLog *errorLog);
