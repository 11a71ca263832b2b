#include "ui/table_list_ctrl.h"

#include "tablefiles/preview/cell_info_tip.h"
#include <QHelpEvent>

#include "platform/ui_thread.h"
#include "saving/focus_mark.h"
#include "tablefiles/preview/preview_row_model.h"

#include <QHeaderView>
#include <QPointer>

CTableListCtrl::CTableListCtrl(QWidget *parent) : QTableView(parent), m_model(new CPreviewRowModel(this))
{
    setModel(m_model);
    // Headings left-aligned, columns 100 pixels wide; rows of one fixed height, so that a
    // list of millions of rows never measures them.
    horizontalHeader()->setDefaultSectionSize(100);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setWordWrap(false);
    // The current cell's focus mark shows also in the dark selection of its row.
    setItemDelegate(new CFocusMarkItemDelegate(this));

    // The list shows exactly the loaded names (no headings of an earlier, wider table stay
    // behind), set on the UI thread whichever thread loaded them.
    QPointer<CPreviewRowModel> model(m_model);
    // The definition's names are already the characters of the .frm's UTF-8 bytes: the
    // headings show them as they are (decoding them again would turn a name such as "Ã©t"
    // into another).
    m_definition.SetColumnsListener([model](const QStringList &names) {
        PostToUiThread([model, names]() {
            if (model)
                model->SetColumnNames(names);
        });
    });
}

bool CTableListCtrl::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip)
        return ShowCellInfoTip(*this, *static_cast<QHelpEvent *>(event));
    return QTableView::viewportEvent(event);
}

CTableListCtrl::~CTableListCtrl()
{
    m_definition.SetColumnsListener(nullptr);
}
