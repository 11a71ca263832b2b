/*
 * Registers the compiled-in resources exactly once, even when several threads call.
 */
#include "ui/ui_resources.h"

#include <QtGlobal>
#include <mutex>

static void RegisterResources()
{
    Q_INIT_RESOURCE(res);
}

void InitUiResources()
{
    static std::once_flag once;
    std::call_once(once, RegisterResources);
}
