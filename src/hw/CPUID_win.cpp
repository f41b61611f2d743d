#include "hw/CPUID_win.h"

#include "hw/ProcessorPin.h"
#include "platform/Platform.h"

bool CPUID_win::execute(std::uint32_t leaf, CPUIDResult& result, bool unpinned)
{
    ProcessorPin pin(pinTarget(cpu_, unpinned));
    // CPUID run anywhere else would describe the wrong processor, so a failed pin is a failure;
    // the thread was not moved, and it is left as it was.
    if (pin.failed()) {
        pin.dismiss();
        return false;
    }
    const platform::CpuidRegisters registers = platform::current().cpuid(leaf);
    result = {registers[0], registers[1], registers[2], registers[3]};
    return true;
}
