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
#include "sim/launcher/MachineCatalog.h"
#include "sim/profile/MachineBuilder.h"
#include "sim/profile/ProfileLoader.h"
#include "support/OnMachine.h"

namespace {

using sim::PciAddress;
using testing::ElementsAre;
using testing::ElementsAreArray;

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

// --- Shipped machines -----------------------------------------------------------------------------

// One link as the tool reads it: where it is, its widths and its frequency.
struct LinkReading {
    int device;  // on bus 0, function 0
    int capability;
    int base;
    bool slave;
    int index;
    int in;
    int out;
    int mhz;
    bool operator==(const LinkReading&) const = default;
};
std::ostream& operator<<(std::ostream& os, const LinkReading& l)
{
    return os << std::hex << "{dev " << l.device << " cap " << l.capability << " base " << l.base
              << (l.slave ? " slave" : " host") << std::dec << " link " << l.index << " " << l.in << "/"
              << l.out << " bits " << l.mhz << " MHz}";
}

std::vector<LinkReading> readings(const HTLinkList& list, const HTInfo& info)
{
    std::vector<LinkReading> all;
    for (const HTDevice& d : list)
        for (const HTLink& l : d.links()) {
            const auto [in, out] = info.linkWidths(l);
            all.push_back({d.device, l.capabilityOffset, l.registerBase, l.slaveInterface, l.index(), in, out,
                           info.linkFrequency(l)});
        }
    return all;
}

// A processor link (host interface at 80h + 20h x index).
LinkReading host(int device, int index, int in, int out, int mhz)
{
    const int capability = 0x80 + 0x20 * index;
    return {device, capability, capability, false, index, in, out, mhz};
}

// Links of the eight-node machine, from its registers: on nodes 0 to 7 (devices 18h to 1Fh)
// link 0 (84h) is 16 bits on node 0, 8 bits (11110020h vs 00000020h) elsewhere, at code Eh
// without extension, 2600 MHz; node 4's link 0 is off (D0h). Links 1 to 3 run code 3 with the
// extension bit at BCh, DCh, FCh: 3200 MHz, link 1 at 16 bits, links 2 and 3 at 8.
std::vector<LinkReading> eightNodeLinks()
{
    std::vector<LinkReading> links;
    for (int node = 0; node < 8; ++node) {
        const int device = 0x18 + node;
        if (node != 4) links.push_back(host(device, 0, node == 0 ? 16 : 8, node == 0 ? 16 : 8, 2600));
        links.push_back(host(device, 1, 16, 16, 3200));
        links.push_back(host(device, 2, 8, 8, 3200));
        links.push_back(host(device, 3, 8, 8, 3200));
    }
    return links;
}

sim::MachineCatalog catalog()
{
    return sim::MachineCatalog({TELQUIN_BUILD_MACHINES_DIR, TELQUIN_SOURCE_MACHINES_DIR});
}

// Every link of the shipped machines, worked out from their capability registers: link control
// at capability + 4 (width codes in bits 26:24 and 30:28, off when D0h bits are set), frequency
// code in bits 11:8 of capability + 8 (a slave's at + 0Ch and + 10h), extension bit 0 of
// capability + 1Ch. And the fastest link of each node 0 to 7.
TEST(HTLinkList, ShippedMachinesLinksAsTheirRegistersGiveThem)
{
    struct Machine {
        std::string name;
        std::vector<LinkReading> links;
        std::vector<int> fastest;  // by node 0 to 7
    };
    const Machine machines[] = {
        // 84h 11110020h, 88h code Bh; A4h, C4h, E4h D0h.
        {"default", {host(0x18, 0, 16, 16, 2000)}, {2000, 0, 0, 0, 0, 0, 0, 0}},
        // 88h 00750620h: code 6.
        {"family-0fh-rev-e", {host(0x18, 0, 16, 16, 1000)}, {1000, 0, 0, 0, 0, 0, 0, 0}},
        // One capability at 80h, code Eh.
        {"family-11h", {host(0x18, 0, 16, 16, 2600)}, {2600, 0, 0, 0, 0, 0, 0, 0}},
        // The tunnel 1022:7D50 at 00:01.0 sorts after the northbridges: a slave capability at
        // 40h, link 0 (44h 11110020h, 4Ch code 6) and link 1 (48h 00000020h, 50h code 5).
        {"family-10h-two-socket",
         {host(0x18, 0, 16, 16, 1000),
          host(0x18, 1, 16, 16, 2000),
          host(0x19, 0, 16, 16, 2000),
          {0x01, 0x40, 0x40, true, 0, 16, 16, 1000},
          {0x01, 0x40, 0x44, true, 1, 8, 8, 800}},
         {2000, 2000, 0, 0, 0, 0, 0, 0}},
        // Node 0's link 0: 84h 01110020h, width in code 1, out code 0; codes Eh and Dh.
        {"family-10h-three-socket",
         {host(0x18, 0, 16, 8, 2600), host(0x18, 1, 16, 16, 2400), host(0x18, 2, 16, 16, 2400),
          host(0x19, 1, 16, 16, 2400), host(0x19, 2, 16, 16, 2400), host(0x1A, 1, 16, 16, 2400),
          host(0x1A, 2, 16, 16, 2400)},
         {2600, 2400, 2400, 0, 0, 0, 0, 0}},
        // Codes 3 and 2 with the extension bit: 3200 and 3000 MHz; node 1's links all off.
        {"family-10h-multi-node",
         {host(0x18, 0, 16, 16, 2600), host(0x18, 1, 8, 8, 3200), host(0x18, 2, 8, 8, 3000),
          host(0x1A, 0, 16, 16, 3200), host(0x1A, 1, 8, 8, 3200), host(0x1B, 0, 16, 16, 3200),
          host(0x1B, 2, 8, 8, 3000)},
         {3200, 0, 3200, 3200, 0, 0, 0, 0}},
        // Link 3's capability at E0h reads its extension at FCh, the last register below the top.
        {"family-10h-eight-node", eightNodeLinks(), {3200, 3200, 3200, 3200, 3200, 3200, 3200, 3200}},
    };
    for (const Machine& m : machines) {
        SCOPED_TRACE(m.name);
        support::OnMachine on(catalog().load(m.name).machine);
        PCI_win pci;
        HTLinkList links(pci);
        HTControl control(pci);
        HTInfo info(links, control);
        EXPECT_THAT(readings(links, info), ElementsAreArray(m.links));
        for (int node = 0; node < 8; ++node) EXPECT_EQ(info.maxLinkFrequency(node), m.fastest[node]) << node;
    }
}

// The damaged machine's capability at A0h names 80h again: both links are found once and the
// walk ends. 84h and A4h 11110020h, 88h and A8h code Bh.
TEST(HTLinkList, DamagedMachineWhoseCapabilityListLoops)
{
    support::OnMachine on(
        sim::ProfileLoader::loadFile(TELQUIN_DAMAGED_PROFILES "/ht-capability-loop.json").machine);
    PCI_win pci;
    HTLinkList links(pci);
    HTControl control(pci);
    HTInfo info(links, control);
    EXPECT_THAT(readings(links, info), ElementsAre(host(0x18, 0, 16, 16, 2000), host(0x18, 1, 16, 16, 2000)));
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
