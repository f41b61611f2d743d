#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "sim/model/Machine.h"
#include "sim/platform/SimPlatform.h"
#include "sim/profile/MachineBuilder.h"
#include "support/Installed.h"
#include "support/Trace.h"

namespace support {

// The one way tests run code on a simulated machine: the machine is installed as the
// platform for the lifetime of this object, and every driver request is traced.
//
//     support::OnMachine m(presets::family10h(4));
//     CPUTopologyQVR topology;              // runs on the simulated machine
//     EXPECT_EQ(m.requests().front().cpu, 0);
//
// Faults and records are the simulated platform's own: m.sim().limitOpens(2),
// m.sim().rewriteReplies(...), m.driver().failMsr(...), m.sim().affinityRequests().
class OnMachine {
public:
    explicit OnMachine(sim::Machine machine);
    explicit OnMachine(const sim::MachineBuilder& builder);
    ~OnMachine();
    OnMachine(const OnMachine&) = delete;
    OnMachine& operator=(const OnMachine&) = delete;

    sim::SimPlatform& sim() { return sim_; }
    sim::Machine& machine() { return sim_.machine(); }
    sim::SimDriver& driver() { return sim_.driver(); }

    // Every traced line since the start or the last clearRecords(), opening and closing included.
    std::vector<TraceLine> trace() const { return parseTrace(traceText()); }
    // The driver requests only, without the opening and closing lines.
    std::vector<TraceLine> requests() const;
    std::string traceText() const { return trace_.str(); }
    // Forgets the trace so far and the platform's records (affinity requests, CPUID count,
    // sleeps).
    void clearRecords();
    // Stops or resumes tracing, e.g. around a scan of every PCI function nobody looks at.
    void setTracing(bool on) { sim_.trace().writeTo(on ? &trace_ : nullptr); }

private:
    sim::SimPlatform sim_;
    std::ostringstream trace_;
    Installed installed_;
};

}  // namespace support
