/*
 * Tests and sets Qt's platform through environment variables, which Qt reads while constructing
 * the application; empty counts as unset.
 */
#include "app/Headless.h"

#include <QByteArray>
#include <QtGlobal>

bool hasDisplayOrChosenPlatform()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

void chooseOffscreenPlatform()
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
}
