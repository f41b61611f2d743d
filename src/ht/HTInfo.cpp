/*
 * Turns link registers into megahertz and bit widths: a query reads through the HTControl, cuts
 * out a code and looks it up in a fixed table. Nothing is kept between calls. A link whose
 * registers read 0 shows as 200 MHz and 8 bits.
 */
#include "ht/HTInfo.h"

#include <algorithm>
#include <array>

#include "base/Bits.h"
#include "ht/HTControl.h"
#include "ht/HTLinkList.h"
#include "hw/regs/hypertransport.h"

namespace {

using base::bit;
using base::bits;

// LinkWidthIn/LinkWidthOut code -> bits.
constexpr std::array<int, 8> kWidths = {8, 16, -1, 32, 2, 4, -1, -1};

// Frequency extension bit x 16 + frequency code -> MHz.
constexpr std::array<int, 32> kFrequencies = {
    200, 300,  400,  500,  600, 800, 1000, 1200, 1400, 1600, 1800, 2000, 2200, 2400, 2600, -1,  //
    -1,  2800, 3000, 3200, -1,  -1,  -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,
};
constexpr unsigned kCodesPerExtension = 16;

}  // namespace

int HTInfo::linkFrequency(const HTLink& link) const
{
    const std::uint32_t code = bits(control_.readLinkFrequency(link), regs::HTLinkFrequency::kFrequency);
    // Chipset links are taken without the extension: their frequencies above 2600 MHz are not
    // decoded.
    const bool extended = link.device->isProcessor() && bit(control_.readFrequencyExtension(link),
                                                            regs::HTLinkFrequencyExtension::kExtension);
    // Extension 1 with code 1 gives index 16 + 1 = 17, so 2800 MHz; without the extension, code 1
    // is 300 MHz.
    return kFrequencies[(extended ? kCodesPerExtension : 0) + code];
}

std::pair<int, int> HTInfo::linkWidths(const HTLink& link) const
{
    // Both widths come from one read, so they describe the same moment.
    const std::uint32_t control = control_.readLinkControl(link);
    return {kWidths[bits(control, regs::HTLinkControl::kLinkWidthIn)],
            kWidths[bits(control, regs::HTLinkControl::kLinkWidthOut)]};
}

int HTInfo::maxLinkFrequency(int node) const
{
    // Starting from 0 drops the -1 of reserved codes: a node whose links all decode to -1 gives 0
    // as well.
    int fastest = 0;
    for (const HTDevice& device : links_) {
        // Other devices have node number -1, so without the processor test a call with node -1
        // would match them.
        if (!device.isProcessor() || device.nodeNumber() != node) continue;
        for (const HTLink& link : device.links()) fastest = std::max(fastest, linkFrequency(link));
    }
    return fastest;
}
