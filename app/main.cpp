/*
 * Starts the program, checking for a display before QApplication exists and for a screen after it;
 * either failure prints the reason to stderr and returns 1.
 */
#include "app/display_check.h"
#include "app/tolvane_mysql_app.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QString why;
    if (!DisplayAvailable(argc, argv, &why)) {
        std::fprintf(stderr, "Dravolin for MySQL Database cannot start: %s.\n", why.toLocal8Bit().constData());
        return 1;
    }
    QApplication application(argc, argv);
    if (QGuiApplication::primaryScreen() == nullptr) {
        std::fprintf(stderr, "Dravolin for MySQL Database cannot start: the display has no screen.\n");
        return 1;
    }
    // ExitInstance's return becomes the exit code on both paths.
    if (!theApp.InitInstance())
        return theApp.ExitInstance(1);
    const int result = application.exec();
    return theApp.ExitInstance(result);
}
