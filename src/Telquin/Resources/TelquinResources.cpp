/*
 * Registers two compiled-in resource sets with Qt, once however often it is called.
 */
#include "Telquin/Resources/TelquinResources.h"

#include <QtCore/qglobal.h>

#include <mutex>

void initTelquinResources()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Q_INIT_RESOURCE(telquin_resources);
        Q_INIT_RESOURCE(telquin_help);
    });
}
