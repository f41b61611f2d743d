/*
 * Turns a few numbers into simulated machines. The family, multi-node and socket presets fill a
 * Shape and hand it to build(), which derives the CPUID leaves, MSRs, processors and northbridge
 * configuration registers from it, so that these agree with each other. They return the builder
 * unbuilt, open to further changes, while defaultMachine() loads a finished machine.
 */
#include "support/Presets.h"

#include <cstdint>

#include "machines/DefaultMachine.h"

namespace presets {

namespace {

// CPUID 1 EAX of each family.
constexpr std::uint32_t kFamily10h = 0x00100F42;
constexpr std::uint32_t kFamily11h = 0x00200F31;
constexpr std::uint32_t kFamily0FhRevisionE = 0x00020F32;  // extended model 2
constexpr std::uint32_t kFamily0FhRevisionF = 0x00040F12;  // extended model 4

// Device IDs of the northbridge's function 0 (function f answers the ID + f).
constexpr std::uint32_t kFamily10hDevice = 0x1200;
constexpr std::uint32_t kFamily11hDevice = 0x1300;
constexpr std::uint32_t kFamily0FhDevice = 0x1100;
constexpr std::uint32_t kVendor = 0x1022;

constexpr std::uint32_t kNbCfg = 0xC001001F;
constexpr std::uint64_t kLowCoreBits = std::uint64_t{1} << 54;
constexpr std::uint32_t kMmioConfigBaseMsr = 0xC0010058;
constexpr std::uint64_t kWindow = 0xE0000000;
constexpr std::uint64_t kWindowEnabled256Buses = 0x21;

constexpr std::uint16_t kF3x68 = 0x68;
constexpr std::uint32_t kEightBitApicIds = 0x00060000;  // bits 18:17
constexpr std::uint16_t kF3xE8 = 0xE8;
constexpr std::uint32_t kMultiNode = 1u << 29;

// Bits the core number takes in an APIC ID (CPUID 8000_0008h ECX[15:12]).
unsigned coreIdBits(int cores)
{
    // Rounds up to a whole number of bits: 1 core needs 0, 2 need 1, and 3 need 2 just as 4 do.
    unsigned bits = 0;
    while ((1 << bits) < cores) ++bits;
    return bits;
}

struct Shape {
    std::uint32_t signature;
    std::uint32_t deviceId;
    int packages;
    int nodesPerPackage;
    int coresPerNode;
    unsigned coreBits;  // CPUID 8000_0008h ECX[15:12]
};

sim::MachineBuilder build(const Shape& shape)
{
    // Cores are counted across the whole package, since CPUID and the APIC IDs below know nothing
    // of its nodes.
    const int coresPerPackage = shape.nodesPerPackage * shape.coresPerNode;
    sim::MachineBuilder builder;
    builder.defaults()
        .vendor("AuthenticQVR")
        .brand("QVR Quintar(tm) Processor")
        .cpuid(0x00000000, {0x00000001, 0, 0, 0})
        .cpuid(0x00000001, {shape.signature, 0, 0, 0})
        .cpuid(0x80000000, {0x80000008, 0, 0, 0})
        .cpuid(0x80000008,
               {0x00003030, 0, (shape.coreBits << 12) | static_cast<std::uint32_t>(coresPerPackage - 1), 0})
        .msr(kNbCfg, kLowCoreBits)
        .msr(kMmioConfigBaseMsr, kWindow | kWindowEnabled256Buses);

    // The core number in the low APIC ID bits, the package number above it.
    int number = 0;
    // Processor numbers have no gaps, but APIC IDs may: with two packages of 3 cores and 2 core
    // bits, package 1 starts at number 3 with APIC ID 1 << 2 = 4. With zero core bits the IDs stay
    // distinct only because that preset has a single package.
    for (int package = 0; package < shape.packages; ++package)
        for (int core = 0; core < coresPerPackage; ++core)
            builder.processor(number++, static_cast<unsigned>(package << shape.coreBits | core));

    const int nodes = shape.packages * shape.nodesPerPackage;
    for (int node = 0; node < nodes; ++node) {
        const auto device = static_cast<std::uint8_t>(0x18 + node);
        // Register 0 holds the device ID above the vendor ID: function 3 of a family 10h node
        // reads 0x12031022.
        for (std::uint8_t function = 0; function < 5; ++function)
            builder.pciConfig({0, device, function}, 0x00, (shape.deviceId + function) << 16 | kVendor);
        // Bits 12 and up hold the node's core count minus one. In a two-node package bit 30 also
        // tells the second node from the first: node 3 with 2 cores gets 0x60001000.
        std::uint32_t capabilities = static_cast<std::uint32_t>(shape.coresPerNode - 1) << 12;
        if (shape.nodesPerPackage == 2)
            capabilities |= kMultiNode | static_cast<std::uint32_t>(node % 2) << 30;
        builder.pciConfig({0, device, 3}, kF3x68, kEightBitApicIds)
            .pciConfig({0, device, 3}, kF3xE8, capabilities);
    }
    builder.mmconfig(kWindow);
    return builder;
}

}  // namespace

sim::Machine defaultMachine()
{
    return sim::loadDefaultMachine().machine;
}

sim::MachineBuilder family10h(int cores)
{
    return build({kFamily10h, kFamily10hDevice, 1, 1, cores, coreIdBits(cores)});
}

sim::MachineBuilder family11h(int cores)
{
    return build({kFamily11h, kFamily11hDevice, 1, 1, cores, coreIdBits(cores)});
}

sim::MachineBuilder family0Fh(Revision revision, int cores)
{
    const std::uint32_t signature = revision == Revision::E ? kFamily0FhRevisionE : kFamily0FhRevisionF;
    // Family 0Fh places the core by whether there is a second one; ECX[15:12] stays zero.
    return build({signature, kFamily0FhDevice, 1, 1, cores, 0});
}

sim::MachineBuilder multiNode(int packages, int coresPerNode)
{
    // The core bits must span both nodes: two nodes of 2 cores share core numbers 0 to 3, so 2
    // bits.
    return build({kFamily10h, kFamily10hDevice, packages, 2, coresPerNode, coreIdBits(2 * coresPerNode)});
}

sim::MachineBuilder sockets(int packages, int cores)
{
    return build({kFamily10h, kFamily10hDevice, packages, 1, cores, coreIdBits(cores)});
}

}  // namespace presets
