#pragma once

#include <QString>
#include <cstdint>

// The memory clock texts of the MemClk code (F2x94 bits 2:0) by family. Codes a family does not
// define read "reserved".
namespace memory_clock {

QString family0Fh(unsigned memClk);
QString family10h(unsigned memClk, bool ddr3);
// Family 11h derives the clock from the northbridge PLL (F3xD4, zero meaning the 1600 MHz
// default) and the nominal clock the code names (200, 266, 333 or 400 MHz).
QString family11h(unsigned memClk, std::uint32_t clockControl);

}  // namespace memory_clock
