#pragma once
// The saving subsystem's process-wide state: the settings the Saving Mode dialog fills
// before a run (read only while it runs), the run flags the progress dialog writes and the
// saving thread polls, the files of a run, and the four selection lists the object tree
// fills and the saving thread reads.
#include "platform/text_file.h"

#include <QString>
#include <QStringList>
#include <atomic>

// 0 no save runs, 1 script files, 2 a MySQL server. Set by the save launcher.
extern std::atomic<int> g_nSaveMode;
// The values of g_nSaveMode by name.
enum class SaveMode : int { None = 0, Script = 1, Server = 2 };
inline SaveMode SaveModeNow() { return static_cast<SaveMode>(g_nSaveMode.load()); }
// The name of the object being saved (or last clicked in the tree).
extern QString g_strCurrentObject;

// 1 create a new database, 2 use an existing one.
extern int g_nDatabaseChoice;
extern QString g_strSaveFolder;
extern QString g_strNewDatabase;
extern QString g_strExistingDatabase;
extern QString g_strHost;
extern QString g_strPort;
extern QString g_strUser;
// Held in memory for the run only; never logged, shown or stored.
extern QString g_strPassword;

extern std::atomic<int> g_bSaving;
extern std::atomic<int> g_bStopSaving;
// 1 when the connect step selected the new database.
extern int g_bUsingNewDatabase;
// Set when a server-mode insert failed; the table-data saver clears and logs it.
extern std::atomic<int> g_bInsertFailed;

// The current data file of a script-mode table save (binary: exactly one CR LF per line).
extern COneByteFile g_fileInsertData;
// "Load.sql" of a script-mode run (text mode).
extern COneByteFile g_fileLoadScript;
extern QString g_strErrorLogPath;

// The selection lists.
extern QStringList g_arrSelectedTables;
extern QStringList g_arrSelectedKeys;
extern QStringList g_arrSelectedTriggers;
extern QStringList g_arrSelectedViews;
