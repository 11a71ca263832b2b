#pragma once
// The headless driver's save step (--save script|server ...): it registers itself with the
// driver as an extension; these are its parts, for the driver's own tests.
#include <QString>

class CMainPaneDlg;

struct CSaveOptions
{
    QString mode; // "script" or "server"
    QString out;
    QString host;
    QString port;
    QString user;
    QString password; // from DRAVOLIN_PASSWORD
    QString newDatabase;
    QString existingDatabase;
};

// False with *error when the options do not make one run.
bool ValidateSaveOptions(const CSaveOptions &options, QString *error);
// Presses Save on the pane, fills and runs the dialogs, prints the summary rows. 0 when a
// run completed, 1 when the dialogs refused to start one.
int RunSaveStep(CMainPaneDlg &pane, const CSaveOptions &options);
