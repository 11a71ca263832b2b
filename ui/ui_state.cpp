/*
 * Defines the interface globals; each starts null, empty or zero until set.
 */
#include "ui/ui_state.h"

CMainPaneDlg *g_pMainPane = nullptr;
QString g_strTempFolder;
QString g_strLastFolderFile;
int g_bAttributesGroupRemoved = 0;
QString g_strTreeDatabasePath;
QString g_strSelectedIndexPath;
CMainWndCommands *g_pMainWnd = nullptr;
