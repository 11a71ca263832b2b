/*
 * Decides, before the window system library starts, whether a display can be used.
 * DisplayAvailable trusts an explicit platform option, QT_QPA_PLATFORM or WAYLAND_DISPLAY, and
 * fails on an unset DISPLAY. It hands any other DISPLAY to LocalXDisplayReachable, which probes a
 * local X display by connecting to its socket and fills *why only when it returns false.
 */
#include "app/display_check.h"

#include <QByteArray>
#include <QRegularExpression>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// A local X display (":N", ":N.S", "unix:N") answers on its socket; other forms cannot be
// checked cheaply and are left to the window system.
bool LocalXDisplayReachable(const QByteArray &display, QString *why)
{
    // Captures the display number N. ":0" and "unix:0.1" match with N = 0, while "host:0" does not
    // match and is reported as reachable without a probe.
    static const QRegularExpression local(QStringLiteral("^(?:unix)?:(\\d+)(?:\\.\\d+)?$"));
    const QRegularExpressionMatch m = local.match(QString::fromLocal8Bit(display));
    if (!m.hasMatch())
        return true;
    // For ":1" the path is /tmp/.X11-unix/X1.
    const QByteArray path = "/tmp/.X11-unix/X" + m.captured(1).toLatin1();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A socket that cannot be created is not taken as a missing display.
    if (fd < 0)
        return true;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    if (!ok) {
        // An abstract-namespace X socket is the other way a local server listens.
        const int fd2 = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd2 >= 0) {
            sockaddr_un abstract{};
            abstract.sun_family = AF_UNIX;
            // The abstract name is the same path after a leading zero byte. The address length
            // counts only the bytes copied, so the name carries no trailing zeros.
            const size_t n = std::min(size_t(path.size()), sizeof(abstract.sun_path) - 2);
            std::memcpy(abstract.sun_path + 1, path.constData(), n);
            ok = ::connect(fd2, reinterpret_cast<sockaddr *>(&abstract),
                           static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n)) == 0;
            ::close(fd2);
        }
    }
    if (!ok && why != nullptr)
        *why = QStringLiteral("the X display \"%1\" cannot be reached").arg(QString::fromLocal8Bit(display));
    return ok;
}
} // namespace

bool DisplayAvailable(int argc, char **argv, QString *why)
{
    // A platform named on the command line is left to the window system library, whether or not
    // any display is reachable.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    if (!qgetenv("QT_QPA_PLATFORM").isEmpty())
        return true;
    if (!qgetenv("WAYLAND_DISPLAY").isEmpty())
        return true;
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        if (why != nullptr)
            *why = QStringLiteral("no graphical display is available (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        return false;
    }
    return LocalXDisplayReachable(display, why);
}
