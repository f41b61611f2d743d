#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ht/HTControl.h"
#include "ht/HTInfo.h"
#include "ht/HTLinkList.h"
#include "hw/PCI_win.h"
#include "hw/hub/PCIDeviceList.h"
#include "hw/hub/system_accessor.h"
#include "sim/profile/MachineBuilder.h"
#include "support/OnMachine.h"
#include "support/Presets.h"

namespace {

using sim::PciAddress;
using testing::ElementsAre;

// Processor nodes 0 to 3 (function 0 of devices 18h to 1Bh), and chipset functions.
constexpr PciAddress kNode0{0, 0x18, 0};
constexpr PciAddress kNode1{0, 0x19, 0};
constexpr PciAddress kNode2{0, 0x1A, 0};
constexpr PciAddress kNode3{0, 0x1B, 0};
constexpr PciAddress kTunnel{0, 0x01, 0};    // a slave interface with both links
constexpr PciAddress kLooping{0, 0x02, 0};   // its capability list comes back on itself
constexpr PciAddress kTopSlave{0, 0x03, 0};  // a slave capability at F0h
constexpr PciAddress kTopHost{0, 0x04, 0};   // a host capability at F4h
constexpr PciAddress kNoCaps{0, 0x05, 0};    // capability pointer 20h, into the header

// Capability dwords: ID 08h, the next pointer in bits 15:8, the type in bits 31:29 (001b host,
// 000b slave). Link control: LinkWidthOut in bits 30:28, LinkWidthIn in 26:24, and TransOff
// (bit 7), EndOfChain (6), LinkFail (4). Link frequency: the code in bits 11:8. Processor
// links: frequency extension in bit 0 of capability + 1Ch.
sim::Machine linkMachine()
{
    sim::MachineBuilder b;
    b.processor(0, 0);
    const auto put = [&b](PciAddress at, std::uint32_t id, std::uint8_t first,
                          std::vector<std::pair<std::uint16_t, std::uint32_t>> dwords) {
        b.pciConfig(at, 0x00, id);
        b.pciConfig(at, 0x34, first);
        for (auto [offset, value] : dwords) b.pciConfig(at, offset, value);
    };
    put(kNode0, 0x12001022, 0x80,
        {{0x80, 0x2001A008},
         {0x84, 0x13000020},
         {0x88, 0x00000500},  // in 32, out 16, 800 MHz
         {0xA0, 0x2001C008},
         {0xA4, 0x11000080},  // TransOff
         {0xC0, 0x2001E008},
         {0xC4, 0x11000040},  // EndOfChain
         {0xE0, 0x20010008},
         {0xE4, 0x11000010},  // LinkFail
         {0x98, 0x00000023},
         {0x1A0, 0x00000011}});
    put(kNode1, 0x12001022, 0x80,
        {{0x80, 0x2001A008},
         {0x84, 0x00000000},
         {0x88, 0x00000200},
         {0x9C, 0x00000001},  // 8, 8, code 2 + ext
         {0xA0, 0x2001C008},
         {0xA4, 0x32000000},
         {0xA8, 0x00000F00},  // reserved in, 32, code Fh
         {0xC0, 0x2001E008},
         {0xC4, 0x54000000},
         {0xC8, 0x00000000},
         {0xDC, 0x00000001},  // 2, 4, code 0 + ext
         {0xE0, 0x20010008},
         {0xE4, 0x000000D0}});
    put(kNode2, 0x12001022, 0x80, {{0x80, 0x20010008}, {0x84, 0x000000D0}});
    // E4h + 1Ch is past FFh: not a link, however active its control register looks.
    put(kNode3, 0x12001022, 0xE4, {{0xE4, 0x20000008}, {0xE8, 0x11000020}, {0xEC, 0x00000500}});
    put(kTunnel, 0x74581022, 0x40,
        {{0x40, 0x00806008},
         {0x44, 0x11000020},
         {0x48, 0x33000000},  // link 0: 16, 16; link 1: 32, 32
         {0x4C, 0x00000600},
         {0x50, 0x00000200},
         {0x5C, 0x00000001},    // 1000 MHz; 400 MHz, no extension
         {0x60, 0x00000005}});  // MSI, end of list
    put(kLooping, 0x74591022, 0x80,
        {{0x80, 0x2000A008}, {0x84, 0x11000000}, {0x88, 0x00000B00}, {0xA0, 0x00008005}});
    // Pointer F3h: masked to F0h. A slave reads up to capability + 10h: past FFh. Next pointer 10h.
    put(kTopSlave, 0x745A1022, 0xF3, {{0xF0, 0x00001008}, {0xF4, 0x11000000}, {0xF8, 0x11000000}});
    // Pointer F6h: masked to F4h. A host reads up to capability + 8, FCh: a link.
    put(kTopHost, 0x745B1022, 0xF6, {{0xF4, 0x20000008}, {0xF8, 0x11000000}, {0xFC, 0x00000500}});
    put(kNoCaps, 0x43851002, 0x20, {{0x20, 0x00000008}, {0x24, 0x00000000}});
    return b.build();
}

struct LinkView {
    int capability;
    int base;
    bool slave;
    int index;
    bool operator==(const LinkView&) const = default;
};
std::ostream& operator<<(std::ostream& os, const LinkView& l)
{
    return os << std::hex << "{cap " << l.capability << ", base " << l.base
              << (l.slave ? ", slave" : ", host") << std::dec << ", index " << l.index << "}";
}

struct DeviceView {
    int bus;
    int device;
    int function;
    int deviceId;
    int vendorId;
    int node;
    std::vector<LinkView> links;
    bool operator==(const DeviceView&) const = default;
};
std::ostream& operator<<(std::ostream& os, const DeviceView& d)
{
    os << std::hex << d.bus << ":" << d.device << "." << d.function << " " << d.vendorId << ":" << d.deviceId
       << std::dec << " node " << d.node << " [";
    for (const LinkView& l : d.links) os << l;
    return os << "]";
}

std::vector<DeviceView> view(const HTLinkList& list)
{
    std::vector<DeviceView> devices;
    for (const HTDevice& d : list) {
        DeviceView v{d.bus, d.device, d.function, d.deviceId, d.vendorId, d.nodeNumber(), {}};
        for (const HTLink& l : d.links())
            v.links.push_back({l.capabilityOffset, l.registerBase, l.slaveInterface, l.index()});
        devices.push_back(v);
    }
    return devices;
}

class HTLinks : public testing::Test {
protected:
    HTLinks() : on_(linkMachine()) {}

