#pragma once
// The headless driver's shared pieces: its output lines and the extension point through
// which further steps (the save run) join the flow.
#include <QString>
#include <QStringList>
#include <functional>

class CMainPaneDlg;

// Writes one line to stdout (characters 0-255 as bytes, others as '?'), flushed. Any thread.
void E2ePrintLine(const QString &line);
// Backslash, tab, CR and LF written as \\, \t, \r and \n.
QString E2eEscape(const QString &text);

// Runs the UI's event loop until done() holds or the driver's time is up (the driver then
// ends with exit code 3 on its own).
void E2eWaitUntil(const std::function<bool()> &done);

class IE2eExtension
{
public:
    virtual ~IE2eExtension() = default;
    // Offered every option the driver does not know, at args[index]. Returns true when the
    // option is the extension's (index then points at its last value), false otherwise;
    // *error set means a usage error.
    virtual bool TakeOption(const QStringList &args, int &index, QString *error) = 0;
    // Whether any of its options was given.
    virtual bool Requested() const = 0;
    // Checks the options taken together; false with *error is a usage error.
    virtual bool Validate(QString *error) { (void)error; return true; }
    // Its step, after the tick and preview steps; returns 0 to let the flow end normally,
    // or the exit code to end with.
    virtual int Run(CMainPaneDlg &pane) = 0;
    // One line each for the usage text.
    virtual QStringList UsageLines() const { return {}; }
};

// Registers an extension (call it from a static object's constructor in the extension's
// own source file).
void RegisterE2eExtension(IE2eExtension *extension);
