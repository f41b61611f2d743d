/*
 * Turns firmware entries, or MHz and volts, into a FID/VID pair and converts the codes back on
 * demand. Each constructor runs identify before it decodes or encodes a VID, because the revision
 * index decides how a VID is laid out and scaled. The brand's voltage offset and the CPUs the
 * state covers are taken in the same step.
 */
#include "pstate/PStateFam0F.h"

#include <algorithm>
#include <array>

#include "base/Bits.h"
#include "base/LittleEndian.h"
#include "cpu/CPUFeatures.h"
#include "hw/hub/system_accessor.h"

using base::bit;
using base::bits;

namespace {

constexpr std::array<std::uint8_t, 4> kLowVoltageBrands = {0x09, 0x0A, 0x1E, 0x23};

constexpr std::size_t kXpssWordSize = 4;

// From volts to a VID the constants are single-precision values widened to double; the 0.1
// rounds values a hair below a whole VID up to it.
constexpr double kHighVidBase = 0.7625f;
constexpr double kHighVidStep = 0.0125f;
constexpr double kLowVidBase = 1.55f;
constexpr double kLowVidStep = 0.025f;
constexpr double kRounding = 0.1f;
// 0.775 V is VID 31, the last code on the 25 mV scale; lower voltages continue in 12.5 mV steps
// from VID 32.
constexpr double kHighVidBelow = 0.775;

// The low-voltage offset, in volts.
constexpr double kLowVoltageOffset = 0.1;

}  // namespace

PStateFam0F::PStateFam0F(SystemAccessor& hub, const CPU& cpu) : cpu_(&cpu)
{
    identify(hub);
}

PStateFam0F::PStateFam0F(SystemAccessor& hub, const CPU& cpu, const PSSEntry& entry) : cpu_(&cpu), pss_(entry)
{
    identify(hub);
    decode(entry.control, entry.status);
}

PStateFam0F::PStateFam0F(SystemAccessor& hub, const CPU& cpu, const XPSSEntry& entry) : cpu_(&cpu)
{
    // Both sizes are checked first because the loads below take 4 bytes from each buffer.
    if (entry.control.size() != kXpssWordSize || entry.status.size() != kXpssWordSize)
        throw PStateError("XPSS Package control word size incorrect (must be 32 bits).");
    xpss_ = entry;
    identify(hub);
    decode(base::loadLittle<std::uint32_t>(entry.control.data(), 0),
           base::loadLittle<std::uint32_t>(entry.status.data(), 0));
}

PStateFam0F::PStateFam0F(SystemAccessor& hub, const CPU& cpu, int mhz, double volts) : cpu_(&cpu)
{
    // FIDs count from 800 MHz; a lower frequency has none (it would wrap to a huge one).
    if (mhz < 800) throw PStateError("PState frequency below 800 MHz");
    identify(hub);
    // The remainder is dropped: 2250 MHz gives 1450 / 100 = FID 14, which getFrequency reports as
    // 2200 MHz.
    fid_ = static_cast<std::uint8_t>((mhz - 800) / 100);
    vid_ = voltageVid(revision_, volts);
}

void PStateFam0F::identify(SystemAccessor& hub)
{
    CPUID* cpuid = hub.getCPUID(*cpu_);
    if (!cpuid) throw PStateError("PState processor cannot be identified");
    const CPUFeatures features(*cpuid, cpu_, hub.getPCI());
    revision_ = features.getRevision();
    lowVoltageOffset_ = isLowVoltageBrand(features.getBrandId8());
    // A CPU without a node gets a state that covers just itself.
    if (cpu_->node)
        cpus_.assign(cpu_->node->cpus.begin(), cpu_->node->cpus.end());
    else
        cpus_ = {cpu_};
}

void PStateFam0F::decode(std::uint32_t control, std::uint32_t status)
{
    // If the low 11 bits of control are 28Ah, the FID is 10 (1800 MHz) and the 5-bit VID is 10
    // (1.30 V).
    fid_ = static_cast<std::uint8_t>(bits(control, 5, 0));
    // From revision F the status value may carry the 6-bit VID.
    const bool vidInStatus = revision_ >= kRevisionF && bit(control, 27) && bits(status, 31, 29) == 0;
    // Without all three conditions, the VID is the 5-bit one in control, whatever the status value
    // holds.
    vid_ = static_cast<std::uint8_t>(vidInStatus ? bits(status, 11, 6) : bits(control, 10, 6));
    transition_.irt = bits(control, 31, 30);
    transition_.mvs = bits(control, 19, 18);
    transition_.rvo = bits(control, 29, 28);
    transition_.vst = bits(control, 17, 11);
    // The field counts in units of 200, so 2 gives 400, the default of the struct.
    transition_.pllLockTime = bits(control, 26, 20) * 200;
    transition_.unused = 0;
}

std::unique_ptr<PState> PStateFam0F::clone() const
{
    return std::make_unique<PStateFam0F>(*this);
}

unsigned PStateFam0F::getFrequency() const
{
    return 800u + 100u * fid_;
}

double PStateFam0F::getVoltage() const
{
    // The offset affects only the reported voltage; vid_ keeps the code itself, and comparisons
    // use that.
    return vidVoltage(revision_, vid_) - (lowVoltageOffset_ ? kLowVoltageOffset : 0.0);
}

bool PStateFam0F::operator==(const PState& other) const
{
    if (!sameClass(other)) return false;
    const auto& that = static_cast<const PStateFam0F&>(other);
    // Compares the CPU the state was built for, not the CPUs it covers, so equal codes on two CPUs
    // of one node are unequal states.
    return cpu_->apicId == that.cpu_->apicId && fid_ == that.fid_ && vid_ == that.vid_;
}

bool PStateFam0F::operator<(const PState& other) const
{
    if (!sameClass(other)) return false;
    const auto& that = static_cast<const PStateFam0F&>(other);
    // Frequency rises with each FID, so comparing the codes is enough.
    if (fid_ != that.fid_) return fid_ < that.fid_;
    return vid_ > that.vid_;
}

double PStateFam0F::vidVoltage(int revision, std::uint8_t vid)
{
    // Revision index -1 (unclassified) counts as before revision F.
    if (revision < kRevisionF || vid <= 31) return 1.55 - 0.025 * vid;
    // From revision F, VID 40 gives 0.7625 - 0.0125 × 8 = 0.6625 V.
    return 0.7625 - 0.0125 * (vid - 32);
}

std::uint8_t PStateFam0F::voltageVid(int revision, double volts)
{
    // 1.30 V gives 0.25 / 0.025 + 0.1 = 10.1, cut to VID 10. From revision F, 0.70 V gives 0.0625
    // / 0.0125 + 0.1 + 32 = 37.1, cut to VID 37.
    const double vid = revision >= kRevisionF && volts < kHighVidBelow
                           ? (kHighVidBase - volts) / kHighVidStep + kRounding + 32
                           : (kLowVidBase - volts) / kLowVidStep + kRounding;
    return static_cast<std::uint8_t>(static_cast<int>(vid));
}

bool PStateFam0F::isLowVoltageBrand(std::uint8_t brandId8)
{
    return std::find(kLowVoltageBrands.begin(), kLowVoltageBrands.end(), brandId8) != kLowVoltageBrands.end();
}
