#include "info/MemoryClock.h"

#include <array>

#include "base/Bits.h"
#include "hw/regs/northbridge.h"

namespace {

constexpr char kReserved[] = "reserved";

using TextTable = std::array<const char*, 8>;
constexpr TextTable kFamily0Fh = {"200 MHz", "266 MHz", "333 MHz", "400 MHz",
                                  kReserved, kReserved, kReserved, kReserved};
constexpr TextTable kFamily10hDdr2 = {"200 MHz", "266 MHz", "333 MHz", "400 MHz",
                                      "533 MHz", kReserved, kReserved, kReserved};
constexpr TextTable kFamily10hDdr3 = {kReserved, kReserved, "333 MHz", "400 MHz",
                                      "533 MHz", "667 MHz", "800 MHz", kReserved};

QString textOf(const TextTable& table, unsigned memClk)
{
    return QString::fromLatin1(memClk < table.size() ? table[memClk] : kReserved);
}

// Family 11h memory clock in MHz by PLL row (PLL frequency / 100 MHz, 8 to 32) and nominal
// clock (200, 266, 333, 400 MHz). The entries are the parts' own; they are not computed.
constexpr unsigned kFirstPllRow = 8;
constexpr unsigned kLastPllRow = 32;
constexpr std::array<std::array<unsigned, 4>, kLastPllRow - kFirstPllRow + 1> kFamily11h = {{
    {200, 266, 320, 400},  // 8
    {200, 257, 300, 360},  // 9
    {200, 250, 333, 400},  // 10
    {200, 244, 314, 367},  // 11
    {200, 266, 300, 400},  // 12
    {200, 260, 325, 371},  // 13
    {200, 255, 311, 400},  // 14
    {200, 250, 333, 375},  // 15
    {200, 266, 320, 400},  // 16
    {200, 262, 309, 378},  // 17
    {200, 257, 327, 400},  // 18
    {200, 253, 317, 380},  // 19
    {200, 266, 333, 400},  // 20
    {200, 263, 323, 382},  // 21
    {200, 259, 314, 400},  // 22
    {200, 256, 329, 383},  // 23
    {200, 266, 320, 400},  // 24
    {200, 263, 333, 385},  // 25
    {200, 260, 325, 400},  // 26
    {200, 257, 318, 386},  // 27
    {200, 266, 329, 400},  // 28
    {200, 264, 322, 387},  // 29
    {200, 261, 333, 400},  // 30
    {200, 258, 326, 388},  // 31
    {200, 266, 320, 400},  // 32
}};
constexpr unsigned kNominalClocks = 4;   // MemClk 0 to 3
constexpr unsigned kPllRowOffset = 8;    // the PLL runs at (NbFid + 8) × 100 MHz
constexpr unsigned kDefaultPllRow = 16;  // 1600 MHz when F3xD4 reads zero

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
    if (memClk >= kNominalClocks) return QString::fromLatin1(kReserved);
    const unsigned row =
        clockControl != 0 ? base::bits(clockControl, regs::F3xD4::kNbFid) + kPllRowOffset : kDefaultPllRow;
    if (row < kFirstPllRow || row > kLastPllRow) return QString::fromLatin1(kReserved);
    return QStringLiteral("%1 MHz").arg(kFamily11h[row - kFirstPllRow][memClk]);
}

}  // namespace memory_clock
