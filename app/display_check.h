#pragma once
// Whether a graphical display can be used. Without one the window system library would end
// the program abruptly; start-up checks first and says why instead.
#include <QString>

// args: the command line (a "-platform" option counts as a choice of display).
// On false, *why says what is missing.
bool DisplayAvailable(int argc, char **argv, QString *why);
