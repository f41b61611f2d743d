#include "pstate/tables/PStateTableFam0F.h"

#include <memory>

#include "cpu/CPUFeatures.h"
#include "hw/hub/system_accessor.h"
#include "hw/regs/msr.h"
#include "pstate/PStateFam0F.h"
#include "pstate/PStateReads.h"

using pstate_reads::code;
using regs::FidVidStatus;

namespace {

// FIDs from 42 on are not fused.
constexpr std::uint8_t kUnfusedFid = 42;
// From revision F the ramp VID is not reported; the lowest VID stands for it.
constexpr std::uint8_t kRevFRampVid = 63;
constexpr double kLowVoltageOffset = 0.1;

constexpr unsigned kLowestFrequency = 800;  // MHz of FID 0
constexpr int kComputedStep = 200;          // MHz
constexpr int kComputedSteps = 6;
// The computed states run at the VID two codes above MaxVID (a lower voltage).
constexpr int kComputedVidAboveMax = 2;

}  // namespace

PStateTableFam0F::PStateTableFam0F(SystemAccessor& hub, const CPU& cpu, int source) : PStateTable(hub, source)
{
    if (CPUID* cpuid = hub.getCPUID(cpu)) {
        const CPUFeatures features(*cpuid, &cpu, hub.getPCI());
        revision_ = features.getRevision();
        lowVoltageOffset_ = PStateFam0F::isLowVoltageBrand(features.getBrandId8());
    }
    // A failed read is not told apart: its zeros are decoded as the limits.
    const std::uint64_t status = pstate_reads::readMsr(hub, cpu, FidVidStatus::kNumber).value_or(0);
    const bool revF = revision_ >= PStateFam0F::kRevisionF;
    maxFid_ = code(status, FidVidStatus::kMaxFid);
    startFid_ = code(status, FidVidStatus::kStartFid);
    startVid_ = code(status, revF ? FidVidStatus::kStartVidRevF : FidVidStatus::kStartVid);
    maxVid_ = code(status, revF ? FidVidStatus::kMaxVidRevF : FidVidStatus::kMaxVid);
    maxRampVid_ = revF ? kRevFRampVid : code(status, FidVidStatus::kMaxRampVid);
}

PStateTableFam0F::PStateTableFam0F(SystemAccessor& hub, const CPU& cpu, const std::vector<PSSEntry>& entries)
    : PStateTableFam0F(hub, cpu, kPSS)
{
    for (const PSSEntry& entry : entries)
        addUnlessRefused([&] { return std::make_unique<PStateFam0F>(hub, cpu, entry); });
}

PStateTableFam0F::PStateTableFam0F(SystemAccessor& hub, const CPU& cpu, const std::vector<XPSSEntry>& entries)
    : PStateTableFam0F(hub, cpu, kXPSS)
{
    for (const XPSSEntry& entry : entries)
        addUnlessRefused([&] { return std::make_unique<PStateFam0F>(hub, cpu, entry); });
}

PStateTableFam0F::PStateTableFam0F(SystemAccessor& hub, const CPU& cpu, LinkFrequency link)
    : PStateTableFam0F(hub, cpu, kComputed)
{
    compute(hub, cpu, link.mhz);
}

void PStateTableFam0F::compute(SystemAccessor& hub, const CPU& cpu, int linkMhz)
{
    // The voltage of the VID code itself: the state takes the brand's low-voltage offset off
    // when it reports its voltage, so taking it off here as well would count it twice.
    const double volts =
        PStateFam0F::vidVoltage(revision_, static_cast<std::uint8_t>(maxVid_ + kComputedVidAboveMax));
    const auto add = [&](int mhz) {
        addUnlessRefused([&] { return std::make_unique<PStateFam0F>(hub, cpu, mhz, volts); });
    };

    const unsigned maximum = getMaxFrequency();
    int mhz = static_cast<int>(maximum != 0 ? maximum : getStartFrequency());
    for (int step = 0; step < kComputedSteps && mhz >= linkMhz + static_cast<int>(kLowestFrequency); ++step) {
        add(mhz);
        mhz -= kComputedStep;
    }
    if (mhz >= linkMhz && linkMhz >= static_cast<int>(kLowestFrequency)) add(linkMhz);
}

unsigned PStateTableFam0F::getMaxFrequency() const
{
    return maxFid_ < kUnfusedFid ? kLowestFrequency + 100u * maxFid_ : 0;
}

unsigned PStateTableFam0F::getStartFrequency() const
{
    return kLowestFrequency + 100u * startFid_;
}

double PStateTableFam0F::getMaxVoltage() const
{
    return limitVoltage(maxVid_);
}

double PStateTableFam0F::getMinVoltage() const
{
    return limitVoltage(maxRampVid_);
}

double PStateTableFam0F::limitVoltage(std::uint8_t vid) const
{
    if (vid >= 32) return 0.7625 - 0.0125 * (vid - 32);
    return 1.55 - 0.025 * vid - (lowVoltageOffset_ ? kLowVoltageOffset : 0.0);
}
