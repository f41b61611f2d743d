#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "pstate/PStateFam0F.h"
#include "pstate/PStateFam10.h"
#include "pstate/PStateFam11.h"
#include "pstate/PStateRig.h"
#include "support/Presets.h"

namespace {

using namespace pstatetest;

constexpr std::uint32_t kPState0 = 0xC0010064;

// The six comparisons of a against b.
struct Expected {
    bool eq, ne, lt, le, gt, ge;
};
constexpr Expected kEqual{true, false, false, true, false, true};
constexpr Expected kLess{false, true, true, true, false, false};
// Neither equal nor less: what another class, or another CPU with the same codes, compares as.
constexpr Expected kGreater{false, true, false, false, true, true};

void expectCompares(const PState& a, const PState& b, const Expected& expected)
{
    EXPECT_EQ(a == b, expected.eq);
    EXPECT_EQ(a != b, expected.ne);
    EXPECT_EQ(a < b, expected.lt);
    EXPECT_EQ(a <= b, expected.le);
    EXPECT_EQ(a > b, expected.gt);
    EXPECT_EQ(a >= b, expected.ge);
}

// Family 10h P-states: 0 is CpuFid 10h (3200 MHz); 1 is CpuFid 10h, CpuDid 1, CpuVid 20h
// (1600 MHz); 2 is CpuFid 0, CpuVid 30h (1600 MHz, lower voltage); 3 has P-state 0's codes.
sim::MachineBuilder twoCores()
{
    auto builder = presets::family10h(2);
    builder.defaults()
        .msr(kPState0, 0x8000000000000010)
        .msr(kPState0 + 1, 0x8000000000004050)
        .msr(kPState0 + 2, 0x8000000000006000)
        .msr(kPState0 + 3, 0x8000000000000010);
    return builder;
}

TEST(PStateComparison, HardwareStatesByFrequencyThenVoltage)
{
    PStateRig rig(twoCores());
    const auto state = [&](int apicId, std::uint32_t k) {
        return PStateFam10(rig.hub(), rig.cpu(apicId), PStateMsr{kPState0 + k}, false);
    };
    const PStateFam10 fast = state(0, 0), slow = state(0, 1), slowLowVolts = state(0, 2),
                      sameCodes = state(0, 3);
    const PStateFam10 otherCpu = state(1, 0);

    expectCompares(fast, sameCodes, kEqual);  // another number, the same codes
    expectCompares(slow, fast, kLess);
    expectCompares(fast, slow, kGreater);
    // Equal frequency: the larger VID (lower voltage) is less.
    expectCompares(slowLowVolts, slow, kLess);
    expectCompares(slow, slowLowVolts, kGreater);
    // Another CPU is never equal; with equal frequency and VID it is not less either way.
    expectCompares(fast, otherCpu, kGreater);
    expectCompares(otherCpu, fast, kGreater);
}

TEST(PStateComparison, FamilyStatesByFidThenVid)
{
    PStateRig rig(presets::family0Fh(presets::Revision::E, 2));
    const CPU& cpu = rig.cpu(0);
    const PStateFam0F high(rig.hub(), cpu, 2000, 1.35);         // FID 12, VID 8
    const PStateFam0F low(rig.hub(), cpu, 1800, 1.35);          // FID 10, VID 8
    const PStateFam0F lowLowVolts(rig.hub(), cpu, 1800, 1.25);  // FID 10, VID 12
    const PStateFam0F highAgain(rig.hub(), cpu, 2050, 1.35);    // FID 12 (truncated), VID 8

    expectCompares(high, highAgain, kEqual);
    expectCompares(low, high, kLess);
    expectCompares(lowLowVolts, low, kLess);
    expectCompares(low, lowLowVolts, kGreater);
    // Two states of different CPUs are never equal, even with equal codes.
    const PStateFam0F otherCpu(rig.hub(), rig.cpu(1), 2000, 1.35);
    expectCompares(high, otherCpu, kGreater);
    expectCompares(otherCpu, high, kGreater);
}

// A state of another class is never equal and never less, whatever its codes.
TEST(PStateComparison, StatesOfDifferentClasses)
{
    PStateRig rig(twoCores());
    const CPU& cpu = rig.cpu(0);
    std::vector<std::unique_ptr<PState>> states;
    states.push_back(std::make_unique<PStateFam10>(rig.hub(), cpu, PStateMsr{kPState0}, false));
    // The same register, same CPU and codes, as family 11h and as a family 0Fh current state.
    states.push_back(std::make_unique<PStateFam11>(rig.hub(), cpu, PStateMsr{kPState0}, false));
    states.push_back(std::make_unique<PStateFam0F>(rig.hub(), cpu));
    ASSERT_EQ(states[0]->getFid(), states[1]->getFid());
    ASSERT_EQ(states[0]->getVid(), states[1]->getVid());

    for (std::size_t a = 0; a < states.size(); ++a)
        for (std::size_t b = 0; b < states.size(); ++b) {
            SCOPED_TRACE(testing::Message() << a << " against " << b);
            expectCompares(*states[a], *states[b], a == b ? kEqual : kGreater);
        }
}

}  // namespace
