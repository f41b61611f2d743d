#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "cpu/CPUTopology.h"
#include "firmware/PSSEntry.h"
#include "hw/PCI_win.h"
#include "hw/hub/system_accessor.h"
#include "sim/driver/Catalogue.h"
#include "sim/profile/MachineBuilder.h"
#include "support/OnMachine.h"

namespace pstatetest {

inline sim::PciAddress northbridge(int node, int function)
{
    return {0, static_cast<std::uint8_t>(0x18 + node), static_cast<std::uint8_t>(function)};
}

// A simulated machine with its topology and a hub holding the CPUID and MSR accessors of every
// CPU and the driver's PCI accessor, which the P-state models read through. The records start
// after the set-up, so they show the requests of the code under test only.
class PStateRig {
public:
    explicit PStateRig(const sim::MachineBuilder& builder) : PStateRig(builder.build()) {}
    explicit PStateRig(sim::Machine machine) : machine_(std::move(machine))
    {
        topology_ = std::make_unique<CPUTopologyQVR>();
        hub_ = std::make_unique<SystemAccessor>(topology_.get(), &pci_);
        hub_->createCPUIDAccessors();
        hub_->createMemoryAccessors();
        hub_->createMSRAccessors();
        machine_.clearRecords();
    }

    SystemAccessor& hub() { return *hub_; }
    sim::SimDriver& driver() { return machine_.driver(); }
    const CPUTopology& topology() const { return *topology_; }
    // The CPU with this APIC ID.
    const CPU& cpu(int apicId) const
    {
        for (const CPU* cpu : topology_->cpus)
            if (cpu->apicId == apicId) return *cpu;
        throw std::logic_error("no CPU with APIC ID " + std::to_string(apicId));
    }

    // Registers of the machine as the driver leaves them, for a test to change between reads.
    std::uint64_t& msr(int processor, std::uint32_t number)
    {
        return machine_.machine().processors.at(static_cast<std::size_t>(processor)).msrs.at(number);
    }
    void setConfig(sim::PciAddress function, std::uint16_t offset, std::uint32_t value)
    {
        base::storeLittle(machine_.machine().pci.at(function).data(), offset, value);
    }

    // The driver requests since the set-up (or the last clear), one readable line each:
    // "rdmsr C0010064", "wrmsr C001001F 0040000200000000", "rdcfg 18.3 0D4", "rdext 18.4 1E0",
    // with " failed" appended when the request failed.
    std::vector<std::string> requests() const
    {
        std::vector<std::string> lines;
        for (const auto& line : machine_.requests()) {
            char text[64] = "";
            const auto& in = line.in;
            if (line.code == support::codeText(sim::code::kMsrRead)) {
                std::snprintf(text, sizeof text, "rdmsr %08X", base::loadLittle<std::uint32_t>(in.data(), 0));
            } else if (line.code == support::codeText(sim::code::kMsrWrite)) {
                const std::uint64_t value = std::uint64_t{base::loadLittle<std::uint32_t>(in.data(), 8)}
                                                << 32 |
                                            base::loadLittle<std::uint32_t>(in.data(), 4);
                std::snprintf(text, sizeof text, "wrmsr %08X %016llX",
                              base::loadLittle<std::uint32_t>(in.data(), 0),
                              static_cast<unsigned long long>(value));
            } else if (line.code == support::codeText(sim::code::kConfigRead)) {
                std::snprintf(text, sizeof text, "rdcfg %02X.%u %03X", in[1], in[2], in[4]);
            } else if (line.code == support::codeText(sim::code::kConfigReadExt)) {
                std::snprintf(text, sizeof text, "rdext %02X.%u %03X", in[2], in[3],
                              base::loadLittle<std::uint16_t>(in.data(), 6));
            } else {
                std::snprintf(text, sizeof text, "%s", line.code.c_str());
            }
            lines.push_back(std::string(text) + (line.ok ? "" : " failed"));
        }
        return lines;
    }
    void clearRequests() { machine_.clearRecords(); }
    // The same requests as parsed trace lines, with the processor each ran on.
    std::vector<support::TraceLine> trace() const { return machine_.requests(); }

private:
    support::OnMachine machine_;
    PCI_win pci_;
    std::unique_ptr<CPUTopologyQVR> topology_;
    std::unique_ptr<SystemAccessor> hub_;
};

// A firmware XPSS entry with these control and status buffers.
inline XPSSEntry xpss(std::vector<std::uint8_t> control, std::vector<std::uint8_t> status = {0, 0, 0, 0})
{
    XPSSEntry entry;
    entry.coreFrequency = 1000;
    entry.control = std::move(control);
    entry.status = std::move(status);
    entry.controlMask = {0xFF, 0xFF, 0xFF, 0xFF};
    entry.statusMask = {0xFF, 0xFF, 0xFF, 0xFF};
    return entry;
}

inline PSSEntry pss(std::uint32_t control, std::uint32_t status = 0)
{
    return PSSEntry{.coreFrequency = 1000,
                    .power = 20000,
                    .transitionLatency = 100,
                    .busMasterLatency = 10,
                    .control = control,
                    .status = status};
}

}  // namespace pstatetest
