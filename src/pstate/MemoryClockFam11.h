#pragma once

#include <array>

// Family 11h processors derive the memory clock from the northbridge PLL: a row per PLL
// frequency (800 to 3200 MHz, named by the frequency in units of 100 MHz) and a column per
// nominal memory clock (MemClkFreq 0 to 3: 200, 266, 333 and 400 MHz). The entries are the
// parts' own; they are not computed. Shared by the current-state model, which reports the
// northbridge frequency, and the information model's memory clock text.
namespace memory_clock_fam11 {

inline constexpr unsigned kFirstRow = 8;
inline constexpr unsigned kLastRow = 32;
inline constexpr unsigned kNominalClocks = 4;

// The PLL row while the northbridge frequency ID is not in use (1600 MHz).
inline constexpr unsigned kDefaultRow = 16;
// The PLL runs at (NbFid + 8) × 100 MHz.
inline constexpr unsigned kRowOfNbFid = 8;

inline constexpr std::array<std::array<unsigned, kNominalClocks>, kLastRow - kFirstRow + 1> kTable = {{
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

// The memory clock in MHz of a PLL row and MemClkFreq; 0 outside the table.
constexpr unsigned lookup(unsigned row, unsigned memClkFreq)
{
    if (row < kFirstRow || row > kLastRow || memClkFreq >= kNominalClocks) return 0;
    return kTable[row - kFirstRow][memClkFreq];
}

}  // namespace memory_clock_fam11
