#pragma once
// The Saving Mode dialog: where the ticked objects go (a MySQL server, or script and data
// files in a folder), the server settings with their check and connection test, the new or
// existing target database, and the save launcher that fills the saving settings and runs
// the saving progress dialog.
#include "saving/ado_types.h"
#include "saving/connection_trial.h"
#include "saving/saving_source.h"

#include <QDialog>
#include <QLabel>
#include <functional>
#include <vector>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// A static text that reports clicks (the labels of the two database radios).
class CClickableLabel : public QLabel
{
public:
    explicit CClickableLabel(const QString &text, QWidget *parent = nullptr) : QLabel(text, parent) {}
    std::function<void()> onClicked;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

class CSavingModeDlg : public QDialog
{
    Q_OBJECT
public:
    // The message the help link sends to the dialog, and the dialog's help topic.
    static constexpr int WM_SHOW_HELP_TOPIC = 0x0400 + 100;
    static constexpr int kHelpTopic = 1001;

    explicit CSavingModeDlg(QWidget *parent = nullptr, const CSavingSource &source = CSavingSource());
    ~CSavingModeDlg() override;

    // Handlers.
    void OnSave();
    void OnBrowse();
    // Checks the fields, then tries the connection off the UI thread under a busy cursor;
    // its message comes when the attempt ends, unless the dialog is gone by then.
    void OnTestConnection();
    bool IsTestingConnection() const { return m_connectionTrial.IsRunning(); }
    void OnMySQLSettings();
    void OnBatchFileMode();
    void OnRadioCreateNewDatabase();
    void OnClickCreateNewDatabase();
    void OnRadioExistingDatabase();
    void OnClickExistingDatabase();
    void OnHelpLink();
    int OnShowHelpTopic(int topic);
    void OnHelpInfo();

    BOOL PrepareDatabase();
    void EnableServerControls();
    void DisableServerControls();
    void EnableFolderControls();
    void DisableFolderControls();
    // The save launcher (Save and Enter).
    virtual void StartSaving();

    // The folder browser: returns the chosen folder, or a null string when cancelled.
    // Tests and the headless driver replace it; an empty function restores the real one.
    using FolderBrowser = std::function<QString(QWidget *owner, const QString &title)>;
    static FolderBrowser SetFolderBrowser(FolderBrowser browser);

    // Called with the progress dialog once it is built, before it runs (the headless
    // driver and tests watch the run through it).
    static std::function<void(QDialog *)> s_onProgressDialogCreated;

    // Controls (object names are these member names).
    QLabel *m_stcHeading = nullptr;            // 1046
    QRadioButton *m_radioMySQLSettings = nullptr; // 1028
    QGroupBox *m_grpServer = nullptr;          // 1036
    QLabel *m_stcHost = nullptr;               // 1059
    QComboBox *m_cmbHost = nullptr;            // 1058
    QLabel *m_stcPort = nullptr;               // 1107
    QLineEdit *m_editPort = nullptr;           // 1097
    QLabel *m_stcUser = nullptr;               // 1037
    QLineEdit *m_editUser = nullptr;           // 1031
    QLabel *m_stcPassword = nullptr;           // 1038
    QLineEdit *m_editPassword = nullptr;       // 1032
    QPushButton *m_btnTestConnection = nullptr; // 4
    QRadioButton *m_radioCreateNew = nullptr; // 1078
    CClickableLabel *m_stcCreateNew = nullptr; // 1080
    QLineEdit *m_editNewDatabase = nullptr;    // 1074
    QRadioButton *m_radioExisting = nullptr;   // 1079
    CClickableLabel *m_stcExisting = nullptr;  // 1081
    QComboBox *m_cmbDatabases = nullptr;       // 1083
    QRadioButton *m_radioBatchFileMode = nullptr; // 1029
    QGroupBox *m_grpFolder = nullptr;          // 1042
    QLabel *m_stcSavingFolder = nullptr;       // 1035
    QLineEdit *m_editFolder = nullptr;         // 1030
    QPushButton *m_btnBrowse = nullptr;        // 3
    QPushButton *m_lnkHelp = nullptr;          // 1045
    QPushButton *m_btnSave = nullptr;          // 1
    QPushButton *m_btnCancel = nullptr;        // 2

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void OnInitDialog();
    // The keyboard filter; true when the key is consumed.
    bool PreTranslateKey(QKeyEvent *event);
    void InstallKeyFilter(QWidget *widget);
    // The server controls that follow the mode (the database list is not among them: it
    // follows the database choice).
    std::vector<QWidget *> ServerControls() const;
    void SetFolderControlsEnabled(bool enabled);
    // Ticks one of the two database radios; ShowDatabaseChoice also enables the control
    // that belongs to the ticked one.
    void CheckDatabaseRadio(bool createNew);
    void ShowDatabaseChoice(bool createNew);
    // Takes host, port, user and password from the controls into the settings; FALSE after
    // telling the user when one is empty (the host and port texts differ between callers).
    BOOL TakeConnectionFields(const QString &noHostText, const QString &noPortText);

    void SetBusyCursor(bool busy);

    CSavingSource m_source;
    CConnectionTrial m_connectionTrial;
    bool m_bBusyCursor = false;
};
