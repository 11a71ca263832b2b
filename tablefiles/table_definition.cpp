#include "tablefiles/table_definition.h"

#include "platform/file_names.h"
#include "platform/ui_thread.h"
#include "tablefiles/cell_info_tip.h"
#include "tablefiles/preview_row_model.h"

#include <QHelpEvent>
#include <QHeaderView>
#include <QPointer>

CEnumValueList *g_pEnumLists = nullptr;
int g_nEnumValueCount = 0;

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
}

CTableListCtrl::~CTableListCtrl() = default;

bool CTableListCtrl::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip)
        return ShowCellInfoTip(*this, *static_cast<QHelpEvent *>(event));
    return QTableView::viewportEvent(event);
}

int CTableListCtrl::LoadTableDefinition(const QString &path)
{
    // The .frm beside the given file: its name up to the last '.' (of the file name, not
    // of a folder) followed by ".frm", found whatever its case on disk.
    const int separator = int(path.lastIndexOf(kPathSeparator));
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
    const QString base = dot > separator ? path.left(dot) : path;
    const QString frmPath = FindFileNoCase(base + QStringLiteral(".frm"));

    int result = 1;
    if (!frmPath.isEmpty() && ReadFrm(frmPath) == 0) {
        RebuildColumns();
        result = 0;
    }
    if (result != 0) {
        // No reader may pair an old column list with new names.
        m_arrColumnNames.clear();
        m_columns.clear();
        m_nNullableCount = 0;
    }
    return result;
}

void CTableListCtrl::RebuildColumns()
{
    // The holder may be loaded by the saving thread while the UI thread owns the widget:
    // the headings change on the UI thread. The list shows exactly the loaded names (no
    // headings of an earlier, wider table stay behind).
    QPointer<CPreviewRowModel> model(m_model);
    const QStringList names = m_arrColumnNames;
    PostToUiThread([model, names]() {
        if (model)
            model->SetColumnNames(names);
    });
}

QString SanitizeColumnName(const QString &name)
{
    QString result = name;
    if (result.size() == 1 && result[0] >= QLatin1Char('0') && result[0] <= QLatin1Char('9'))
        result += QLatin1Char('_');
    for (QChar &ch : result) {
        const char16_t u = ch.unicode();
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '$' ||
                          u == '_';
        if (!keep)
            ch = QLatin1Char('_');
    }
    return result;
}
