#pragma once

#include "platform/Platform.h"
#include "sim/model/Machine.h"
#include "sim/platform/SimPlatform.h"

namespace test {

// A simulated machine installed as the platform for the lifetime of this object.
class OnSimMachine {
public:
    explicit OnSimMachine(sim::Machine machine)
        : sim_(std::move(machine)), previous_(platform::install(&sim_))
    {
    }
    ~OnSimMachine() { platform::install(previous_); }
    OnSimMachine(const OnSimMachine&) = delete;
    OnSimMachine& operator=(const OnSimMachine&) = delete;

    sim::SimPlatform& sim() { return sim_; }

private:
    sim::SimPlatform sim_;
    platform::Platform* previous_;
};

}  // namespace test
