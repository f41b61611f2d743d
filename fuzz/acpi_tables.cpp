// Table discovery over firmware memory made of the input: root pointers, index and FACP
// lengths and pointers all come from it. Discovery ends with a table set or ACPIException.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "firmware/ACPITables.h"
#include "hw/Memory_win.h"
#include "platform/Platform.h"
#include "sim/model/Machine.h"
#include "sim/platform/SimPlatform.h"

namespace {

// The input lies three times in memory:
// - at 0, so that a small pointer value p reaches offset p of the input;
// - at 0E0008h behind a root pointer signature at 0E0000h, so that discovery always starts and
//   the root pointer's fields are the input's first bytes;
// - at 0F0000h, where the input may place root pointers of its own on 16-byte steps.
constexpr std::uint64_t kLow = 0;
constexpr std::uint64_t kFirstRegion = 0xE0000;
constexpr std::uint64_t kSecondRegion = 0xF0000;
constexpr char kSignature[] = "RSD PTR ";
constexpr std::size_t kSignatureLength = 8;
// Keeps the three copies apart.
constexpr std::size_t kMaxInput = 0x10000 - kSignatureLength;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxInput) return 0;
    sim::Machine machine;
    machine.memory.write(kLow, data, size);
    machine.memory.write(kFirstRegion, kSignature, kSignatureLength);
    machine.memory.write(kFirstRegion + kSignatureLength, data, size);
    machine.memory.write(kSecondRegion, data, size);

    sim::SimPlatform sim(std::move(machine));
    platform::Platform* previous = platform::install(&sim);
    {
        Memory_win memory;
        try {
            ACPITables tables(memory);
            for (const auto& table : tables.tables())
                if (tables.findTable(table->signature()) == nullptr) __builtin_trap();
        } catch (const ACPIException&) {
        }
    }
    platform::install(previous);
    return 0;
}
