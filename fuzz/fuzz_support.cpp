/*
 * Sets up, once per process, an offscreen QApplication and a temporary scratch folder, and writes
 * each input to files there. Both live in function-local statics, so they last until the process
 * exits; FuzzInitialise builds them before any target runs.
 */
#include "fuzz_support.h"

#include "platform/message_box.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

void FuzzInitialise()
{
    // Static because QApplication keeps argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "dravolin-fuzz";
    static char *argv[] = {name, nullptr};
    // Set before the application is built, since Qt picks its platform plugin at construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    (void)FuzzFolder();
}

void FuzzAnswerMessageBoxes()
{
    // A reader may ask the user something; no one is there to answer a real box.
    static CScriptedMessageBoxes boxes;
    boxes.clear();
}

const QString &FuzzFolder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/dravolin-fuzz-XXXXXX"));
    // The folder is removed when dir is destroyed at exit.
    static const QString path = dir.path();
    return path;
}

bool FuzzWriteFile(const QString &path, const uint8_t *data, size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure.
    return f.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) == static_cast<qint64>(size);
}
