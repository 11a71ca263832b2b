#include "app/tolvane_mysql_view.h"

#include "ui/main_pane_dlg.h"

#include <QResizeEvent>

CTolvaneMySQLView::CTolvaneMySQLView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CTolvaneMySQLView"));
    // The pane covers the whole view; the view itself never paints.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

CTolvaneMySQLView::~CTolvaneMySQLView()
{
    // The pane's destructor ends its workers before its controls go.
    CMainPaneDlg *pane = m_pPane;
    m_pPane = nullptr;
    delete pane;
    g_pMainPane = nullptr;
}

bool CTolvaneMySQLView::OnCreate()
{
    if (m_pPane != nullptr)
        return true;
    m_pPane = new CMainPaneDlg(this);
    g_pMainPane = m_pPane;
    m_pPane->setGeometry(0, 0, width(), height());
    m_pPane->show();
    return true;
}

void CTolvaneMySQLView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_pPane != nullptr) {
        m_pPane->setGeometry(0, 0, event->size().width(), event->size().height());
        m_pPane->update();
    }
}

void CTolvaneMySQLView::paintEvent(QPaintEvent *)
{
}
