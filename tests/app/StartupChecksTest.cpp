#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "app/StartupChecks.h"
#include "cpu/CPUTopology.h"
#include "hw/hub/system_accessor.h"
#include "info/SystemInfoProvider.h"
#include "support/OnMachine.h"

namespace {

// A machine of QVR processors of one family on processors 2 and 5 (the process may use
// both); processor 5 reports another family so that reading the wrong one shows. Processor 2
// has the lower APIC ID, so it is the first processor of the topology.
sim::Machine machineOfFamily(unsigned baseFamily, unsigned extFamily,
                             const char (&vendor)[13] = "AuthenticQVR")
{
    sim::Machine machine;
    for (int number : {2, 5}) {
        sim::Processor& p = machine.processors.emplace_back();
        p.number = number;
        p.apicId = static_cast<std::uint32_t>(number);
        std::uint32_t text[3];
        std::memcpy(text, vendor, 12);
        p.cpuid[0] = {1, text[0], text[2], text[1]};
        p.cpuid[1] = {number == 2 ? (extFamily << 20) | (baseFamily << 8) : 0x00000F00u, p.apicId << 24, 0,
                      0};
        machine.affinityMask |= std::uint64_t{1} << number;
    }
    machine.reportedCount = 2;
    return machine;
}

class StartupChecks : public ::testing::Test {
protected:
    // The checks as start-up asks them: of the information provider over a hub of the machine.
    const char* checkOn(sim::Machine machine)
    {
        on_.emplace(std::move(machine));
        CPUTopologyQVR topology;
        SystemAccessor hub(&topology);
        hub.createCPUIDAccessors();
        const char* failure = failedStartupCheck(*SystemInfoProvider::getInstance(&hub));
        SystemInfoProvider::releaseInstance();
        return failure;
    }
    std::optional<support::OnMachine> on_;
};

TEST_F(StartupChecks, FamilyFifteenAndEveryClassifiedLaterFamilyPass)
{
    struct Case {
        unsigned baseFamily, extFamily;
        bool passes;
    };
    const Case cases[] = {
        {0xF, 0, true},  {0xF, 1, true}, {0xF, 2, true},  {0xF, 3, true},  {0xF, 5, true}, {0xF, 6, true},
        {0xF, 7, true},  {6, 0, false},  {0xE, 0, false}, {0xF, 4, false},  // 6, 14, 19 (unclassified)
        {0xF, 8, false},                                                    // 23, unclassified
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "family " << c.baseFamily + c.extFamily);
        const char* failure = checkOn(machineOfFamily(c.baseFamily, c.extFamily));
        if (c.passes)
            EXPECT_EQ(failure, nullptr);
        else
            EXPECT_STREQ(failure, "Telquin does not support this QVR Processor family.");
    }
}

TEST_F(StartupChecks, VendorIsCheckedBeforeTheFamily)
{
    EXPECT_STREQ(checkOn(machineOfFamily(6, 0, "GenuineIntel")), "Non QVR processor detected.");
    EXPECT_STREQ(checkOn(machineOfFamily(0xF, 1, "AuthenticQvr")), "Non QVR processor detected.");
}

// Stands in for a processor whose CPUID accessor says no: nothing else may be asked then.
struct NoCPUID {
    bool isCPUIDSupported() { return false; }
    bool isQVR()
    {
        ADD_FAILURE() << "vendor asked after a failed CPUID check";
        return true;
    }
    CPUFeatures::Family getFamilyId()
    {
        ADD_FAILURE() << "family asked after a failed CPUID check";
        return CPUFeatures::Family10h;
    }
};

TEST_F(StartupChecks, WithoutCPUIDNothingElseIsAsked)
{
    NoCPUID answers;
    EXPECT_STREQ(failedStartupCheck(answers), "CPUID Instruction not supported.");
}

}  // namespace
