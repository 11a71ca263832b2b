#include "app/tolvane_mysql_app.h"

#include "app/app_mutex.h"
#include "app/main_frame.h"
#include "app/tolvane_mysql_doc.h"
#include "app/tooltip_style.h"
#include "ui/ui_resources.h"

#include <QApplication>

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
    // No application display name: Qt would append it to every window title that does
    // not already end in it ("Saving Mode — Dravolin for MySQL Database"), and the about
    // box's caption ends in a space.
    InitUiResources();

    InstallToolTipStyle();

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
