/*
 * Holds the state common to both families and fills it in two steps. A constructor first fixes the
 * P-state number without touching the hardware; the current-state one leaves it at kNoNumber. The
 * family constructor then calls loadPStateMsr or loadNorthbridgePState, which decode the core
 * codes and return the raw value for the family's remaining fields. Equality and ordering work on
 * the decoded codes, not on the number.
 */
#include "pstate/HardwarePState.h"

#include "base/Bits.h"
#include "base/LittleEndian.h"
#include "hw/regs/msr.h"
#include "hw/regs/northbridge.h"
#include "pstate/PStateReads.h"

using pstate_reads::code;
using regs::F4x1E0;
using regs::PStateRegisters;

namespace {

constexpr std::size_t kXpssControlSize = 8;

// A P-state register that cannot be read is not a state: the zeros a failed read leaves would
// decode as a 1600 MHz (family 10h) or 800 MHz (family 11h) state.
constexpr char kUnreadable[] = "PState register cannot be read";

}  // namespace

HardwarePState::HardwarePState(const CPU& cpu) : cpu_(&cpu), cpus_{&cpu} {}

HardwarePState::HardwarePState(const CPU& cpu, std::uint8_t number) : cpu_(&cpu), number_(number), cpus_{&cpu}
{
}

// The number is checked in the initialiser list, so a bad control value throws before the entry is
// copied.
HardwarePState::HardwarePState(const CPU& cpu, const PSSEntry& entry, unsigned pstateCount)
    : cpu_(&cpu), number_(firmwareNumber(entry.control, pstateCount)), cpus_{&cpu}, pss_(entry)
{
}

HardwarePState::HardwarePState(const CPU& cpu, const XPSSEntry& entry, unsigned pstateCount)
    : cpu_(&cpu), number_(firmwareNumber(xpssControl(entry), pstateCount)), cpus_{&cpu}, xpss_(entry)
{
}

// The firmware names the P-state by its number; anything else would address an MSR that is
// not a P-state register (FFFF_FFFFh would wrap to C001_0063h).
std::uint8_t HardwarePState::firmwareNumber(std::uint32_t control, unsigned pstateCount)
{
    // With a pstateCount of 5, control 4 passes and 5 throws; the bound also keeps the narrowing
    // below lossless.
    if (control >= pstateCount) throw PStateError("PState control value is not a PState number");
    return static_cast<std::uint8_t>(control);
}

std::uint32_t HardwarePState::xpssControl(const XPSSEntry& entry)
{
    if (entry.control.size() != kXpssControlSize)
        throw PStateError("XPSS Control size incorrect (must be 64 bits)");
    // The high half is dropped without a check: 0000_0001_0000_0002h names P-state 2.
    return static_cast<std::uint32_t>(base::loadLittle<std::uint64_t>(entry.control.data(), 0));
}

std::uint8_t HardwarePState::numberOf(PStateMsr msr)
{
    // C001_0066h gives 66h - 64h = 2. There is no range check, so the caller must pass a P-state
    // register.
    return static_cast<std::uint8_t>((msr.msr & 0xFF) - (PStateRegisters::kFirst & 0xFF));
}

std::uint8_t HardwarePState::numberOf(NorthbridgePStateRegister reg)
{
    // Offset 1E8h gives (1E8h - 1E0h) / 4 = 2.
    return static_cast<std::uint8_t>((reg.offset - F4x1E0::kOffset) / F4x1E0::kStride);
}

std::uint32_t HardwarePState::pstateMsr() const
{
    return PStateRegisters::kFirst + number_;
}

std::uint64_t HardwarePState::loadPStateMsr(SystemAccessor& hub, PStateMsr msr, bool includeDisabled)
{
    const auto value = pstate_reads::readMsr(hub, *cpu_, msr.msr);
    if (!value) throw PStateError(kUnreadable);
    // The enable bit is stored before it is tested, so with includeDisabled a disabled state is
    // still decoded and isEnabled answers false.
    enabled_ = base::bit(*value, PStateRegisters::kPstateEn);
    if (!enabled_ && !includeDisabled) throw PStateError("Disabled PState");
    cpuFid_ = code(*value, PStateRegisters::kCpuFid);
    cpuDid_ = code(*value, PStateRegisters::kCpuDid);
    cpuVid_ = code(*value, PStateRegisters::kCpuVid);
    iddValue_ = code(*value, PStateRegisters::kIddValue);
    iddDiv_ = code(*value, PStateRegisters::kIddDiv);
    return *value;
}

std::uint32_t HardwarePState::loadNorthbridgePState(std::optional<std::uint32_t> read, bool includeDisabled)
{
    if (!read) throw PStateError(kUnreadable);
    const std::uint32_t value = *read;
    enabled_ = base::bit(value, F4x1E0::kPstateEn);
    if (!enabled_ && !includeDisabled) throw PStateError("PState Disabled");
    cpuFid_ = code(value, F4x1E0::kCpuFid);
    cpuDid_ = code(value, F4x1E0::kCpuDid);
    cpuVid_ = code(value, F4x1E0::kCpuVid);
    iddValue_ = code(value, F4x1E0::kIddValue);
    iddDiv_ = code(value, F4x1E0::kIddDiv);
    return value;
}

bool HardwarePState::operator==(const PState& other) const
{
    // The static_cast below relies on this check of the dynamic type.
    if (!sameClass(other)) return false;
    const auto& that = static_cast<const HardwarePState&>(other);
    return cpu_->apicId == that.cpu_->apicId && cpuFid_ == that.cpuFid_ && cpuVid_ == that.cpuVid_ &&
           cpuDid_ == that.cpuDid_;
}

bool HardwarePState::operator<(const PState& other) const
{
    if (!sameClass(other)) return false;
    const auto& that = static_cast<const HardwarePState&>(other);
    // Compares frequencies, not codes: in family 10h, FID 0 with DID 0 and FID 16 with DID 1 both
    // mean 1600 MHz. Such a pair with equal VIDs is unordered, yet operator== calls it different.
    if (getFrequency() != that.getFrequency()) return getFrequency() < that.getFrequency();
    // VID 40 is 1.05 V and VID 20 is 1.30 V, so VID 40 sorts first.
    return cpuVid_ > that.cpuVid_;
}
