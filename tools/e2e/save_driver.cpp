// The headless driver's save step:
//
//   --save script --out DIR
//   --save server --host H --port P --user U (--new-database NAME | --existing-database NAME)
//
// The password comes from the environment variable DRAVOLIN_PASSWORD (never from the
// command line, where other users could read it). The step presses Save on the pane, fills
// the Saving Mode dialog, presses its Save, waits for "Process Completed", prints
// "summary: OBJECT<TAB>STATUS" for every summary row and closes both dialogs with OK.
// Exit code 0 when a run completed, 1 when the dialogs refused to start one.
#include "save_driver.h"

#include "e2e_driver.h"
#include "saving/saving_mode_dlg.h"
#include "saving/saving_progress_dlg.h"
#include "saving/shell_open.h"
#include "ui/main_pane_dlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

// Collects the save options as main offers them and registers itself through the static
// g_saveExtension below, before main runs.
class CSaveExtension : public IE2eExtension
{
public:
    CSaveExtension() { RegisterE2eExtension(this); }

    // Unknown options return false with no error, so main tries the next extension or reports the
    // option as unknown. A missing value sets *error. A repeated option keeps its last value.
    bool TakeOption(const QStringList &args, int &index, QString *error) override
    {
        static const QStringList kOptions{QStringLiteral("--save"),         QStringLiteral("--out"),
                                          QStringLiteral("--host"),         QStringLiteral("--port"),
                                          QStringLiteral("--user"),         QStringLiteral("--new-database"),
                                          QStringLiteral("--existing-database")};
        const QString &arg = args.at(index);
        if (!kOptions.contains(arg))
            return false;
        if (index + 1 >= args.size()) {
            *error = arg + QStringLiteral(" needs a value");
            return false;
        }
        const QString value = args.at(++index);
        if (arg == QLatin1String("--save")) {
            if (value != QLatin1String("script") && value != QLatin1String("server")) {
                *error = QStringLiteral("--save needs 'script' or 'server'");
                return false;
            }
            m_options.mode = value;
        } else if (arg == QLatin1String("--out")) {
            m_options.out = value;
        } else if (arg == QLatin1String("--host")) {
            m_options.host = value;
        } else if (arg == QLatin1String("--port")) {
            m_options.port = value;
        } else if (arg == QLatin1String("--user")) {
            m_options.user = value;
        } else if (arg == QLatin1String("--new-database")) {
            m_options.newDatabase = value;
        } else {
            m_options.existingDatabase = value;
        }
        // Any taken option marks the step as requested. Giving only --out, for example, makes
        // Validate report the missing --save.
        m_bSeen = true;
        return true;
    }

    bool Requested() const override { return m_bSeen; }

    bool Validate(QString *error) override { return ValidateSaveOptions(m_options, error); }

    int Run(CMainPaneDlg &pane) override
    {
        // The password is read when the step runs, not while parsing, and it stays out of the
        // options that parsing fills.
        m_options.password = qEnvironmentVariable("DRAVOLIN_PASSWORD");
        return RunSaveStep(pane, m_options);
    }

    QStringList UsageLines() const override
    {
        return {QStringLiteral("[--save script --out DIR]"),
                QStringLiteral("[--save server --host H --port P --user U"),
                QStringLiteral("  (--new-database NAME | --existing-database NAME)]  (password: DRAVOLIN_PASSWORD)")};
    }

private:
    CSaveOptions m_options;
    bool m_bSeen = false;
};

CSaveExtension g_saveExtension;

} // namespace

// Any mode other than "script" is checked as server mode; TakeOption admits only those two. Script
// mode needs only --out and ignores server options. Server mode needs host, port and user, and
// exactly one database option: giving both, or neither, is an error.
bool ValidateSaveOptions(const CSaveOptions &options, QString *error)
{
    if (options.mode.isEmpty()) {
        *error = QStringLiteral("--save needs 'script' or 'server'");
        return false;
    }
    if (options.mode == QLatin1String("script")) {
        if (options.out.isEmpty()) {
            *error = QStringLiteral("--save script needs --out DIR");
            return false;
        }
        return true;
    }
    if (options.host.isEmpty() || options.port.isEmpty() || options.user.isEmpty()) {
        *error = QStringLiteral("--save server needs --host, --port and --user");
        return false;
    }
    if (options.newDatabase.isEmpty() == options.existingDatabase.isEmpty()) {
        *error = QStringLiteral("--save server needs one of --new-database and --existing-database");
        return false;
    }
    return true;
}

