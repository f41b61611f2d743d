/*
 * Collects the simulated platform's trace in a string buffer for the object's lifetime, and
 * filters or clears what has gathered there.
 */
#include "support/OnMachine.h"

namespace support {

OnMachine::OnMachine(sim::Machine machine) : sim_(std::move(machine)), installed_(sim_)
{
    sim_.trace().writeTo(&trace_);
}

OnMachine::OnMachine(const sim::MachineBuilder& builder) : OnMachine(builder.build()) {}

OnMachine::~OnMachine()
{
    // Detached here because trace_ is destroyed before sim_.
    sim_.trace().writeTo(nullptr);
}

std::vector<TraceLine> OnMachine::requests() const
{
    std::vector<TraceLine> lines;
    for (auto& line : trace())
        if (!line.isDevice()) lines.push_back(line);
    return lines;
}

void OnMachine::clearRecords()
{
    trace_.str("");
    sim_.clearRecords();
}

}  // namespace support
