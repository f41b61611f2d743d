/*
 * Runs the process-wide information provider over simulated machines and checks what it reads from
 * CPUID, MSRs and PCI configuration space. A typical test takes a preset, changes a few registers
 * and hands the machine to ProviderRig, which builds the hardware objects and then the provider;
 * the machine is moved into the rig, so register changes have to come first. Only one provider
 * exists at a time, so a test that needs two machines must let the first rig go out of scope
 * before it builds the second. The counting P-state classes near the end feed the provider through
 * its family factories and show who owns the products.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "hw/hub/PCIExtHelper.h"
#include "info/InfoItem.h"
#include "info/ProviderRig.h"
#include "support/Presets.h"

namespace {

constexpr std::uint32_t kExtendedSignature = 0x80000001;
constexpr std::uint32_t kL1Cache = 0x80000005;
constexpr std::uint32_t kEfer = 0xC0000080;
constexpr std::uint32_t kHwcr = 0xC0010015;
// Base family 0Fh (bits 11:8) plus extended family 3 (bits 27:20) gives 12h.
constexpr std::uint32_t kFamily12hSignature = 0x00300F10;

// The number must be one the machine has, because the search result is dereferenced without a
// check. The reference points into the machine's own list, so writes through it change the
// machine.
sim::Processor& processor(sim::Machine& machine, int number)
{
    return *std::find_if(machine.processors.begin(), machine.processors.end(),
                         [&](const sim::Processor& p) { return p.number == number; });
}

// Copies the four bytes in host order, so on a little-endian host the lowest byte lands at
// `offset`. The register must lie wholly inside the function's configuration block.
void putConfig(sim::Machine& machine, sim::PciAddress address, unsigned offset, std::uint32_t value)
{
    std::memcpy(machine.pci[address].data() + offset, &value, sizeof value);
}

TEST(SystemInfoProvider, IsMadeOnceFromTheFirstHub)
{
    ProviderRig rig(presets::family10h(2));
    // A second hub over the same topology: passing it must return the existing provider, not
    // rebind it or make another.
    SystemAccessor other(&rig.topology());
    EXPECT_EQ(SystemInfoProvider::getInstance(&other), &rig.provider());
    EXPECT_EQ(SystemInfoProvider::getInstance(), &rig.provider());
    EXPECT_EQ(rig.provider().hub, &rig.hub());

    // After this the reference from rig.provider() must not be used. The rig's destructor releases
    // once more, so a release with no provider left has to be accepted.
    SystemInfoProvider::releaseInstance();
    EXPECT_EQ(SystemInfoProvider::getInstance(), nullptr);
}

TEST(SystemInfoProvider, TakesTheFirstCpusAccessorsAndCountsTheTree)
{
    // Two packages of two nodes each make the 4 nodes expected below, and 8 CPUs make two cores
    // per node.
    ProviderRig rig(presets::multiNode(2, 2));
    SystemInfoProvider& p = rig.provider();
    const CPU& first = *rig.topology().cpus.front();
    EXPECT_EQ(p.firstCpu, &first);
    EXPECT_EQ(p.cpuid, rig.hub().getCPUID(first));
    EXPECT_EQ(p.msr, rig.hub().getMSR(first));
    EXPECT_EQ(p.io, rig.hub().getIO(first));
    EXPECT_EQ(p.pci, rig.hub().getPCI());
    EXPECT_EQ(p.topology, &rig.topology());
    EXPECT_EQ(p.packageCount(), 2);
    EXPECT_EQ(p.nodeCount(), 4);
    EXPECT_EQ(p.cpuCount(), 8);
    EXPECT_TRUE(p.isCPUIDSupported());
    EXPECT_TRUE(p.isQVR());
    EXPECT_EQ(p.getFamilyId(), CPUFeatures::Family10h);
    // The flag changes as a side effect of asking for a memory clock text, and none has been asked
    // for yet.
    EXPECT_FALSE(p.ddr3Detected);
}

// Processor 0 lies outside the affinity mask, so the first CPU is processor 1: positions in the
// topology's list and operating-system numbers differ by one. Each processor reports its own
// L1 data cache size and EFER, so a query that reads the wrong processor shows.
TEST(SystemInfoProvider, QueriesNameProcessorsByPositionInTheCpuList)
{
    // Mask 0xE is binary 1110, which leaves processors 1, 2 and 3 in the list at positions 0, 1
    // and 2.
    sim::Machine machine = presets::family10h(4).affinity(0xE).build();
    for (int number = 0; number < 4; ++number) {
        sim::Processor& p = processor(machine, number);
        // The size in KB sits in the top byte of ECX, the third register: processor 1 gets 16 × 2
        // = 32, processor 3 gets 64.
        p.cpuid[kL1Cache] = {0, 0, static_cast<std::uint32_t>(16 * (number + 1)) << 24, 0};
        // Processor 1 has bit 12 set and the others bit 11, never both, so each bit tells
        // processor 1 from the rest.
        p.msrs[kEfer] = number == 1 ? std::uint64_t{1} << 12 : std::uint64_t{1} << 11;
    }
    ProviderRig rig(std::move(machine));
    ASSERT_EQ(rig.topology().cpus.size(), 3u);
    ASSERT_EQ(rig.topology().cpus.front()->number, 1);
    const FeatureQueries& q = *rig.provider().featureQueries;

    EXPECT_EQ(q.l1DataCacheKB(0), 32u);  // processor 1
    EXPECT_EQ(q.l1DataCacheKB(1), 48u);  // processor 2
    EXPECT_EQ(q.l1DataCacheKB(2), 64u);  // processor 3
    EXPECT_TRUE(q.eferBit12(0));
    EXPECT_FALSE(q.eferBit11(0));
    EXPECT_FALSE(q.eferBit12(2));
    EXPECT_TRUE(q.eferBit11(2));
    EXPECT_TRUE(rig.provider().msrBit(kEfer, 12, 0));
    EXPECT_FALSE(rig.provider().msrBit(kEfer, 12, 1));

    // Outside the list nothing is read.
    for (int outside : {-1, 3, 64}) {
        // Position 3 is one past the end but is also the number of a real processor with 64 KB and
        // EFER bit 11 set. A query that took operating-system numbers would therefore answer here
        // instead of giving 0 and false.
        EXPECT_EQ(q.l1DataCacheKB(outside), 0u);
        EXPECT_FALSE(q.eferBit11(outside));
        EXPECT_FALSE(rig.provider().msrBit(kEfer, 11, outside));
    }
    EXPECT_EQ(rig.provider().cpuIndex(*rig.topology().cpus.back()), 2);
    // A CPU object that is not in the topology's list has no position, which is reported as -1.
    CPU stranger;
    EXPECT_EQ(rig.provider().cpuIndex(stranger), -1);
}

TEST(SystemInfoProvider, MsrBitTestsTheLowHalfOnly)
{
    sim::Machine machine = presets::family10h(2).build();
    // The high half is all ones, so testing the full 64-bit value would make bits 32, 33 and 63
    // true. In the low half only bits 31 and 0 are set; a shift count taken modulo 32 would turn
    // 32 and 64 into bit 0, and 63 and -1 into bit 31, and also answer true.
    processor(machine, 0).msrs[kHwcr] = 0xFFFFFFFF00000000ull | 0x80000001u;
    ProviderRig rig(std::move(machine));
    const SystemInfoProvider& p = rig.provider();

    EXPECT_TRUE(p.msrBit(kHwcr, 0, 0));
    EXPECT_TRUE(p.msrBit(kHwcr, 31, 0));
    EXPECT_FALSE(p.msrBit(kHwcr, 30, 0));
    for (int outside : {32, 33, 63, 64, -1, 1000}) EXPECT_FALSE(p.msrBit(kHwcr, outside, 0)) << outside;
    // An MSR the processor does not have fails to read.
    EXPECT_FALSE(p.msrBit(kHwcr, 0, 1));
    EXPECT_FALSE(p.msrBit(0xC0019999, 0, 0));
}

TEST(FeatureQueries, FamilyModelSteppingAddsTheExtendedFieldsToBaseFamily0FhOnly)
{
    struct Case {
        std::uint32_t eax;
        const char* text;
        // The raw field of bits 27:20, expected even where it is not added to the family, as with
        // F0h in the last case.
        unsigned extendedFamily;
    };
    // 00100F42h has extended family 1, base family Fh, model 4 and stepping 2: Fh + 1 = 10h, hence
    // "10.4.2". In 00040F12h the extended model 4 goes in front of model 1, giving 41h.
    const Case cases[] = {
        {0x00100F42, "0x 10.4.2", 1},  //
        {0x00040F12, "0x F.41.2", 0},  // extended model 4
        {0x00200F31, "0x 11.3.1", 2},
        {0x0F0306A3, "0x 6.A.3", 0xF0},  // another base family keeps base family and model
    };
    for (const Case& c : cases) {
        auto builder = presets::family10h(1);
        // Only the extended signature changes. Leaf 1, from which the provider takes its own
        // family, keeps the preset's value, so the texts below must come from leaf 8000_0001h.
        builder.defaults().cpuid(kExtendedSignature, {c.eax, 0, 0, 0});
        ProviderRig rig(builder);
        EXPECT_EQ(rig.provider().featureQueries->familyModelStepping(0), QString::fromLatin1(c.text));
        EXPECT_EQ(rig.provider().featureQueries->extendedFamily(0), c.extendedFamily);
    }
}

TEST(FeatureQueries, Family11hReportsSSE4AInverted)
{
    struct Case {
        std::uint32_t eax;
        std::uint32_t ecx;
        bool sse4a;
    };
    // The same bit has opposite meanings: ECX 40h means absent on family 11h and present on family
    // 10h. Both values are tried on both families, so neither ignoring the family nor inverting
    // everywhere passes.
    const Case cases[] = {
        {0x00200F31, 0x00000000, true},  // family 11h, bit 6 clear
        {0x00200F31, 0x00000040, false},
        {0x00100F42, 0x00000040, true},  // family 10h
        {0x00100F42, 0x00000000, false},
    };
    for (const Case& c : cases) {
        auto builder = presets::family10h(1);
        builder.defaults().cpuid(kExtendedSignature, {c.eax, 0, c.ecx, 0});
        ProviderRig rig(builder);
        EXPECT_EQ(rig.provider().featureQueries->hasSSE4A(0), c.sse4a) << std::hex << c.eax << " " << c.ecx;
    }
}

TEST(SystemInfoProvider, ProcessorNameKeepsBlanksAndShowsControlCharactersAsDots)
{
    auto builder = presets::family10h(1);
    // The escape \x01 ends before the N because N is not a hexadecimal digit. The three control
    // characters become one dot each, and the two leading blanks are not trimmed.
    builder.defaults().brand("  QVR\x01Name\x7F\t");
    ProviderRig rig(builder);
    EXPECT_EQ(rig.provider().processorNameText(), QStringLiteral("  QVR.Name.."));
}

TEST(SystemInfoProvider, RoundSpeedTextReadsTheNumberBeforeMHz)
{
    {
        // The enclosing scope destroys this rig before the next is built. While a provider exists,
        // getInstance returns it whatever hub it is given, so the family 0Fh checks would
        // otherwise run on this machine.
        ProviderRig rig(presets::family10h(1));
        const SystemInfoProvider& p = rig.provider();
        EXPECT_EQ(p.roundSpeedText(QStringLiteral("2294 MHz")), QStringLiteral("2300 MHz"));
        EXPECT_EQ(p.roundSpeedText(QStringLiteral("2016 MHz")), QStringLiteral("2025 MHz"));
        EXPECT_EQ(p.roundSpeedText(QStringLiteral("0 MHz")), QStringLiteral("0 MHz"));
        // Text without a number before "MHz", empty text and a negative number all come out as 0
        // MHz, not as an error or an empty string.
        EXPECT_EQ(p.roundSpeedText(QStringLiteral("Unfused")), QStringLiteral("0 MHz"));
        EXPECT_EQ(p.roundSpeedText(QString()), QStringLiteral("0 MHz"));
        EXPECT_EQ(p.roundSpeedText(QStringLiteral("-5 MHz")), QStringLiteral("0 MHz"));
    }
    // Family 0Fh rounds to whole hundreds with the half going up, so 2150 and 2149 fall on either
    // side of the boundary.
    ProviderRig rig(presets::family0Fh(presets::Revision::F));
    EXPECT_EQ(rig.provider().roundSpeedText(QStringLiteral("2150 MHz")), QStringLiteral("2200 MHz"));
    EXPECT_EQ(rig.provider().roundSpeedText(QStringLiteral("2149 MHz")), QStringLiteral("2100 MHz"));
}

TEST(SystemInfoProvider, ItemApplicabilityFollowsTheProcessor)
{
    ProviderRig revisionE(presets::family0Fh(presets::Revision::E));
    EXPECT_FALSE(revisionE.provider().isItemApplicable(ItemRdtscp));
    EXPECT_TRUE(revisionE.provider().isItemApplicable(ItemDimmEcc));
    EXPECT_FALSE(revisionE.provider().isItemApplicable(ItemSSE4A));
}

TEST(SystemInfoProvider, MemoryTextsReadTheNodesNorthbridge)
{
    // Bus 0, device 18h plus the node number, function 2: each node's memory registers sit on its
    // own northbridge device.
    constexpr sim::PciAddress kDram0{0, 0x18, 2};
    constexpr sim::PciAddress kDram1{0, 0x19, 2};
    sim::Machine machine = presets::multiNode(1, 2).build();
    putConfig(machine, kDram0, 0x90, 0x00000800);  // no ECC
    putConfig(machine, kDram0, 0x94, 0x00000005);  // DDR2, MemClk 5
    putConfig(machine, kDram1, 0x90, 0x00080800);  // ECC (bit 19)
    putConfig(machine, kDram1, 0x94, 0x00000104);  // DDR3 (bit 8), MemClk 4
    ProviderRig rig(std::move(machine));
    SystemInfoProvider& p = rig.provider();

    EXPECT_EQ(p.dimmEccText(0), QStringLiteral("no"));
    EXPECT_EQ(p.dimmEccText(1), QStringLiteral("yes"));
    EXPECT_EQ(p.memoryClockText(0), QStringLiteral("reserved"));
    // Node 0 has to be asked first: the DDR3 node sets the flag, and this check would fail after
    // it.
    EXPECT_FALSE(p.ddr3Detected);
    EXPECT_EQ(p.memoryClockText(1), QStringLiteral("533 MHz"));
    EXPECT_TRUE(p.ddr3Detected);
    // The flag stays once set.
    EXPECT_EQ(p.memoryClockText(0), QStringLiteral("reserved"));
    EXPECT_TRUE(p.ddr3Detected);
}

TEST(SystemInfoProvider, MemoryClockOfFamilies0FhAnd11h)
{
    {
        sim::Machine machine = presets::family11h(2).build();
        // 0Ah is binary 1010: bit 3 marks the clock as valid and the low three bits hold 2. The
        // 0Dh used below is 1101, valid with code 5.
        putConfig(machine, {0, 0x18, 2}, 0x94, 0x0000000A);  // MemClk 2 (valid)
        ProviderRig rig(std::move(machine));
        EXPECT_EQ(rig.provider().memoryClockText(0), QStringLiteral("320 MHz"));  // F3xD4 zero: row 16
    }
    {
        sim::Machine machine = presets::family11h(2).build();
        putConfig(machine, {0, 0x18, 2}, 0x94, 0x0000000D);  // MemClk 5
        ProviderRig rig(std::move(machine));
        EXPECT_EQ(rig.provider().memoryClockText(0), QStringLiteral("reserved"));
    }
    sim::Machine machine = presets::family0Fh(presets::Revision::F).build();
    // The low three bits hold 2, which reads as 333 MHz. Bit 8 would select DDR3 on family 10h, so
    // the flag must stay false here.
    putConfig(machine, {0, 0x18, 2}, 0x94, 0x00000102);  // bit 8 means nothing on family 0Fh
    ProviderRig rig(std::move(machine));
    EXPECT_EQ(rig.provider().memoryClockText(0), QStringLiteral("333 MHz"));
    EXPECT_FALSE(rig.provider().ddr3Detected);
    EXPECT_EQ(rig.provider().dimmEccText(0), QStringLiteral("no"));
}

TEST(SystemInfoProvider, ExtendedConfigurationHelperOnThePortRouteWhereTheFamilyHasOne)
{
    {
        ProviderRig rig(presets::family10h(2));
        ASSERT_NE(rig.provider().pciExt, nullptr);
        EXPECT_EQ(rig.provider().pciExt->getAccessType(), PCIExtHelper::kPort);
    }
    // Family 0Fh has no port route, and a machine without firmware tables gives the
    // memory-mapped route no base: no helper.
    ProviderRig rig(presets::family0Fh(presets::Revision::E));
    EXPECT_EQ(rig.provider().pciExt, nullptr);
}

// Test factories for family 12h, for which the system registers none: they record what the
// provider asked for and count the products alive.
int productsAlive = 0;
// A copy of the parameters from the latest table request, kept so the test can inspect them after
// the provider has been built.
PStateTableListFactoryParam askedTables;

// Only the count matters, so the getters return fixed values. clone() makes a new object through
// the default constructor, because the implicit copy constructor would not add to the count while
// the destructor would still subtract.
struct CountedState : PState {
    CountedState() { ++productsAlive; }
    ~CountedState() override { --productsAlive; }
    std::unique_ptr<PState> clone() const override { return std::make_unique<CountedState>(); }
    bool isEnabled() const override { return true; }
    int getNumber() const override { return 0; }
    unsigned getFrequency() const override { return 0; }
    double getVoltage() const override { return 0; }
    std::uint8_t getFid() const override { return 0; }
    std::uint8_t getVid() const override { return 0; }
    const CPUs& getCPUs() const override { return cpus; }
    unsigned getNorthbridgeFrequency() const override { return 0; }
    double getNorthbridgeVoltage() const override { return 0; }
    const PSSEntry* getPSS() const override { return nullptr; }
    const XPSSEntry* getXPSS() const override { return nullptr; }
    bool operator==(const PState& other) const override { return sameClass(other); }
    bool operator<(const PState&) const override { return false; }
    CPUs cpus;
};
struct CountedTable : PStateTable {
    explicit CountedTable(SystemAccessor& hub) : PStateTable(hub, kMSR) { ++productsAlive; }
    ~CountedTable() override { --productsAlive; }
    unsigned getMaxFrequency() const override { return 0; }
    double getMaxVoltage() const override { return 0; }
    double getMinVoltage() const override { return 0; }
};
struct CountedTransitioner : PStateTransitioner {
    CountedTransitioner() { ++productsAlive; }
    ~CountedTransitioner() override { --productsAlive; }
    // Reports that no current state could be read and leaves the argument untouched.
    bool readCurrent(PState&) const override { return false; }
};

// The object defined along with the type passes its family to the base constructor during static
// initialization, so the factory is in place before a test builds a provider. The two factories
// below work the same way.
struct ListFactory : PStateListFactory {
    ListFactory() : PStateListFactory(CPUFeatures::Family12h) {}
    std::unique_ptr<PState::PStateList> create(SystemAccessor*) override
    {
        auto list = std::make_unique<PState::PStateList>();
        list->push_back(std::make_unique<CountedState>());
        return list;
    }
} listFactory;

struct TableListFactory : PStateTableListFactory {
    TableListFactory() : PStateTableListFactory(CPUFeatures::Family12h) {}
    std::unique_ptr<PStateTable::PStateTableList> create(PStateTableListFactoryParam* param) override
    {
        // Copies the structure, not the pointer, since the parameter belongs to the caller.
        askedTables = *param;
        auto list = std::make_unique<PStateTable::PStateTableList>();
        list->push_back(std::make_unique<CountedTable>(*param->accessor));
        return list;
    }
} tableListFactory;

struct TransitionerFactory : PStateTransitionerFactory {
    TransitionerFactory() : PStateTransitionerFactory(CPUFeatures::Family12h) {}
    std::unique_ptr<PStateTransitioner> create(SystemAccessor*) override
    {
        return std::make_unique<CountedTransitioner>();
    }
} transitionerFactory;

TEST(SystemInfoProvider, OwnsTheProductsOfTheFamilyFactoriesAndFreesThemOnRelease)
{
    auto builder = presets::family10h(2);
    // Leaf 1 decides the provider's family, so this turns the family 10h preset into a 12h machine
    // and selects the test factories.
    builder.defaults().cpuid(0x00000001, {kFamily12hSignature, 0, 0, 0});
    ProviderRig rig(builder);
    SystemInfoProvider& p = rig.provider();
    ASSERT_NE(p.pstates, nullptr);
    ASSERT_NE(p.pstateTables, nullptr);
    ASSERT_NE(p.transitioner, nullptr);
    // One state, one table and one transitioner. A leftover clone or a second call to a factory
    // would raise the count.
    EXPECT_EQ(productsAlive, 3);
    EXPECT_EQ(askedTables.accessor, &rig.hub());
    EXPECT_EQ(askedTables.source, 0);
    EXPECT_FALSE(askedTables.sourceOnly);
    EXPECT_TRUE(askedTables.includeDisabled);

    // Released by hand, while the rig is still alive, so the count can be checked. `p` dangles
    // from here on.
    SystemInfoProvider::releaseInstance();
    EXPECT_EQ(productsAlive, 0);
}

TEST(SystemInfoProvider, WithoutFactoriesForTheFamilyThereAreNoPStateObjects)
{
    auto builder = presets::family10h(2);
    // Fh + 5 = 14h. The provider is still built and knows its family; just the three P-state
    // pointers stay null, so users of them must check first.
    builder.defaults().cpuid(0x00000001, {0x00500F10, 0, 0, 0});  // family 14h
    ProviderRig rig(builder);
    EXPECT_EQ(rig.provider().pstates, nullptr);
    EXPECT_EQ(rig.provider().pstateTables, nullptr);
    EXPECT_EQ(rig.provider().transitioner, nullptr);
    EXPECT_EQ(rig.provider().getFamilyId(), CPUFeatures::Family14h);
}

}  // namespace
