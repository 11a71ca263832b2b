#pragma once
// The preview's walk over one table's rows: reads the .MYI header, classifies the table
// from its definition, walks the .MYD through the 64 KB window block by block, hands every
// row to the fixed, dynamic or by-definition decoder, and keeps the pane's info label,
// count label and the status line up to date. Runs on the record worker while
// g_bRetrieving is set.
#include <QString>

class IRetrievalPane;

// The preview retrieval behind CMainPaneDlg::RetrieveTableRecords; indexPath is the
// table's .MYI file, whose definition the pane's preview list already holds.
void RetrieveTableRecords(IRetrievalPane &pane, const QString &indexPath);
