/*
 * The constructor does a read-modify-write of NB_CFG and keeps the accessor only when the bit was
 * clear and the write succeeded, so a non-null msr_ is what tells the destructor to undo the
 * change.
 */
#include "pstate/ExtendedConfigAccess.h"

#include <cstdint>

#include "base/Bits.h"
#include "base/Halves.h"
#include "hw/accessors.h"
#include "hw/regs/msr.h"

namespace {

using regs::NbCfg;

std::uint64_t withoutExtendedConfig(std::uint64_t value)
{
    return value & ~(std::uint64_t{1} << NbCfg::kEnableExtendedConfig);
}

bool write(MSR& msr, std::uint64_t value)
{
    return msr.write(NbCfg::kNumber, base::highHalf(value), base::lowHalf(value));
}

bool read(MSR& msr, std::uint64_t& value)
{
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    if (!msr.read(NbCfg::kNumber, high, low)) return false;
    value = base::joinHalves(high, low);
    return true;
}

}  // namespace

ExtendedConfigAccess::ExtendedConfigAccess(MSR* msr)
{
    std::uint64_t value = 0;
    if (!msr || !read(*msr, value) || base::bit(value, NbCfg::kEnableExtendedConfig)) return;
    if (write(*msr, base::withBit(value, NbCfg::kEnableExtendedConfig))) msr_ = msr;
}

ExtendedConfigAccess::~ExtendedConfigAccess()
{
    // Reads the register afresh instead of restoring a saved value, so changes made to other bits
    // meanwhile survive.
    std::uint64_t value = 0;
    if (msr_ && read(*msr_, value)) write(*msr_, withoutExtendedConfig(value));
}
