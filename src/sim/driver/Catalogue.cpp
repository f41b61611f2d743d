/*
 * Maps a control code to its buffer sizes and status position. The rows of the catalogue are
 * turned at compile time into an index of pointers by function number, and findRequest checks a
 * code and picks its slot. The returned pointers refer to static rows, so they stay valid and
 * callers do not free them.
 */
#include "sim/driver/Catalogue.h"

#include <array>

namespace sim {

namespace {

constexpr std::uint32_t kCaller = RequestLayout::kCallerSized;

// Columns are code, input size, output size, status offset and status width. The kMemoryRead row
// takes and returns 268 bytes, with a 2-byte status at offset 10.
constexpr RequestLayout kCatalogue[] = {
    {0xFFF02800, 0, 4, 0, 0},
    {code::kMsrRead, 20, 20, 0, 0},
    {code::kMsrWrite, 20, 20, 0, 0},
    {0xFFF0280C, 0, 0, 0, 0},
    {0xFFF02810, 0, 0, 0, 0},
    {code::kPortRead, 8, 8, 0, 0},
    {code::kPortWrite, 8, 8, 0, 0},
    {code::kMemoryRead, 268, 268, 10, 2},
    {code::kMemoryWrite, 268, 268, 10, 2},
    {code::kMemorySearch, 8482, 8482, 32, 2},
    {0xFFF02828, 8, 8, 7, 1},
    {code::kConfigRead, 10, 10, 5, 1},
    {code::kConfigWrite, 10, 10, 5, 1},
    {0xFFF02834, 22, 22, 5, 1},
    {0xFFF02838, 22, 22, 5, 1},
    {0xFFF0283C, 22, 22, 5, 1},
    {0xFFF02840, 22, 22, 5, 1},
    {0xFFF02844, 6, 6, 0, 0},
    {0xFFF02848, 3, 3, 0, 0},
    {0xFFF0284C, 3, 3, 0, 0},
    {0xFFF02850, 2, 8, 0, 0},
    {0xFFF02854, 2, 2, 0, 0},
    {0xFFF02858, 1, 0, 0, 0},
    {0xFFF0285C, kCaller, kCaller, 0, 0},
    {0xFFF02860, 12, 12, 0, 0},
    {0xFFF02864, 12, 12, 0, 0},
    {0xFFF02868, 46, 46, 44, 2},
    {0xFFF0286C, 46, 46, 44, 2},
    {0xFFF02870, 12, 12, 0, 0},
    {0xFFF02874, 12, 12, 0, 0},
    {0xFFF0287C, 0, 0, 0, 0},
    {code::kApicRead, 8, 8, 2, 1},
    {code::kApicWrite, 8, 8, 2, 1},
    {0xFFF02888, 32, 32, 12, 2},
    {0xFFF0288C, 32, 32, 12, 2},
    {code::kConfigReadExt, 12, 12, 5, 1},
    {code::kConfigWriteExt, 12, 12, 5, 1},
    {0xFFF02898, 12, 12, 5, 1},
    {0xFFF0289C, 46, 46, 44, 2},
    {0xFFF028A0, 46, 46, 44, 2},
    {code::kMapPhysical, 33, 33, 12, 2},
    {code::kUnmapPhysical, 33, 33, 12, 2},
    {0xFFF028C0, kCaller, kCaller, 0, 0},
    {0xFFF028C4, kCaller, 120, 0, 0},
};

constexpr std::uint32_t kFirstCode = 0xFFF02800;
constexpr std::size_t kFunctions = 64;  // functions A00h to A3Fh cover the catalogue

// Every request passes through this lookup, so it is one index into a table of functions.
constexpr std::array<const RequestLayout*, kFunctions> buildIndex()
{
    // Slots without a row stay null, such as slot 30 for FFF02878h.
    std::array<const RequestLayout*, kFunctions> index{};
    // Codes step by 4, so FFF0281Ch lands in slot 7. Two rows with one code would leave only the
    // later reachable.
    for (const RequestLayout& layout : kCatalogue) index[(layout.code - kFirstCode) / 4] = &layout;
    return index;
}

// Evaluated by the compiler, so a row whose slot is 64 or more fails the build.
constexpr auto kIndex = buildIndex();

}  // namespace

const RequestLayout* findRequest(std::uint32_t code)
{
    // Codes between two steps are refused, because the division below would round them down to a
    // neighbour's slot.
    if (code < kFirstCode || (code - kFirstCode) % 4 != 0) return nullptr;
    const std::uint32_t function = (code - kFirstCode) / 4;
    return function < kFunctions ? kIndex[function] : nullptr;
}

}  // namespace sim
