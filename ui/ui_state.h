#pragma once
// Process-wide state of the user interface: the temporary folder and the last-folder file,
// the "Attributes" group flag, the tree's copy of the database folder and the index path
// of the item shown last.
#include <QString>

class CMainPaneDlg;

// The one main recovery pane (null before it exists and after it is gone).
extern CMainPaneDlg *g_pMainPane;

// The temporary folder, always ending in a separator.
extern QString g_strTempFolder;
// The temporary folder's "dbPath.txt": the last database folder.
extern QString g_strLastFolderFile;
// Set by Back once it removed the "Attributes" group; the next Recover adds it again.
extern int g_bAttributesGroupRemoved;
// The tree's copy of the database folder, set at every click.
extern QString g_strTreeDatabasePath;
// The .MYI path of the item shown last.
extern QString g_strSelectedIndexPath;

// What the pane's Cancel needs of the main window: closing it without asking again (the
// pane has asked already).
class CMainWndCommands
{
public:
    virtual void CloseWithoutPrompt() = 0;

protected:
    ~CMainWndCommands() = default;
};

// The main window (null before the main frame exists and after it is gone); the pane's
// Cancel closes it through this. Without one the pane closes its own top-level window.
extern CMainWndCommands *g_pMainWnd;