    const HTLink& linkOf(PciAddress at, std::size_t position) const
    {
        for (const HTDevice& d : links_)
            if (d.bus == at.bus && d.device == at.device && d.function == at.function)
                return d.links().at(position);
        throw std::out_of_range("no such HT device");
    }

    support::OnMachine on_;
    PCI_win pci_;
    HTLinkList links_{pci_};
    HTControl control_{pci_};
    HTInfo info_{links_, control_};
};

TEST_F(HTLinks, DiscoveryKeepsActiveLinksOfEveryFunctionInIdentificationOrder)
{
    EXPECT_THAT(
        view(links_),
        ElementsAre(
            DeviceView{0, 0x18, 0, 0x1200, 0x1022, 0, {{0x80, 0x80, false, 0}}},
            DeviceView{0,
                       0x19,
                       0,
                       0x1200,
                       0x1022,
                       1,
                       {{0x80, 0x80, false, 0}, {0xA0, 0xA0, false, 1}, {0xC0, 0xC0, false, 2}}},
            // 7458h sorts after the processors, though its address is lower.
            DeviceView{0, 0x01, 0, 0x7458, 0x1022, -1, {{0x40, 0x40, true, 0}, {0x40, 0x44, true, 1}}},
            // The loop back to 80h ends the walk; the link is listed once.
            DeviceView{0, 0x02, 0, 0x7459, 0x1022, -1, {{0x80, 0x80, false, 0}}},
            DeviceView{0, 0x04, 0, 0x745B, 0x1022, -1, {{0xF4, 0xF4, false, 0}}}));
}

TEST_F(HTLinks, WidthsAndFrequenciesOfEachLink)
{
    struct Case {
        PciAddress at;
        std::size_t position;
        std::pair<int, int> widths;
        int mhz;
    };
    const Case cases[] = {
        {kNode0, 0, {32, 16}, 800},    // width codes 3 and 1; frequency code 5
        {kNode1, 0, {8, 8}, 3000},     // code 2 with the extension bit
        {kNode1, 1, {-1, 32}, -1},     // width code 2 is reserved; code Fh without extension
        {kNode1, 2, {2, 4}, -1},       // codes 4 and 5; code 0 with the extension is reserved
        {kTunnel, 0, {16, 16}, 1000},  // frequency at capability + 0Ch
        {kTunnel, 1, {32, 32}, 400},   // at capability + 10h; a chipset link has no extension
        {kLooping, 0, {16, 16}, 2000}, {kTopHost, 0, {16, 16}, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.at.device << " link " << c.position);
        const HTLink& link = linkOf(c.at, c.position);
        EXPECT_EQ(info_.linkWidths(link), c.widths);
        EXPECT_EQ(info_.linkFrequency(link), c.mhz);
    }
}

TEST_F(HTLinks, RegistersAreReadWhereTheInterfaceKeepsThem)
{
    const HTLink& host = linkOf(kNode1, 0);
    EXPECT_EQ(control_.readLinkControl(host), 0x00000000u);
    EXPECT_EQ(control_.readLinkFrequency(host), 0x00000200u);
    EXPECT_EQ(control_.readFrequencyExtension(host), 0x00000001u);

    const HTLink& second = linkOf(kTunnel, 1);
    EXPECT_EQ(control_.readLinkControl(second), 0x33000000u);
    EXPECT_EQ(control_.readLinkFrequency(second), 0x00000200u);
    EXPECT_EQ(control_.readFrequencyExtension(second), 0u)
        << "capability + 1Ch holds 1, but this is no processor";

    const HTLink& node0 = linkOf(kNode0, 0);
    EXPECT_EQ(control_.readLinkType(node0), 0x00000023u);
    EXPECT_EQ(control_.readLinkInitStatus(node0), 0x00000011u);
    for (auto read : {&HTControl::readLinkType, &HTControl::readLinkInitStatus}) {
        try {
            (control_.*read)(second);
            ADD_FAILURE() << "a chipset link was read as a processor's";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(
                e.what(),
                "Attempted to access processor-specific register on a non-processor HyperTransport device.");
        }
    }
}

TEST_F(HTLinks, FastestLinkOfEachNode)
{
    EXPECT_EQ(info_.maxLinkFrequency(0), 800);
    EXPECT_EQ(info_.maxLinkFrequency(1), 3000);
    EXPECT_EQ(info_.maxLinkFrequency(2), 0) << "every link inactive";
    EXPECT_EQ(info_.maxLinkFrequency(3), 0) << "its only capability too close to the top";
    EXPECT_EQ(info_.maxLinkFrequency(7), 0) << "no such node";
    EXPECT_EQ(info_.maxLinkFrequency(-1), 0) << "chipset links belong to no node";
}

// Node 0's capabilities at 80h, A0h, C0h, E0h: only 80h is connected (the others' link
// control reads D0h); 84h = 11110020h gives width codes 1 and 1, 88h = 00350B60h frequency
// code Bh, and 9Ch clears the extension.
TEST(HTLinkList, DefaultMachineHasOneLinkOfSixteenBitsAt2000MHz)
{
    support::OnMachine on(presets::defaultMachine());
    PCI_win pci;
    HTLinkList links(pci);
    HTControl control(pci);
    HTInfo info(links, control);

    ASSERT_THAT(view(links),
                ElementsAre(DeviceView{0, 0x18, 0, 0x1200, 0x1022, 0, {{0x80, 0x80, false, 0}}}));
    const HTLink& link = links.begin()->links().front();
    EXPECT_EQ(info.linkWidths(link), std::make_pair(16, 16));
    EXPECT_EQ(info.linkFrequency(link), 2000);
    EXPECT_EQ(info.maxLinkFrequency(0), 2000);
}

// One PCI scan per run: the hub keeps the list, and a link list over it reads capabilities only.
TEST(HTLinkList, RidesOnTheHubsSingleScan)
{
    support::OnMachine on(linkMachine());
    // Trace lines since the last count: one per driver request (counted, not parsed: a scan
    // makes thousands).
    const auto requests = [&on] {
        const std::string text = on.traceText();
        on.clearRecords();
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    };

    PCI_win pci;
    SystemAccessor hub(nullptr, &pci);
    const PCIDeviceList& functions = hub.getPCIDeviceList();
    EXPECT_GT(requests(), 256u * 32) << "a full scan reads every device of every bus";
    EXPECT_EQ(&hub.getPCIDeviceList(), &functions);
    EXPECT_EQ(requests(), 0u);

    HTLinkList shared(pci, &functions);
    EXPECT_LT(requests(), 100u) << "only the capability lists of the functions found";
    HTLinkList own(pci);
    EXPECT_GT(requests(), 256u * 32);
    EXPECT_EQ(view(shared), view(own));

    hub.setPCI(&pci);
    hub.getPCIDeviceList();
    EXPECT_GT(requests(), 256u * 32) << "setting the PCI accessor drops the list";

    SystemAccessor withoutPCI(nullptr);
    EXPECT_EQ(withoutPCI.getPCIDeviceList().size(), 0u);
}

}  // namespace
