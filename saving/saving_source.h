#pragma once
// What the saving dialogs need from the window that opens them (the main recovery pane).
// The saving layer sits below the user interface, so the pane hands these over instead of
// the dialogs reaching up for it.
#include <QString>

class CTableDefinition;

struct CSavingSource
{
    // The database folder whose ticked objects are saved.
    QString strDatabasePath;
    // The pane's m_nRecoverCount (1 while a database is loaded); read by Alt+H. May be null.
    const int *pRecoverCount = nullptr;
    // The definition the pane's preview list shows, handed to the row decoders while
    // saving. May be null.
    CTableDefinition *pPreviewDefinition = nullptr;

    int RecoverCount() const { return pRecoverCount ? *pRecoverCount : 0; }
};
