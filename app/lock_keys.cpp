#include "app/lock_keys.h"

#include <QGuiApplication>
#include <dlfcn.h>

namespace {
using GetIndicatorState = int (*)(void *display, unsigned int device, unsigned int *state);
constexpr unsigned int kUseCoreKeyboard = 0x0100;

// The X library is already loaded by the xcb platform plugin; it is looked up at run time
// so the program does not link to it (and runs on other platforms).
GetIndicatorState Resolve()
{
    static GetIndicatorState function = [] {
        void *library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (library == nullptr)
            library = dlopen("libX11.so.6", RTLD_LAZY);
        return library ? reinterpret_cast<GetIndicatorState>(dlsym(library, "XkbGetIndicatorState")) : nullptr;
    }();
    return function;
}
} // namespace

bool QueryLockKeyStates(LockKeyStates *states)
{
#if QT_CONFIG(xcb)
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (app == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->display() == nullptr)
        return false;
    GetIndicatorState get = Resolve();
    if (get == nullptr)
        return false;
    unsigned int bits = 0;
    if (get(static_cast<void *>(x11->display()), kUseCoreKeyboard, &bits) != 0)
        return false;
    // The core keyboard's first three indicators: Caps Lock, Num Lock, Scroll Lock.
    states->caps = (bits & 0x1) != 0;
    states->num = (bits & 0x2) != 0;
    states->scroll = (bits & 0x4) != 0;
    return true;
#else
    Q_UNUSED(states);
    return false;
#endif
}
