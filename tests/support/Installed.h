#pragma once

#include "platform/Platform.h"

namespace support {

// Installs a platform (not owned) for the lifetime of this object and puts back the one that
// was installed before.
class Installed {
public:
    explicit Installed(platform::Platform& platform) : previous_(platform::install(&platform)) {}
    ~Installed() { platform::install(previous_); }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

private:
    platform::Platform* previous_;
};

}  // namespace support
