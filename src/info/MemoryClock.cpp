/*
 * Turns a MemClk code into the text of a memory clock. Families 0Fh and 10h index a table of eight
 * texts, family 10h choosing between DDR2 and DDR3; family 11h works out a row from the clock
 * register and looks up a number of MHz.
 */
#include "info/MemoryClock.h"

#include <array>

#include "base/Bits.h"
#include "hw/regs/northbridge.h"
#include "pstate/MemoryClockFam11.h"

namespace {

constexpr char kReserved[] = "reserved";

using TextTable = std::array<const char*, 8>;
constexpr TextTable kFamily0Fh = {"200 MHz", "266 MHz", "333 MHz", "400 MHz",
                                  kReserved, kReserved, kReserved, kReserved};
constexpr TextTable kFamily10hDdr2 = {"200 MHz", "266 MHz", "333 MHz", "400 MHz",
                                      "533 MHz", kReserved, kReserved, kReserved};
constexpr TextTable kFamily10hDdr3 = {kReserved, kReserved, "333 MHz", "400 MHz",
                                      "533 MHz", "667 MHz", "800 MHz", kReserved};

// A code of 8 or more reads as reserved instead of indexing past the table.
QString textOf(const TextTable& table, unsigned memClk)
{
    return QString::fromLatin1(memClk < table.size() ? table[memClk] : kReserved);
}

}  // namespace

namespace memory_clock {

QString family0Fh(unsigned memClk)
{
    return textOf(kFamily0Fh, memClk);
}

QString family10h(unsigned memClk, bool ddr3)
{
    return textOf(ddr3 ? kFamily10hDdr3 : kFamily10hDdr2, memClk);
}

QString family11h(unsigned memClk, std::uint32_t clockControl)
{
    // A zero register leaves the PLL at its default; otherwise it runs at the frequency ID's row.
    using namespace memory_clock_fam11;
    // The whole register is tested, not the field: a frequency ID of 0 beside other set bits still
    // selects its own row.
    const unsigned row =
        clockControl != 0 ? base::bits(clockControl, regs::F3xD4::kNbFid) + kRowOfNbFid : kDefaultRow;
    const unsigned mhz = lookup(row, memClk);
    return mhz != 0 ? QStringLiteral("%1 MHz").arg(mhz) : QString::fromLatin1(kReserved);
}

}  // namespace memory_clock
