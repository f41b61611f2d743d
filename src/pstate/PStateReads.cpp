/*
 * Fetches single registers for one CPU through the hub's MSR and PCI accessors. The MSR and
 * extended reads report failure as an empty optional, while the legacy read folds it into zero.
 */
#include "pstate/PStateReads.h"

#include "base/Halves.h"
#include "hw/CPU.h"
#include "hw/hub/system_accessor.h"
#include "hw/regs/northbridge.h"

namespace pstate_reads {

namespace {

std::uint32_t northbridgeDevice(const CPU& cpu)
{
    // A CPU without a node is treated as being on node 0.
    return regs::Northbridge::device(cpu.node ? cpu.node->number : 0);
}

}  // namespace

std::optional<std::uint64_t> readMsr(SystemAccessor& hub, const CPU& cpu, std::uint32_t msr)
{
    MSR* accessor = hub.getMSR(cpu);
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    // The null test must come first, since the read goes through the accessor.
    if (!accessor || !accessor->read(msr, high, low)) return std::nullopt;
    return base::joinHalves(high, low);
}

std::uint32_t readNorthbridge(SystemAccessor& hub, const CPU& cpu, std::uint32_t function,
                              std::uint32_t offset)
{
    std::uint32_t value = 0;
    // The result of readConfig is not checked; value starts at zero for the case without a PCI
    // accessor.
    if (PCI* pci = hub.getPCI())
        pci->readConfig(regs::Northbridge::kBus, northbridgeDevice(cpu), function, offset, value);
    return value;
}

std::optional<std::uint32_t> readNorthbridgeExt(SystemAccessor& hub, const CPU& cpu, std::uint32_t function,
                                                std::uint32_t offset)
{
    PCI* pci = hub.getPCI();
    std::uint32_t value = 0;
    if (!pci || !pci->readExt32(0, regs::Northbridge::kBus, northbridgeDevice(cpu), function, offset, value))
        return std::nullopt;
    return value;
}

}  // namespace pstate_reads
