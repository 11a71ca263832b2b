#pragma once
// The real pane the preview benchmarks drive: shown at a fixed size on the folder of a
// database, with its scan done.
#include "ui/main_pane_dlg.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QString>
#include <QTreeWidgetItem>
#include <memory>

// A pane with folder scanned. Going back rebuilds the tree, so each preview that needs a
// fresh tree opens a fresh pane.
inline std::unique_ptr<CMainPaneDlg> OpenBenchPane(const QString &folder)
{
    auto pane = std::make_unique<CMainPaneDlg>();
    pane->resize(1024, 700);
    pane->show();
    pane->m_editFolder->setText(folder);
    pane->OnRecover();
    pane->WaitForFolderScan();
    QCoreApplication::processEvents();
    return pane;
}

// The label of table among the database's tables, or null.
inline QTreeWidgetItem *BenchTableItem(const CMainPaneDlg &pane, const QString &table)
{
    for (int t = 0; pane.m_hDatabaseItem && t < pane.m_hDatabaseItem->childCount(); ++t)
        if (pane.m_hDatabaseItem->child(t)->text(0) == table)
            return pane.m_hDatabaseItem->child(t);
    return nullptr;
}
