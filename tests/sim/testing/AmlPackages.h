/*
 * Finds each declaration of a name in raw AML bytes and returns its nested packages as integers,
 * so tests can check generated tables. The scan looks for the name, and two helpers then read on
 * from there, moving a shared position past whatever they decode. Reads go through at(), so a
 * truncated table throws instead of running past the end.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sim::testing {

// The integers of the packages declared as `name` in an AML table, decoded the simple way
// the firmware readers do: package header, then prefixed integers (buffers skipped).
inline std::vector<std::vector<std::vector<std::uint64_t>>> packages(const std::vector<std::uint8_t>& aml,
                                                                     const std::string& name)
{
    // The levels are declaration, inner package, integer. A name that does not occur gives an
    // empty result.
    std::vector<std::vector<std::vector<std::uint64_t>>> found;
    const std::string pattern = "\x08" + name;
    auto header = [&](std::size_t& i) {
        // The top two bits of the length byte count the extra length bytes. For 12 4B 0E 06 that
        // is one, so the element count is 06 and the position moves on by 4.
        const std::size_t extra = aml.at(i + 1) >> 6;
        const std::size_t count = aml.at(i + 2 + extra);
        i += 3 + extra;
        return count;
    };
    auto element = [&](std::size_t& i) -> std::uint64_t {
        const std::uint8_t prefix = aml.at(i);
        if (prefix == 0x11) {  // buffer: skip it, answer its size
            const std::size_t extra = aml.at(i + 1) >> 6;
            std::size_t at = i + 2 + extra;
            std::uint64_t size = 0;
            EXPECT_EQ(aml.at(at), 0x0A) << "buffer size written with a byte prefix";
            size = aml.at(at + 1);
            i = at + 2 + size;
            return size;
        }
        // Values are little-endian: 0B 34 12 gives 0x1234 and moves on by 3. An unknown prefix
        // records a test failure, yields 0 and moves on by one byte.
        const std::size_t width = prefix == 0x0A ? 1 : prefix == 0x0B ? 2 : prefix == 0x0C ? 4 : 0;
        EXPECT_NE(width, 0u) << "integer without a prefix at " << i;
        std::uint64_t value = 0;
        for (std::size_t b = 0; b < width; ++b) value |= std::uint64_t{aml.at(i + 1 + b)} << (8 * b);
        i += 1 + width;
        return value;
    };
    for (std::size_t i = 0; i + pattern.size() <= aml.size(); ++i) {
        if (std::string(aml.begin() + static_cast<std::ptrdiff_t>(i),
                        aml.begin() + static_cast<std::ptrdiff_t>(i + pattern.size())) != pattern)
            continue;
        std::size_t at = i + pattern.size();
        // header() takes the position by reference, so afterwards it stands on the first inner
        // package.
        std::vector<std::vector<std::uint64_t>> states(header(at));
        for (auto& state : states) {
            state.resize(header(at));
            for (auto& value : state) value = element(at);
        }
        found.push_back(states);
    }
    return found;
}

}  // namespace sim::testing
