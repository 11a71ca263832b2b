/*
 * Defines every global the header declares. The mode and the run flags are atomic because the
 * dialogs and the saving thread use them from different threads.
 */
#include "saving/save_settings.h"

std::atomic<int> g_nSaveMode{0};
QString g_strCurrentObject;
int g_nDatabaseChoice = 0;
QString g_strSaveFolder;
QString g_strNewDatabase;
QString g_strExistingDatabase;
QString g_strHost;
QString g_strPort;
QString g_strUser;
QString g_strPassword;
std::atomic<int> g_bSaving{0};
std::atomic<int> g_bStopSaving{0};
int g_bUsingNewDatabase = 0;
std::atomic<int> g_bInsertFailed{0};
COneByteFile g_fileInsertData;
COneByteFile g_fileLoadScript;
QString g_strErrorLogPath;
QStringList g_arrSelectedTables;
QStringList g_arrSelectedKeys;
QStringList g_arrSelectedTriggers;
QStringList g_arrSelectedViews;
