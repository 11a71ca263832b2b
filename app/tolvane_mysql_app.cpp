#include "app/tolvane_mysql_app.h"

#include "app/app_mutex.h"
#include "app/main_frame.h"
#include "app/tolvane_mysql_doc.h"
#include "ui/ui_resources.h"

#include <QApplication>
#include <QToolTip>

// In this order: the instance marker, then the application object.
CAppMutex g_hAppMutex;
CTolvaneMySQLApp theApp;

CTolvaneMySQLApp::CTolvaneMySQLApp() = default;

CTolvaneMySQLApp::~CTolvaneMySQLApp()
{
    // The frame and the document were released by ExitInstance while the application ran.
}

CMainFrame *CTolvaneMySQLApp::mainFrame() const
{
    return m_pMainWnd.data();
}

bool CTolvaneMySQLApp::InitInstance()
{
    if (QApplication::instance() == nullptr)
        return false;
    // The settings: "Zavirize vov ArODA Daduduzo22" / "Dravolin for MySQL Database", with the
    // section "Bldkjmfw2dktpe5" below it (OpenAppSettings).
    QCoreApplication::setOrganizationName(QLatin1String(kRegistryKey));
    QCoreApplication::setApplicationName(QLatin1String(kAppName));
    QApplication::setApplicationDisplayName(QLatin1String(kAppName));
    InitUiResources();

    // Tooltips: label in bold with the description below, at most 200 pixels wide; their
    // colours follow the current look's palette.
    QFont tipFont = QToolTip::font();
    QToolTip::setFont(tipFont);

    m_pDocument = new CTolvaneMySQLDoc();
    if (!m_pDocument->OnNewDocument())
        return false;
    auto *frame = new CMainFrame();
    frame->setAttribute(Qt::WA_DeleteOnClose);
    if (!frame->Create()) {
        delete frame;
        return false;
    }
    m_pMainWnd = frame;
    frame->show();
    return true;
}

int CTolvaneMySQLApp::ExitInstance(int exitCode)
{
    delete m_pMainWnd.data();
    m_pMainWnd = nullptr;
    delete m_pDocument;
    m_pDocument = nullptr;
    return exitCode;
}
