#include "info/SpeedRounding.h"

#include <array>
#include <span>

namespace {

// Marks within a hundred, from the top down; ties between two marks go to the upper one.
constexpr std::array<unsigned, 7> kMarks = {100, 75, 66, 50, 33, 25, 0};
constexpr std::array<unsigned, 2> kWholeHundreds = {100, 0};

}  // namespace

unsigned roundSpeed(unsigned mhz, bool wholeHundredsOnly)
{
    const std::span<const unsigned> marks =
        wholeHundredsOnly ? std::span<const unsigned>(kWholeHundreds) : std::span<const unsigned>(kMarks);
    const unsigned rest = mhz % 100;
    const unsigned hundreds = mhz - rest;
    for (std::size_t i = 0; i + 1 < marks.size(); ++i) {
        const unsigned upper = marks[i];
        const unsigned lower = marks[i + 1];
        if (rest <= upper && rest >= lower) return hundreds + (rest - lower < upper - rest ? lower : upper);
    }
    return mhz;  // not reached: the marks cover 0 to 100
}
