/*
 * Checks how PCI configuration reads and writes are routed between the kernel driver, the
 * memory-mapped window and the I/O ports, all on a simulated machine. A spec is turned into a
 * machine, the machine is installed and the process-wide topology, hub and driver are made over
 * it; a test then builds the access object under test on top of these. Besides the values
 * returned, the tests look at the simulator's trace to see which way an access went. That trace is
 * shared and accumulates, so it has to be emptied after construction and before each measured
 * access. The last test lists devices through the driver alone, without the hub.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "cpu/CPUTopology.h"
#include "hw/PCI_win.h"
#include "hw/hub/PCIDeviceList.h"
#include "hw/hub/PCIExtHelper.h"
#include "hw/hub/PCI_gen.h"
#include "hw/hub/system_accessor.h"
#include "sim/driver/Catalogue.h"
#include "sim/profile/MachineBuilder.h"
#include "support/OnMachine.h"

namespace {

using Address = PCI_gen::Address;
using sim::ConfigRoute;
using sim::PciAddress;

constexpr std::uint32_t kNorthbridgeConfigMsr = 0xC001001F;
constexpr std::uint32_t kMmioBaseMsr = 0xC0010058;
constexpr std::uint64_t kWindow = 0xE0000000;
constexpr PciAddress kNorthbridge{0, 0x18, 0};
constexpr PciAddress kMisc{0, 0x18, 3};
constexpr PciAddress kSouthbridge{0, 0x05, 0};
constexpr PciAddress kAbove{0, 0x17, 0};     // bus 0 below the processor devices
constexpr PciAddress kOtherBus{1, 0x18, 0};  // processor device number on another bus

// Separates what the hardware does from what software is told. The window is where the simulated
// machine answers, while the MSR and MCFG values are where the code under test looks for it, so a
// test moving one usually has to move the other too.
struct MachineSpec {
    // The family is the base field plus the extended field: in 0x00100F42 that is 0Fh + 01h = 10h.
    std::uint32_t signature = 0x00100F42;  // family 10h
    // Empty means the machine has no memory-mapped window. It does not clear the base MSR, which
    // keeps its default; a test that wants the port route therefore also passes msr(0).
    std::optional<std::uint64_t> window = kWindow;
    std::uint64_t baseMsr = kWindow | 0x21;
    std::optional<std::uint64_t> secondBaseMsr;  // processor 1's own value
    std::optional<std::uint64_t> mcfg;
    bool nullRsdt = false;  // a root pointer whose RSDT address is zero: the tables cannot be read

    // Takes the whole CPUID signature, such as 0x00040F12, and not a bare family number. Like the
    // other setters it returns the same object, so calls can be chained on a temporary.
    MachineSpec& family(std::uint32_t v)
    {
        signature = v;
        return *this;
    }
    MachineSpec& mmconfig(std::optional<std::uint64_t> v)
    {
        window = v;
        return *this;
    }
    MachineSpec& msr(std::uint64_t v)
    {
        baseMsr = v;
        return *this;
    }
    MachineSpec& secondMsr(std::uint64_t v)
    {
        secondBaseMsr = v;
        return *this;
    }
    // Gives the machine ACPI tables whose MCFG names this base. Not to be combined with
    // unreadableAcpi(), because both place a root pointer at 0xF0010.
    MachineSpec& acpiMcfg(std::uint64_t v)
    {
        mcfg = v;
        return *this;
    }
    MachineSpec& unreadableAcpi()
    {
        nullRsdt = true;
        return *this;
    }
};

// Builds two processors and five PCI functions. Both processors start from the same MSR values; a
// different base for processor 1 is applied only after that processor has been added.
sim::Machine machine(const MachineSpec& spec = {})
{
    sim::MachineBuilder b;
    b.defaults()
        .vendor("AuthenticQVR")
        .cpuid(0x00000001, {spec.signature, 0, 0, 0})
        .cpuid(0x80000008, {0x00003030, 0, 0x00000001, 0})
        .msr(kNorthbridgeConfigMsr, 0)
        .msr(kMmioBaseMsr, spec.baseMsr);
    b.processor(0, 0);
    auto& second = b.processor(1, 1);
    if (spec.secondBaseMsr) second.msr(kMmioBaseMsr, *spec.secondBaseMsr);
    // Register 0Ch carries the header type in bits 23:16, so 0x00800000 is type 80h: the
    // multi-function flag, which announces that functions above 0 exist.
    b.pciConfig(kNorthbridge, 0x00, 0x12001022).pciConfig(kNorthbridge, 0x0C, 0x00800000);
    // Registers 44h and 1FCh hold four different bytes each, so a wrong byte lane shows up in the
    // value. 1FCh lies beyond the 256 bytes of legacy space and can only be reached as an extended
    // register.
    b.pciConfig(kMisc, 0x00, 0x12031022)
        .pciConfig(kMisc, 0x44, 0xAABBCCDD)
        .pciConfig(kMisc, 0x1FC, 0x11223344);
    b.pciConfig(kSouthbridge, 0x00, 0x43851002);
    b.pciConfig(kAbove, 0x00, 0x14501022);
    b.pciConfig(kOtherBus, 0x00, 0x55551022);
    if (spec.window) b.mmconfig(*spec.window);
    if (spec.mcfg) {
        sim::AcpiSpec acpi;
        acpi.rsdp = 0xF0010;
        acpi.base = 0x7FEE0000;
        acpi.mcfgBase = spec.mcfg;
        b.acpi(acpi);
    }
    // Only the signature is non-zero. The RSDT address occupies the last four of the 20 bytes and
    // so stays zero.
    if (spec.nullRsdt) {
        std::vector<std::uint8_t> root(20, 0);
        std::copy_n("RSD PTR ", 8, root.begin());
        b.memory(0xF0010, root);
    }
    return b.build();
}

// The process-wide objects start-up makes, on a simulated machine: the topology, the hub with
// its first `fills` accessor kinds (APIC, CPUID, I/O, memory, MMIO, MSR) and the driver's PCI.
struct System {
    // The order matters: the topology is read from the installed machine, the hub needs the
    // topology, and the accessors are made for the CPUs found there. A `fills` below 6 leaves the
    // later kinds out, which is how tests provoke missing accessors; it must not exceed 6, the
    // length of the step table.
    explicit System(sim::Machine m, int fills = 6) : on(std::move(m))
    {
        topology = std::make_unique<CPUTopologyQVR>();
        hub = std::make_unique<SystemAccessor>(topology.get());
        void (SystemAccessor::*const steps[])() = {
            &SystemAccessor::createAPICAccessors, &SystemAccessor::createCPUIDAccessors,
            &SystemAccessor::createIOAccessors,   &SystemAccessor::createMemoryAccessors,
            &SystemAccessor::createMMIOAccessors, &SystemAccessor::createMSRAccessors};
        for (int i = 0; i < fills; ++i) (hub.get()->*steps[i])();
        driver = std::make_unique<PCI_win>();
        // Drops everything start-up recorded, so that a trace begins with the test's own accesses.
        on.clearRecords();
    }

    sim::SimDriver& simDriver() { return on.sim().driver(); }
    // Reads the simulated register store directly, using none of the routes, so it shows what a
    // write really left behind. A function without configuration space makes at() throw.
    std::uint32_t config(PciAddress f, unsigned offset)
    {
        return base::loadLittle<std::uint32_t>(on.sim().machine().pci.at(f).data(), offset);
    }
    // Which way the accesses since the last call went.
    struct Ways {
        int driver = 0;
        int mapped = 0;
        // Counts port writes only. One configuration read through the ports counts as 1, for the
        // address written to 0CF8h; fetching the data is a port read and is not counted.
        int ports = 0;
    };
    // Counting also empties the trace, so each call covers just the accesses since the one before.
    // Tests call it once with the result ignored to discard what a constructor did.
    Ways ways()
    {
        Ways w;
        for (const auto& line : on.trace()) {
            if (line.code == support::codeText(sim::code::kConfigRead) ||
                line.code == support::codeText(sim::code::kConfigReadExt))
                ++w.driver;
            if (line.code == support::codeText(sim::code::kMapPhysical)) ++w.mapped;
            if (line.code == support::codeText(sim::code::kPortWrite)) ++w.ports;
        }
        on.clearRecords();
        return w;
    }

    // Declared first so that it is constructed before, and destroyed after, the objects below,
    // which work on the simulated machine for as long as they live.
    support::OnMachine on;
    std::unique_ptr<CPUTopology> topology;
    std::unique_ptr<SystemAccessor> hub;
    std::unique_ptr<PCI_win> driver;
};

// The two kinds of access are routed independently. With the override off, a legacy read of 44h
// goes through the driver, while the extended read of 1FCh still takes the helper's mapped route.
TEST(PCI_gen, DriverReachingTheNorthbridgeKeepsTheOverrideOff)
{
    System system(machine());
    PCI_gen gen(*system.hub, system.driver.get());
    EXPECT_FALSE(gen.overrideOn());
    EXPECT_EQ(gen.extendedRoute(), PCIExtHelper::kMemoryMapped);
    system.ways();

    std::uint32_t value = 0;
    ASSERT_TRUE(gen.read32(0, 0x18, 3, 0x44, value));
    EXPECT_EQ(value, 0xAABBCCDDu);
    auto ways = system.ways();
    EXPECT_EQ(ways.driver, 1);
    EXPECT_EQ(ways.mapped, 0);

    ASSERT_TRUE(gen.readExt32(0, 0, 0x18, 3, 0x1FC, value));
    EXPECT_EQ(value, 0x11223344u);
    ways = system.ways();
    EXPECT_EQ(ways.driver, 0);
    EXPECT_EQ(ways.mapped, 1);
}

TEST(PCI_gen, ProcessorDevicesTakeTheMappedRouteWhenTheDriverCannotReachThem)
{
    System system(machine());
    // Makes all 64 functions of devices 18h to 1Fh unreadable through the driver. The mapped
    // window still answers for them, since no ConfigRoute::All is given.
    for (std::uint8_t device = 0x18; device < 0x20; ++device)
        for (std::uint8_t function = 0; function < 8; ++function)
            system.simDriver().failConfigRead({0, device, function});
    PCI_gen gen(*system.hub, system.driver.get());
    EXPECT_TRUE(gen.overrideOn());
    EXPECT_EQ(gen.processorRoute(), PCIExtHelper::kMemoryMapped);
    system.ways();

    struct Case {
        PciAddress function;
        std::uint32_t id;
        bool mapped;
    };
    // The cases mark the edges of the override: bus 0, devices 18h to 1Fh. 17h is just below it,
    // and 18h on bus 1 has the right device number on the wrong bus. 1Fh has nothing behind it,
    // yet the read succeeds and returns all ones, so success alone does not prove that a device
    // exists.
    for (const Case c : {Case{kNorthbridge, 0x12001022, true}, Case{kMisc, 0x12031022, true},
                         Case{{0, 0x1F, 0}, 0xFFFFFFFF, true}, Case{kAbove, 0x14501022, false},
                         Case{kSouthbridge, 0x43851002, false}, Case{kOtherBus, 0x55551022, false}}) {
        std::uint32_t value = 0;
        EXPECT_TRUE(gen.read32(c.function.bus, c.function.device, c.function.function, 0, value));
        EXPECT_EQ(value, c.id);
        const auto ways = system.ways();
        EXPECT_EQ(ways.mapped, c.mapped ? 1 : 0) << int{c.function.bus} << ":" << int{c.function.device};
        EXPECT_EQ(ways.driver, c.mapped ? 0 : 1) << int{c.function.bus} << ":" << int{c.function.device};
    }

    // Only the low 8 bits of bus, device and function count, on the helper's route as on the driver's.
    std::uint32_t value = 0;
    // 0x118 is cut to 18h and 0x103 to 3, giving the same function as kMisc. The cut has to come
    // before the route is chosen, or 0x118 would miss the processor range and go to the driver.
    ASSERT_TRUE(gen.read32(0x100, 0x118, 0x103, 0, value));
    EXPECT_EQ(value, 0x12031022u);
    ASSERT_TRUE(gen.readExt32(0x100, 0x100, 0x118, 0x103, 0x1FC, value));
    EXPECT_EQ(value, 0x11223344u);
    EXPECT_EQ(system.ways().mapped, 2);

    // Without a memory-mapped base, the port route is the one that reaches them.
    System ports(machine(MachineSpec().mmconfig(std::nullopt).msr(0)));
    // Failing device 18h alone is enough to turn the override on here; the other processor devices
    // need not fail.
    for (std::uint8_t function = 0; function < 8; ++function)
        ports.simDriver().failConfigRead({0, 0x18, function});
    PCI_gen portGen(*ports.hub, ports.driver.get());
    EXPECT_TRUE(portGen.overrideOn());
    EXPECT_EQ(portGen.processorRoute(), PCIExtHelper::kPort);
    ports.ways();
    ASSERT_TRUE(portGen.read32(0, 0x18, 3, 0, value));
    EXPECT_EQ(value, 0x12031022u);
    const auto ways = ports.ways();
    EXPECT_EQ(ways.ports, 1);
    EXPECT_EQ(ways.driver, 0);
}

// Each case gives one source of the base address and states the outcome: the chosen access type,
// the base, and whether the warning was printed.
TEST(PCIExtHelper, ConfigurationBaseComesFromMcfgThenTheMsr)
{
    struct Case {
        const char* name;
        MachineSpec spec;
        bool wow64;
        int type;
        std::uint64_t base;
        bool warned;
    };
    // 2^32, the first address that no longer fits in 32 bits. It is accepted, with a warning, from
    // either source.
    const std::uint64_t above4GB = 0x100000000;
    // 2^38. A 64-bit process refuses it and a 32-bit one accepts it, with no warning in either
    // case.
    const std::uint64_t tooHigh = 0x4000000000;
    // The low MSR bits are not part of the base: 0xF0000021 yields 0xF0000000. Where MCFG is
    // present it decides, even against a differing MSR; unreadable tables fall back to the MSR. An
    // MSR base counts only if it is non-zero and the same on both processors, so 0xE0000021
    // against 0xF0000021 leaves type 0.
    const Case cases[] = {
        {"MCFG wins over the MSR", MachineSpec().mmconfig(kWindow).msr(0xF0000021).acpiMcfg(kWindow), false,
         1, kWindow, false},
        {"MSR without MCFG", MachineSpec().mmconfig(0xF0000000).msr(0xF0000021), false, 1, 0xF0000000, false},
        {"tables unreadable", MachineSpec().unreadableAcpi(), false, 1, kWindow, false},
        {"MSR base bits 47:32", MachineSpec().mmconfig(above4GB).msr(0x0000000100000021), false, 1, above4GB,
         true},
        {"processors disagree", MachineSpec().msr(kWindow | 0x21).secondMsr(0xF0000021), false, 0, 0, false},
        {"zero base", MachineSpec().msr(0), false, 0, 0, false},
        {"MCFG above 4 GB", MachineSpec().mmconfig(above4GB).acpiMcfg(above4GB), false, 1, above4GB, true},
        {"MCFG too high", MachineSpec().mmconfig(std::nullopt).acpiMcfg(tooHigh), false, 0, 0, false},
        {"MCFG too high, 32-bit process", MachineSpec().mmconfig(std::nullopt).acpiMcfg(tooHigh), true, 1,
         tooHigh, false},
    };
    for (const Case& c : cases) {
        System system(machine(c.spec));
        // Has to come before the helper is constructed, because the base is chosen in its
        // constructor.
        system.on.sim().setWow64(c.wow64);
        // The capture encloses nothing but the construction, so a warning found in it came from
        // choosing the base.
        testing::internal::CaptureStderr();
        PCIExtHelper helper(*system.hub, PCIExtHelper::kAutomatic);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(helper.getAccessType(), c.type) << c.name;
        // Without the mapped route there is no base to compare, so the zero in those cases is only
        // a filler.
        if (c.type == PCIExtHelper::kMemoryMapped) {
            EXPECT_EQ(helper.configurationBase(), c.base) << c.name;
        }
        EXPECT_EQ(err.find("Warning: MMIO config space base address is above 4 GB\n") != std::string::npos,
                  c.warned)
            << c.name << ": " << err;
    }
}

// The base MSR starts as 0x0000ABCD00000012. After the call every processor holds
// 0x00000012D000001F: the hint as the base, with nothing left of the old upper half 0xABCD. The
// helper starts on the port route so that the programming can only come from setAccessType.
TEST(PCIExtHelper, NonZeroHintProgramsTheBaseMsrOfEveryProcessor)
{
    System system(machine(MachineSpec().mmconfig(0xD0000000).msr(0x0000ABCD00000012)));
    PCIExtHelper helper(*system.hub, PCIExtHelper::kPort);
    ASSERT_TRUE(helper.setAccessType(PCIExtHelper::kMemoryMapped, 0x00000012D0000000));
    EXPECT_EQ(helper.configurationBase(), 0x00000012D0000000u);
    for (const auto& processor : system.on.sim().machine().processors)
        EXPECT_EQ(processor.msrs.at(kMmioBaseMsr), 0x00000012D000001Fu) << processor.number;
}

// Extended registers are reachable through the ports only once bit 46 of the northbridge MSR is
// set. The MSR starts at 0 here, so comparing the whole value also proves that no other bit was
// touched.
TEST(PCIExtHelper, PortRouteSetsTheExtendedBitsOnEveryProcessor)
{
    System system(machine(MachineSpec().mmconfig(std::nullopt).msr(0)));
    PCI_gen gen(*system.hub, system.driver.get());
    ASSERT_EQ(gen.extendedRoute(), PCIExtHelper::kPort);
    for (const auto& processor : system.on.sim().machine().processors)
        EXPECT_EQ(processor.msrs.at(kNorthbridgeConfigMsr), std::uint64_t{1} << 46) << processor.number;
    system.ways();

    std::uint32_t value = 0;
    ASSERT_TRUE(gen.readExt32(0, 0, 0x18, 3, 0x1FC, value));
    EXPECT_EQ(value, 0x11223344u);
    // The address latched at 0CF8h: enable, register bits 11:8 in 27:24, bus, device, function, dword.
    std::vector<std::uint32_t> latched;
    // A recorded port write begins with the 16-bit port number and has the 32-bit value at byte 4.
    // Writes to other ports are passed over.
    for (const auto& line : system.on.trace())
        if (line.code == support::codeText(sim::code::kPortWrite) &&
            base::loadLittle<std::uint16_t>(line.in.data(), 0) == 0xCF8)
            latched.push_back(base::loadLittle<std::uint32_t>(line.in.data(), 4));
    // For 00:18.3 register 1FCh: 0x80000000 enable, 0x01000000 from register bits 11:8, 0x18 << 11
    // = 0xC000, 3 << 8 = 0x300, and 0xFC. Comparing the whole vector also proves that the address
    // was written just once.
    EXPECT_EQ(latched, std::vector<std::uint32_t>{0x8100C3FC});
}

// Bytes and words are cut out of the 32-bit register that contains them. A narrow write therefore
// reads the register, replaces its lane and writes all four bytes back.
TEST(PCI_gen, NarrowAccessesUseTheLanesOfTheAlignedRegister)
{
    // Port route and memory-mapped route; register 44h holds AABBCCDDh.
    for (const MachineSpec& spec : {MachineSpec{}, MachineSpec().mmconfig(std::nullopt).msr(0)}) {
        System system(machine(spec));
        PCI_gen gen(*system.hub, system.driver.get());
        const int route = gen.extendedRoute();
        const auto at = [](std::uint32_t offset) { return Address{false, 0, 0, 0x18, 3, offset}; };

        // Little-endian lanes: the lowest offset gives the lowest byte, so 44h is DDh and 47h is
        // AAh.
        const std::pair<std::uint32_t, std::uint8_t> bytes[] = {
            {0x44, 0xDD}, {0x45, 0xCC}, {0x46, 0xBB}, {0x47, 0xAA}};
        for (const auto& [offset, expected] : bytes) {
            std::uint8_t value = 0;
            ASSERT_TRUE(gen.read(route, at(offset), value));
            EXPECT_EQ(value, expected) << route << " " << offset;
        }
        // A word at an odd offset is rounded down to the even one: 45h gives the same as 44h, and
        // 47h the same as 46h. A word thus never straddles two registers.
        const std::pair<std::uint32_t, std::uint16_t> words[] = {
            {0x44, 0xCCDD}, {0x45, 0xCCDD}, {0x46, 0xAABB}, {0x47, 0xAABB}};
        for (const auto& [offset, expected] : words) {
            std::uint16_t value = 0;
            ASSERT_TRUE(gen.read(route, at(offset), value));
            EXPECT_EQ(value, expected) << route << " " << offset;
        }

        // Only lane 1 changes: AABBCCDDh becomes AABB11DDh. The word write at 47h then lands on
        // 46h and replaces the upper half, giving 223311DDh.
        ASSERT_TRUE(gen.write(route, at(0x45), std::uint8_t{0x11}));
        EXPECT_EQ(system.config(kMisc, 0x44), 0xAABB11DDu) << route;
        ASSERT_TRUE(gen.write(route, at(0x47), std::uint16_t{0x2233}));
        EXPECT_EQ(system.config(kMisc, 0x44), 0x223311DDu) << route;
        // Extended offsets align to FFCh.
        std::uint8_t high = 0;
        // 1FFh is lane 3 of the register at 1FCh, which holds 11223344h, hence 11h.
        ASSERT_TRUE(gen.read(route, Address{true, 0, 0, 0x18, 3, 0x1FF}, high));
        EXPECT_EQ(high, 0x11);

        // The read half of a narrow write fails: nothing is written.
        system.simDriver().failConfigRead(kMisc, 0x44, ConfigRoute::All);
        // ConfigRoute::All is needed for this, since the accesses here bypass the driver's own
        // configuration read. Without the failed read being noticed, the untouched lanes would be
        // written back with made-up contents.
        EXPECT_FALSE(gen.write(route, at(0x44), std::uint8_t{0x00}));
        EXPECT_FALSE(gen.write(route, at(0x46), std::uint16_t{0x0000}));
        EXPECT_EQ(system.config(kMisc, 0x44), 0x223311DDu) << route;
    }
}

// On the helper's routes a function counts as present only if its identification is neither all
// ones, as for 00:1F.7, nor zero, as for 00:10.0.
TEST(PCI_gen, DevicePresentOnEachRoute)
{
    sim::Machine m = machine();
    m.pci[{0, 0x10, 0}] = sim::PciConfigSpace{};  // answers, but its identification reads 0
    System system(std::move(m));
    PCI_gen gen(*system.hub, system.driver.get());
    struct Case {
        PciAddress function;
        bool present;
    };
    // The route is passed explicitly, so both helper routes are tried on one machine whichever one
    // the helper picked itself. kUnavailable finds nothing, not even the function that exists.
    for (const int route : {PCIExtHelper::kPort, PCIExtHelper::kMemoryMapped, PCIExtHelper::kUnavailable}) {
        for (const Case c : {Case{kMisc, true}, Case{{0, 0x1F, 7}, false}, Case{{0, 0x10, 0}, false}}) {
            const Address address{false, 0, c.function.bus, c.function.device, c.function.function, 0};
            EXPECT_EQ(gen.present(route, address), c.present && route != PCIExtHelper::kUnavailable)
                << route << " " << int{c.function.device};
        }
    }
    // The driver's own test only asks whether the read went through.
    EXPECT_TRUE(gen.present(PCI_gen::kDriver, Address{false, 0, 0, 0x1F, 7, 0}));
    EXPECT_TRUE(gen.devicePresent(0, 0x1F, 7)) << "override off: the driver answers for legacy space";
    EXPECT_TRUE(gen.devicePresentExt(0, 0, 0x18, 3));
    // The same absent function that devicePresent() has just reported as present. The extended
    // query uses the helper's route, which looks at the value read, so the two calls can disagree.
    EXPECT_FALSE(gen.devicePresentExt(0, 0, 0x1F, 7));
}

// Turns a construction into text, so that one comparison checks both that it threw and with which
// message. Exceptions not derived from std::runtime_error pass through and fail the test.
std::string failure(const std::function<void()>& construct)
{
    try {
        construct();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no exception";
}

// With n fills every later kind is missing too, yet the message names the first missing one: after
// 2 fills it is I/O, although memory, MMIO and MSR are absent as well. This pins the order in
// which the constructor checks.
TEST(PCIExtHelper, MissingAccessorsAndRefusedTypes)
{
    // Fill order: APIC, CPUID, I/O, memory, MMIO, MSR.
    const std::pair<int, const char*> cases[] = {{1, "PCIExtHelper: Cannot access CPUID."},
                                                 {2, "PCIExtHelper: Cannot accesss IO."},
                                                 {3, "PCIExtHelper: Cannot accesss Memory."},
                                                 {4, "PCIExtHelper: Cannot accesss MMIO."},
                                                 {5, "PCIExtHelper: Cannot accesss MSR."}};
    for (const auto& [fills, message] : cases) {
        System system(machine(), fills);
        EXPECT_EQ(failure([&] { PCIExtHelper(*system.hub, PCIExtHelper::kAutomatic); }), message);
    }
    System system(machine());
    EXPECT_EQ(failure([&] { PCIExtHelper(*system.hub, PCIExtHelper::kUnavailable); }),
              "PCIExtHelper: Could not set specified accessType");
    EXPECT_EQ(failure([&] { PCIExtHelper(*system.hub, 7); }),
              "PCIExtHelper: Could not set specified accessType");
    // Family 0Fh has neither extended ports nor a base MSR.
    System family0F(machine(MachineSpec().family(0x00040F12).mmconfig(kWindow)));
    // The machine does have a window and a base in the MSR, so it is the family alone that rules
    // out both routes.
    EXPECT_EQ(failure([&] { PCIExtHelper(*family0F.hub, PCIExtHelper::kAutomatic); }),
              "PCIExtHelper: Could not set specified accessType");
}

// A failing helper is not fatal by itself; the messages depend on what remains. The blocks go from
// no means of access at all, through means that do not reach the northbridge, to a helper that
// suffices alone.
TEST(PCI_gen, ConstructionFailures)
{
    {
        System system(machine(), 1);  // no CPUID accessors: no helper either
        EXPECT_EQ(failure([&] { PCI_gen(*system.hub, nullptr); }), "PCI_gen: No method to access PCI.");
        // A driver is available this time, but construction still needs CPUID and stops for that
        // reason.
        EXPECT_EQ(failure([&] { PCI_gen(*system.hub, system.driver.get()); }),
                  "PCI_gen: Did you build CPUID?");
    }
    {
        // Family 0Fh: no helper, and the driver cannot read the northbridge.
        System system(machine(MachineSpec().family(0x00040F12)));
        system.simDriver().failConfigRead(kNorthbridge, 0);
        EXPECT_EQ(failure([&] { PCI_gen(*system.hub, system.driver.get()); }),
                  "PCI_gen: Could not access processor PCI config space.");
    }
    {
        // A helper exists, but neither of its routes nor the driver reaches the northbridge.
        System system(machine());
        // ConfigRoute::All also blocks the ports and the mapped window. Failing the driver's route
        // alone would merely switch the override on.
        system.simDriver().failConfigRead(kNorthbridge, 0, ConfigRoute::All);
        EXPECT_EQ(failure([&] { PCI_gen(*system.hub, system.driver.get()); }),
                  "PCI_gen: Could not access processor PCI config space.");
    }
    {
        // Without the driver, the helper alone reaches the northbridge.
        System system(machine());
        PCI_gen gen(*system.hub, nullptr);
        EXPECT_TRUE(gen.overrideOn());
        std::uint32_t value = 0;
        EXPECT_TRUE(gen.read32(0, 0x18, 0, 0, value));
        EXPECT_FALSE(gen.read32(0, 0x05, 0, 0, value)) << "other devices have no route";
    }
}

// The scan skips functions 1 to 7 only when function 0 is present and its header type was read
// without the multi-function flag. In every other case all functions are probed, so that nothing
// is lost through a doubtful answer.
TEST(PCIDeviceList, ListsEveryFunctionInIdentificationOrder)
{
    sim::MachineBuilder b;
    b.processor(0, 0);
    // The header type belongs in bits 23:16 of register 0Ch, so 0x80 is stored as 0x00800000.
    const auto put = [&b](PciAddress f, std::uint32_t id, std::uint32_t headerType = 0) {
        b.pciConfig(f, 0x00, id).pciConfig(f, 0x0C, headerType << 16);
    };
    put({2, 0x00, 0}, 0x43851002);        // identical to 00:05.0, found later
    put({0, 0x05, 0}, 0x43851002);        // single-function ...
    put({0, 0x05, 3}, 0x10101010);        // ... so this one is never probed
    put({0, 0x06, 2}, 0x20202020);        // function 0 absent: still found
    put({0, 0x07, 0}, 0x40404040);        // single-function, but its header type cannot be read ...
    put({0, 0x07, 1}, 0x40414041);        // ... so the other functions are still probed
    put({0, 0x18, 0}, 0x12001022, 0x80);  // multi-function
    put({0, 0x18, 3}, 0x12031022);
    put({0xFF, 0x1F, 7}, 0x30303030);  // last function of the last bus
    support::OnMachine on(b.build());
    // Fails register 0Ch alone; the identification in register 0 stays readable, so 00:07.0 itself
    // is still listed.
    on.sim().driver().failConfigRead({0, 0x07, 0}, 0x0C);
    PCI_win driver;
    PCIDeviceList list(driver);

    std::vector<std::tuple<std::uint32_t, int, int, int>> found;
    for (const auto& d : list) {
        found.emplace_back(d.id, d.bus, d.device, d.function);
        EXPECT_EQ(d.vendorId, d.id & 0xFFFF);
        EXPECT_EQ(d.deviceId, d.id >> 16);
    }
    // Sorted by identification and not by place: FF:1F.7 comes fourth. Equal identifications keep
    // bus order, so 00:05.0 precedes 02:00.0 although it was added after it. 10101010h is missing
    // because 00:05.3 was never probed.
    const std::vector<std::tuple<std::uint32_t, int, int, int>> expected = {
        {0x12001022, 0, 0x18, 0},    {0x12031022, 0, 0x18, 3}, {0x20202020, 0, 0x06, 2},
        {0x30303030, 0xFF, 0x1F, 7}, {0x40404040, 0, 0x07, 0}, {0x40414041, 0, 0x07, 1},
        {0x43851002, 0, 0x05, 0},    {0x43851002, 2, 0x00, 0}};
    EXPECT_EQ(found, expected);

    // Takes the vendor first, which is the low half of 43851002h, then the device. Two entries
    // match, and the first in list order is returned.
    const auto first = list.find(0x1002, 0x4385);
    ASSERT_NE(first, list.end());
    EXPECT_EQ(first->bus, 0);
    EXPECT_EQ(first->device, 0x05);
    EXPECT_EQ(list.find(0x1010, 0x1010), list.end());
}

}  // namespace
