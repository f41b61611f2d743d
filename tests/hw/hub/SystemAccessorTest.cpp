/*
 * Checks that the hub makes one accessor of each kind per CPU, finds it again by APIC ID, and
 * hands P-state requests to the factory registered for the CPU's family. Each test installs a
 * simulated machine, reads the topology from it and builds a hub over that topology, so both must
 * outlive the hub. Accessors exist only after their fill has run; until then the lookups answer
 * null. Factories reach the hub through global objects that register on construction, and these
 * store their arguments in globals for the tests to compare.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "cpu/CPUTopology.h"
#include "hw/hub/system_accessor.h"
#include "support/OnMachine.h"
#include "support/Presets.h"
#include "support/TopologyMachine.h"

namespace {

// Covers the six per-CPU kinds. PCI and the FID/VID changer are not among them, so those lookups
// still answer null afterwards.
void fillAll(SystemAccessor& hub)
{
    hub.createAPICAccessors();
    hub.createCPUIDAccessors();
    hub.createIOAccessors();
    hub.createMemoryAccessors();
    hub.createMMIOAccessors();
    hub.createMSRAccessors();
}

TEST(SystemAccessor, OneAccessorOfEachKindPerCpu)
{
    support::OnMachine m(presets::family11h(1));
    CPUTopologyQVR topology;
    ASSERT_EQ(topology.cpus.size(), 1u);
    const CPU& cpu = *topology.cpus.front();
    {
        // The inner scope destroys the hub before the final check, which expects all driver
        // handles to have been closed with it.
        SystemAccessor hub(&topology);
        fillAll(hub);
        EXPECT_EQ(hub.getTopology(), &topology);
        EXPECT_EQ(hub.getPCI(), nullptr);
        EXPECT_NE(hub.getAPIC(cpu), nullptr);
        EXPECT_NE(hub.getCPUID(cpu), nullptr);
        EXPECT_NE(hub.getIO(cpu), nullptr);
        EXPECT_NE(hub.getMemory(cpu), nullptr);
        EXPECT_NE(hub.getMMIO(cpu), nullptr);
        EXPECT_NE(hub.getMSR(cpu), nullptr);
        EXPECT_EQ(hub.getFidVidChanger(cpu), nullptr);
        // Every kind but CPUID holds a driver channel of its own.
        EXPECT_EQ(m.sim().openHandleCount(), 5u);

        // Equal to the real CPU in all but the APIC ID. With a single CPU in the topology, nothing
        // can be stored under the next ID, so every lookup has to answer null instead of falling
        // back to another CPU.
        CPU stranger = cpu;
        stranger.apicId = cpu.apicId + 1;
        EXPECT_EQ(hub.getAPIC(stranger), nullptr);
        EXPECT_EQ(hub.getCPUID(stranger), nullptr);
        EXPECT_EQ(hub.getIO(stranger), nullptr);
        EXPECT_EQ(hub.getMemory(stranger), nullptr);
        EXPECT_EQ(hub.getMMIO(stranger), nullptr);
        EXPECT_EQ(hub.getMSR(stranger), nullptr);
        EXPECT_EQ(hub.getFidVidChanger(stranger), nullptr);
    }
    EXPECT_EQ(m.sim().openHandleCount(), 0u);
}

TEST(SystemAccessor, LooksUpByApicIdAndServesThatCpu)
{
    constexpr std::uint32_t kPStateStatus = 0xC0010071;
    sim::Machine machine = presets::family11h(2).build();
    // Different values in the same MSR reveal which processor a read was really carried out on.
    machine.processors[0].msrs[kPStateStatus] = 0x1111;
    machine.processors[1].msrs[kPStateStatus] = 0x2222;
    support::OnMachine m(machine);
    CPUTopologyQVR topology;
    SystemAccessor hub(&topology);
    fillAll(hub);

    const CPU& second = *topology.cpus.back();
    // Has no node and the wrong number and core, yet must get the very same accessors, so a lookup
    // may depend on nothing but the APIC ID.
    CPU lookalike;  // differs in everything but the APIC ID
    lookalike.number = 7;
    lookalike.apicId = second.apicId;
    lookalike.core = 5;
    lookalike.node = nullptr;
    EXPECT_EQ(hub.getMSR(lookalike), hub.getMSR(second));
    EXPECT_EQ(hub.getCPUID(lookalike), hub.getCPUID(second));
    EXPECT_NE(hub.getMSR(second), hub.getMSR(*topology.cpus.front()));

    // Each accessor is bound to the CPU it is stored under.
    for (const CPU* cpu : topology.cpus) {
        std::uint32_t high = 0;
        std::uint32_t low = 0;
        ASSERT_TRUE(hub.getMSR(*cpu)->read(kPStateStatus, high, low));
        EXPECT_EQ(low, cpu->apicId == 0 ? 0x1111u : 0x2222u);
        CPUIDResult result;
        ASSERT_TRUE(hub.getCPUID(*cpu)->execute(0x00000001, result));
        // Leaf 1 returns the APIC ID of the executing processor in EBX bits 31:24, so a match
        // proves that the instruction ran on the intended CPU.
        EXPECT_EQ(result.ebx >> 24, static_cast<std::uint32_t>(cpu->apicId));
    }
}

// A fill that throws halfway is not rolled back: what it had already made stays usable and is
// released with the hub.
TEST(SystemAccessor, DriverFailingDuringTheIoFillKeepsWhatWasMade)
{
    support::OnMachine m(presets::family11h(4));
    CPUTopologyQVR topology;
    ASSERT_EQ(topology.cpus.size(), 4u);
    {
        SystemAccessor hub(&topology);
        // Four CPUs need four opens for the APIC kind and none for CPUID, which leaves two for
        // I/O. The third I/O accessor is the one that fails.
        m.sim().limitOpens(4 + 2);  // the APIC accessors and two I/O accessors
        hub.createAPICAccessors();
        hub.createCPUIDAccessors();
        try {
            hub.createIOAccessors();
            ADD_FAILURE() << "the I/O fill went through";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "QVR Tools Driver failed to load.");
        }
        int made = 0;
        for (const CPU* cpu : topology.cpus) {
            EXPECT_NE(hub.getAPIC(*cpu), nullptr);
            EXPECT_NE(hub.getCPUID(*cpu), nullptr);
            made += hub.getIO(*cpu) != nullptr;
        }
        EXPECT_EQ(made, 2);
        // Together with the count of 2 this shows that the fill begins at the front of the
        // topology's list.
        EXPECT_NE(hub.getIO(*topology.cpus.front()), nullptr);
        // Four APIC and two I/O handles: the failed attempt leaves no handle open.
        EXPECT_EQ(m.sim().openHandleCount(), 6u);
    }
    EXPECT_EQ(m.sim().openHandleCount(), 0u);
}

// Test factories for family 12h, for which the system registers none.
SystemAccessor* listParam = nullptr;
// A copy and not a pointer, because the argument is a temporary of the calling expression and is
// gone by the time the test compares it.
PStateTableListFactoryParam tableParam;
SystemAccessor* transitionerParam = nullptr;

// Nothing passes the global below to the hub. Constructing the base class with the family is what
// makes it findable, so the object has to exist before the test asks.
class TestListFactory : public PStateListFactory {
public:
    TestListFactory() : PStateListFactory(CPUFeatures::Family12h) {}
    std::unique_ptr<PState::PStateList> create(SystemAccessor* hub) override
    {
        listParam = hub;
        return std::make_unique<PState::PStateList>();
    }
} listFactory;

class TestTableListFactory : public PStateTableListFactory {
public:
    TestTableListFactory() : PStateTableListFactory(CPUFeatures::Family12h) {}
    std::unique_ptr<PStateTable::PStateTableList> create(PStateTableListFactoryParam* param) override
    {
        tableParam = *param;
        return std::make_unique<PStateTable::PStateTableList>();
    }
} tableListFactory;

// The least that can be instantiated. The test checks only that one is returned and never reads a
// state through it.
class TestTransitioner : public PStateTransitioner {
public:
    bool readCurrent(PState&) const override { return false; }
};
class TestTransitionerFactory : public PStateTransitionerFactory {
public:
    TestTransitionerFactory() : PStateTransitionerFactory(CPUFeatures::Family12h) {}
    std::unique_ptr<PStateTransitioner> create(SystemAccessor* hub) override
    {
        transitionerParam = hub;
        return std::make_unique<TestTransitioner>();
    }
} transitionerFactory;

// All requests must reach the family 12h factories, with the hub or the parameters passed on
// unchanged.
TEST(SystemAccessor, FactoryEntryPointsFollowTheFirstCpusFamily)
{
    TopologyMachine machine{.signature = kFamily12h, .addressSizesEcx = 0x1001, .processors = identity(2)};
    support::OnMachine m(machine.build());
    CPUTopologyQVR topology;
    SystemAccessor hub(&topology);
    fillAll(hub);

    EXPECT_NE(hub.createPStateList(), nullptr);
    EXPECT_EQ(listParam, &hub);
    // The values 3, true and false differ from one another, so swapped or dropped fields would be
    // noticed.
    EXPECT_NE(hub.createPStateTableList({&hub, 3, true, false}), nullptr);
    EXPECT_EQ(tableParam.accessor, &hub);
    EXPECT_EQ(tableParam.source, 3);
    EXPECT_TRUE(tableParam.sourceOnly);
    EXPECT_FALSE(tableParam.includeDisabled);
    EXPECT_NE(hub.createPStateTransitioner(), nullptr);
    EXPECT_EQ(transitionerParam, &hub);
}

// Null is the answer in both situations, with no exception: when the family cannot be determined
// yet, and when it is known but has no factory.
TEST(SystemAccessor, FactoryEntryPointsAnswerNoneWithoutAFactory)
{
    TopologyMachine machine{.signature = kFamily06h, .processors = identity(2)};
    support::OnMachine m(machine.build());
    CPUTopologyQVR topology;
    SystemAccessor hub(&topology);
    // Before the CPUID fill there is no accessor to ask the family with.
    EXPECT_EQ(hub.createPStateList(), nullptr);
    // From here on the family can be read, so the null results below come from the missing factory
    // and no longer from the missing accessor.
    fillAll(hub);
    EXPECT_EQ(hub.createPStateList(), nullptr);
    EXPECT_EQ(hub.createPStateTableList({&hub, 0, false, true}), nullptr);
    EXPECT_EQ(hub.createPStateTransitioner(), nullptr);
}

}  // namespace
