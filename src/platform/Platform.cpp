/*
 * Keeps one process-wide pointer that install swaps and current dereferences; while it is null,
 * current prints a message and aborts.
 */
#include "platform/Platform.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
Platform* installed = nullptr;
}

Platform& current()
{
    if (!installed) {
        std::fputs("telquin: no platform installed\n", stderr);
        std::abort();
    }
    return *installed;
}

Platform* install(Platform* platform)
{
    Platform* previous = installed;
    installed = platform;
    return previous;
}

}  // namespace platform
