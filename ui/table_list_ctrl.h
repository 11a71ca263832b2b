#pragma once
// The preview list: the table view that shows a table definition's columns as headings and
// the preview rows of its data file (CPreviewRowModel, appended in batches).
#include "tablefiles/definition/table_definition.h"

#include <QTableView>

class CPreviewRowModel;

class CTableListCtrl : public QTableView
{
    Q_OBJECT
public:
    explicit CTableListCtrl(QWidget *parent = nullptr);
    ~CTableListCtrl() override;

    // The definition shown. Its loads may run on a worker: the headings change on the UI
    // thread.
    CTableDefinition m_definition;
    CTableDefinition &Definition() { return m_definition; }
    const CTableDefinition &Definition() const { return m_definition; }

    // Loads the definition of the table of path (any of its files): 0 loaded, 1 not.
    int LoadTableDefinition(const QString &path) { return m_definition.LoadTableDefinition(path); }

    // The preview rows shown by this list.
    CPreviewRowModel *previewModel() const { return m_model; }

protected:
    // Info tips: a cell cut short shows its whole text.
    bool viewportEvent(QEvent *event) override;

private:
    CPreviewRowModel *m_model = nullptr;
};