// Three global hooks are swapped in (the shell opener, the progress-dialog hook and the dialog
// runner), then OnSave runs, then they are put back. completed is set only by the progress timer,
// during OnSave.
int RunSaveStep(CMainPaneDlg &pane, const CSaveOptions &options)
{
    // Nothing outside the driver opens: the links of the summary do nothing here.
    const ShellOpener previousOpener = SetShellOpener([](const QString &, const QString &) { return true; });
    bool completed = false;
    int exitCode = 1;

    // The hook polls every 20 ms. The timer is parented to the dialog, so it dies with it. Once
    // the worker has stopped and the title reads "Process Completed", it prints the summary rows,
    // sets completed and presses OK. It captures completed by reference, so it is cleared below
    // before this frame ends.
    CSavingModeDlg::s_onProgressDialogCreated = [&completed](QDialog *dialog) {
        auto *progress = static_cast<CSavingProgressDlg *>(dialog);
        auto *timer = new QTimer(progress);
        QObject::connect(timer, &QTimer::timeout, progress, [progress, timer, &completed] {
            if (progress->IsThreadRunning() || progress->windowTitle() != QStringLiteral("Process Completed"))
                return;
            timer->stop();
            for (int i = 0; i < progress->m_listSummary->topLevelItemCount(); ++i) {
                const QTreeWidgetItem *row = progress->m_listSummary->topLevelItem(i);
                E2ePrintLine(QStringLiteral("summary: ") + E2eEscape(row->text(0)) + QLatin1Char('\t') +
                             E2eEscape(row->text(1)));
            }
            completed = true;
            progress->m_btnOK->click();
        });
        timer->start(20);
    };

    // The runner replaces the dialog's own run: it fills the fields for the chosen mode, presses
    // Save and returns the dialog's result.
    const CMainPaneDlg::SavingDialogRunner previousRunner =
        CMainPaneDlg::SetSavingDialogRunner([&](CSavingModeDlg &dialog) {
            dialog.show();
            if (options.mode == QLatin1String("script")) {
                dialog.m_radioBatchFileMode->click();
                dialog.m_editFolder->setText(options.out);
            } else {
                dialog.m_radioMySQLSettings->click();
                dialog.m_cmbHost->setEditText(options.host);
                dialog.m_editPort->setText(options.port);
                dialog.m_editUser->setText(options.user);
                dialog.m_editPassword->setText(options.password);
                if (!options.newDatabase.isEmpty()) {
                    dialog.m_editNewDatabase->setText(options.newDatabase);
                } else {
                    // The database list comes from the server when the option is chosen.
                    dialog.m_radioExisting->click();
                    const int index = dialog.m_cmbDatabases->findText(options.existingDatabase);
                    // Either the radio did not stay checked or the name is not in the combo. The
                    // dialog is then rejected without pressing Save, so completed stays false and
                    // the step returns 1.
                    if (!dialog.m_radioExisting->isChecked() || index < 0) {
                        std::fprintf(stderr, "dravolin-e2e: the server lists no database '%s'\n",
                                     options.existingDatabase.toLocal8Bit().constData());
                        dialog.reject();
                        return int(QDialog::Rejected);
                    }
                    dialog.m_cmbDatabases->setCurrentIndex(index);
                }
            }
            dialog.m_btnSave->click();
            // A dialog still visible after Save did not start the run. Rejecting it returns
            // control to OnSave, leaving completed false.
            if (dialog.isVisible())
                dialog.reject(); // the dialog refused to start the run (its box was printed)
            return dialog.result();
        });

    pane.OnSave();
    // Exit code 0 only when the timer saw the completed run before OnSave returned.
    if (completed)
        exitCode = 0;

    // Restored in reverse order of installing. The progress hook is cleared rather than restored,
    // since its lambda refers to this frame's completed.
    CMainPaneDlg::SetSavingDialogRunner(previousRunner);
    CSavingModeDlg::s_onProgressDialogCreated = nullptr;
    SetShellOpener(previousOpener);
    return exitCode;
}
