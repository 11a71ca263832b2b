#pragma once
// The application object: start-up (settings location, the main frame with its view and
// pane) and exit.
#include <QPointer>

class CMainFrame;
class CTolvaneMySQLDoc;

class CTolvaneMySQLApp
{
public:
    static constexpr const char *kRegistryKey = "Zavirize vov ArODA Daduduzo22";
    static constexpr const char *kAppName = "Dravolin for MySQL Database";
    static constexpr const char *kSettingsSection = "Bldkjmfw2dktpe5";

    CTolvaneMySQLApp();
    virtual ~CTolvaneMySQLApp();

    // Needs a running QApplication. False ends the program.
    virtual bool InitInstance();
    // Closes what is still open and returns the process's exit code.
    virtual int ExitInstance(int exitCode = 0);

    CMainFrame *mainFrame() const;

private:
    QPointer<CMainFrame> m_pMainWnd;
    CTolvaneMySQLDoc *m_pDocument = nullptr;
};

extern CTolvaneMySQLApp theApp;
