/*
 * Decodes family, revision, vendor, cache sizes and brand from CPUID leaves and northbridge
 * registers laid out in a simulated machine. A test fills in leaves and PCI registers, calls
 * features() to put the machine in place and build the decoder over it, and compares the answers.
 * Table-driven tests call reset() after a case, because features() keeps returning the decoder it
 * built first. The driver trace starts empty when the decoder is built, which lets the brand tests
 * check how many requests a decode costs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cpu/CPUFeatures.h"
#include "hw/CPU.h"
#include "hw/CPUID_win.h"
#include "hw/PCI_win.h"
#include "support/OnMachine.h"

namespace {

// CPUID 0000_0001 EAX from its fields.
std::uint32_t signature(unsigned baseFamily, unsigned extFamily, unsigned baseModel = 0,
                        unsigned extModel = 0, unsigned stepping = 0)
{
    // The arguments are not masked, so a value wider than its field would spill into the next one.
    // signature(0xF, 1, 2) gives 0x00100F20: extended family 1, base family F, base model 2.
    return (extFamily << 20) | (extModel << 16) | (baseFamily << 8) | (baseModel << 4) | stepping;
}

constexpr std::uint32_t kLeafVendor = 0x00000000;
constexpr std::uint32_t kLeafSignature = 0x00000001;
constexpr std::uint32_t kLeafExtSignature = 0x80000001;
constexpr std::uint32_t kLeafPower = 0x80000007;

// A processor fixture: one simulated machine, the tool's CPUID and PCI accessors over it,
// and a trace of every driver request made after set-up.
class SimulatedProcessor : public ::testing::Test {
protected:
    // Returns the processor with this number, adding it when absent, so a test may set leaves
    // without declaring processors first. A new number 3 gets APIC ID 3 and affinity bit 3. The
    // number must stay below 64, the width of the affinity mask.
    sim::Processor& processor(int number = 0)
    {
        for (auto& p : machine_.processors)
            if (p.number == number) return p;
        sim::Processor& p = machine_.processors.emplace_back();
        p.number = number;
        p.apicId = static_cast<std::uint32_t>(number);
        machine_.affinityMask |= std::uint64_t{1} << number;
        machine_.reportedCount = static_cast<unsigned>(machine_.processors.size());
        return p;
    }
    // Replaces all four registers of the leaf, with zeros for the ones left out. A second call for
    // the same leaf therefore erases what the first one set.
    void setLeaf(std::uint32_t leaf, std::uint32_t eax, std::uint32_t ebx = 0, std::uint32_t ecx = 0,
                 std::uint32_t edx = 0, int number = 0)
    {
        processor(number).cpuid[leaf] = {eax, ebx, ecx, edx};
    }
    void setVendor(const char (&vendor)[13])
    {
        std::uint32_t regs[3];
        std::memcpy(regs, vendor, 12);
        // setLeaf takes EBX, ECX, EDX, while the text runs EBX, EDX, ECX, hence regs[2] before
        // regs[1].
        setLeaf(kLeafVendor, 1, regs[0], regs[2], regs[1]);  // EBX, EDX, ECX hold the text
    }
    // Writes a 32-bit register of a function on bus 0, creating the function's space on first use.
    // The four bytes from offset on must lie inside that space.
    void setConfig(std::uint8_t device, std::uint8_t function, std::uint16_t offset, std::uint32_t value)
    {
        auto& space = machine_.pci[sim::PciAddress{0, device, function}];
        std::memcpy(space.data() + offset, &value, sizeof value);
    }

    // Builds the machine on first use; later changes to the fixture's machine are not seen
    // until reset().
    CPUFeatures& features(int number = 0, int node = 0)
    {
        // Once built, the same object is returned whatever the arguments are, so the number and
        // node count on the first call after a reset().
        if (features_) return *features_;
        processor(number);
        on_.emplace(machine_);
        node_.number = node;
        cpu_.number = number;
        cpu_.node = &node_;
        cpuid_ = std::make_unique<CPUID_win>(&cpu_);
        pci_ = std::make_unique<PCI_win>();
        // Requests made while the accessors were set up are dropped here, so that requestCount()
        // covers the decoder alone, its constructor included.
        on_->clearRecords();
        features_ = std::make_unique<CPUFeatures>(*cpuid_, &cpu_, pci_.get());
        return *features_;
    }
    // Driver requests made since the features were built.
    std::size_t requestCount() const { return on_->trace().size(); }

    // Forgets the built machine (not the fixture's description of it).
    void reset()
    {
        // Tears down in the reverse order of building, since the decoder uses the accessors and
        // they work on the simulated machine.
        features_.reset();
        pci_.reset();
        cpuid_.reset();
        on_.reset();
    }
    void TearDown() override { reset(); }

    // Survives reset(), so a table case inherits leaves and PCI registers from earlier cases
    // unless it overwrites them.
    sim::Machine machine_;
    Node node_;
    CPU cpu_;
    std::optional<support::OnMachine> on_;
    std::unique_ptr<CPUID> cpuid_;
    std::unique_ptr<PCI> pci_;
    std::unique_ptr<CPUFeatures> features_;
};

using Identification = SimulatedProcessor;

// The sum is taken for a base below 0Fh as well: base 6 with extension 1 is family 7. A number
// without a class, such as 0Fh + 4 = 19, is still reported while the identifier is FamilyUnknown.
TEST_F(Identification, FamilyAddsTheExtendedFamilyAlwaysAndClassifiesKnownFamiliesOnly)
{
    struct Case {
        unsigned base, ext, family;
        CPUFeatures::Family id;
    };
    const Case cases[] = {
        {0xF, 0, 15, CPUFeatures::Family0Fh},     {0xF, 1, 16, CPUFeatures::Family10h},
        {0xF, 2, 17, CPUFeatures::Family11h},     {0xF, 3, 18, CPUFeatures::Family12h},
        {0xF, 5, 20, CPUFeatures::Family14h},     {0xF, 6, 21, CPUFeatures::Family15h},
        {0xF, 7, 22, CPUFeatures::Family16h},     {6, 0, 6, CPUFeatures::Family06h},
        {0xF, 4, 19, CPUFeatures::FamilyUnknown}, {0xF, 8, 23, CPUFeatures::FamilyUnknown},
        {6, 1, 7, CPUFeatures::FamilyUnknown},    {0xE, 0, 14, CPUFeatures::FamilyUnknown},
        {5, 0, 5, CPUFeatures::FamilyUnknown},    {0, 0, 0, CPUFeatures::FamilyUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.base << " ext " << c.ext);
        setLeaf(kLeafSignature, signature(c.base, c.ext));
        CPUFeatures& f = features();
        EXPECT_EQ(f.getFamily(), c.family);
        EXPECT_EQ(f.getFamilyId(), c.id);
        reset();
    }
}

// The composed model puts the extended part above the base: 6 and Bh give 6Bh. The bits above the
// extended family stay in the raw signature but must not reach the family.
TEST_F(Identification, ModelIncludesTheExtendedModelAndSteppingIsTheLowNibble)
{
    setLeaf(kLeafSignature, signature(0xF, 0, 0xB, 0x6, 0x2) | 0xF0000000u);  // reserved bits set
    CPUFeatures& f = features();
    EXPECT_EQ(f.getSignature(), signature(0xF, 0, 0xB, 0x6, 0x2) | 0xF0000000u);
    EXPECT_EQ(f.getModel(), 0x6B);
    EXPECT_EQ(f.getBaseModel(), 0xB);
    EXPECT_EQ(f.getStepping(), 0x2);
    EXPECT_EQ(f.getFamily(), 15u);
}

// The index is -1 for a model without a revision. Family 10h uses the composed model, so base
// model 8 gives 3 on its own but -1 with extended model 1, which makes it 18h.
TEST_F(Identification, RevisionIndexByFamilyAndModel)
{
    struct Case {
        unsigned ext;  // extended family
        unsigned extModel;
        unsigned baseModel;
        int revision;
    };
    const Case cases[] = {
        // family 0Fh: by extended model
        {0, 0x0, 0x4, 0},
        {0, 0x1, 0x0, 3},
        {0, 0x2, 0x1, 4},
        {0, 0x3, 0x0, 4},
        {0, 0x4, 0x1, 5},
        {0, 0x5, 0x0, 5},
        {0, 0xC, 0x0, 5},
        {0, 0x6, 0x0, 6},
        {0, 0x7, 0x0, 6},
        {0, 0x8, 0x0, 6},
        {0, 0x9, 0x0, -1},
        {0, 0xA, 0x0, -1},
        {0, 0xB, 0x0, -1},
        {0, 0xD, 0x0, -1},
        {0, 0xF, 0x0, -1},
        // family 10h: by composed model
        {1, 0, 0x0, 0},
        {1, 0, 0x1, 0},
        {1, 0, 0x2, 1},
        {1, 0, 0x3, 1},
        {1, 0, 0x4, 2},
        {1, 0, 0x6, 2},
        {1, 0, 0x7, -1},
        {1, 0, 0x8, 3},
        {1, 0, 0x9, 3},
        {1, 0, 0xA, -1},
        {1, 1, 0x0, -1},
        {1, 1, 0x8, -1},
        // family 11h
        {2, 0, 0x0, 0},
        {2, 0, 0x2, 0},
        {2, 0, 0x1, 1},
        {2, 0, 0x3, 1},
        {2, 0, 0x4, 1},
        {2, 0, 0x5, -1},
        // other families
        {3, 0, 0x0, -1},
        {7, 0, 0x0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "ext family " << c.ext << " ext model " << c.extModel << " model " << c.baseModel);
        setLeaf(kLeafSignature, signature(0xF, c.ext, c.baseModel, c.extModel));
        EXPECT_EQ(features().getRevision(), c.revision);
        reset();
    }
    setLeaf(kLeafSignature, signature(6, 0, 0x0, 0x1));
    EXPECT_EQ(features().getRevision(), -1);
}

TEST_F(Identification, VendorIsComparedExactlyIncludingCase)
{
    struct Case {
        const char (&vendor)[13];
        bool qvr, intel;
    };
    const Case cases[] = {
        {"AuthenticQVR", true, false},  {"authenticQVR", false, false}, {"AuthenticQvr", false, false},
        {"AUTHENTICQVR", false, false}, {"GenuineIntel", false, true},  {"GENUINEINTEL", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vendor);
        setVendor(c.vendor);
        CPUFeatures& f = features();
        EXPECT_EQ(f.isQVR(), c.qvr);
        EXPECT_EQ(f.isIntel(), c.intel);
        reset();
    }
    // No vendor leaf at all: the query answers zeros, which match no vendor.
    machine_.processors.clear();
    // Building adds processor 0 again, this time without leaves.
    CPUFeatures& f = features();
    EXPECT_FALSE(f.isQVR());
    EXPECT_FALSE(f.isIntel());
}

TEST_F(Identification, BrandStringKeepsBlanksAndFillsAllFortyEightBytes)
{
    // Spreads the text over leaves 80000002h to 80000004h, sixteen bytes in each, in the order
    // EAX, EBX, ECX, EDX. Shorter texts are padded with zeros.
    auto setBrand = [this](const std::string& text) {
        char bytes[48] = {};
        std::memcpy(bytes, text.data(), std::min<std::size_t>(text.size(), 48));
        for (std::uint32_t i = 0; i < 3; ++i) {
            std::uint32_t r[4];
            std::memcpy(r, bytes + 16 * i, 16);
            setLeaf(0x80000002 + i, r[0], r[1], r[2], r[3]);
        }
    };

    setBrand("   QVR Quintar(tm) X4 8450 Processor");
    {
        std::vector<char> buffer(CPUFeatures::kBrandStringBufferSize, 'x');
        features().getBrandString(buffer.data());
        EXPECT_STREQ(buffer.data(), "   QVR Quintar(tm) X4 8450 Processor");
        features().getBrandString(nullptr);  // no buffer: nothing to fill
    }
    reset();

    // Exactly 48 characters and no terminator from the processor: the heap buffer of 49 bytes
    // lets the sanitizer see any write past its end.
    const std::string full(48, 'Q');
    setBrand(full);
    std::vector<char> buffer(CPUFeatures::kBrandStringBufferSize, 'x');
    // The text takes indices 0 to 47, so over the 'x' filling the terminator at index 48 has to be
    // written by the call.
    features().getBrandString(buffer.data());
    EXPECT_EQ(std::string(buffer.data()), full);
}

// The L1 sizes sit in bits 31:24 of leaf 80000005h, data in ECX and instructions in EDX.
TEST_F(Identification, CacheSizesComeFromTheirOwnFields)
{
    // Fields of interest set, every other bit set too, so that a wrong field shows.
    setLeaf(0x80000005, 0, 0, (64u << 24) | 0x00FFFFFF, (32u << 24) | 0x00FFFFFF);
    // L2 is ECX bits 31:16. L3 is EDX bits 31:18 in units of 512, so a field of 4 reads as 2048.
    setLeaf(0x80000006, 0, 0, (512u << 16) | 0xFFFF, (4u << 18) | 0x3FFFF);
    CPUFeatures& f = features();
    EXPECT_EQ(f.getL1DataCacheSize(), 64u);
    EXPECT_EQ(f.getL1InstructionCacheSize(), 32u);
    EXPECT_EQ(f.getL2CacheSize(), 512u);
    EXPECT_EQ(f.getL3CacheSize(), 2048u);
}

// Families 10h and 11h go by EDX bit 7, while families 0Fh and 06h need bits 1 and 2 together.
// Rows with the other rule's bits show that these do not count: bit 7 does not help family 0Fh.
TEST_F(Identification, SpeedTideIsHardwarePStatesAboveFamily0FhAndFidVidControlOtherwise)
{
    constexpr std::uint32_t kFid = 1u << 1, kVid = 1u << 2, kHwPState = 1u << 7;
    struct Case {
        unsigned base, ext;
        std::uint32_t edx;
        bool supported;
    };
    const Case cases[] = {
        {0xF, 1, kHwPState, true},   {0xF, 1, kFid | kVid, false},
        {0xF, 2, kHwPState, true},   {0xF, 0, kFid | kVid, true},
        {0xF, 0, kFid, false},       {0xF, 0, kVid, false},
        {0xF, 0, kHwPState, false},  {6, 0, kFid | kVid, true},
        {0xF, 4, kHwPState, false},  // family 13h is unclassified, so the family-0Fh rule applies
        {0xF, 4, kFid | kVid, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.base << " ext " << c.ext << " edx " << c.edx);
        setLeaf(kLeafSignature, signature(c.base, c.ext));
        setLeaf(kLeafPower, 0, 0, 0, c.edx);
        EXPECT_EQ(features().isSpeedTideSupported(), c.supported);
        reset();
    }
}

TEST_F(Identification, QueriesRunOnTheProcessorTheAccessorIsBoundTo)
{
    setLeaf(kLeafSignature, signature(0xF, 0), 0, 0, 0, 0);
    setLeaf(kLeafSignature, signature(0xF, 1), 0, 0, 0, 3);
    EXPECT_EQ(features(3).getFamilyId(), CPUFeatures::Family10h);
}

using BrandCode = SimulatedProcessor;

// Both sources lead to one six-bit index. A non-zero B8 supplies it as B8[7:5] << 2: A0h gives 5
// << 2 = 14h, which is code 19. With B8 zero the index is B16[11:6]. An index that is not listed
// gives -1, and index 0 gives code 0.
TEST_F(BrandCode, EarlyDecodeTakesB8FirstThenB16)
{
    struct Case {
        unsigned extModel;  // revision index 0 (ext model 0), 3 (1) or 4 (2, 3)
        std::uint8_t b8;
        std::uint16_t b16;
        int code;
    };
    constexpr auto idx = [](unsigned index) { return static_cast<std::uint16_t>(index << 6); };
    const Case cases[] = {
        {2, 0, 0, 0},             // nothing programmed
        {2, 0, idx(0x0A), 11},    // B16[11:6] = 0Ah
        {3, 0x24, 0, 5},          // B8[7:5] = 1 -> index 4
        {0, 0x24, idx(0x0A), 5},  // B8 wins over B16
        {1, 0xA0, 0, 19},         // B8[7:5] = 5 -> index 14h
        {1, 0xC0, 0, 6},          // index 18h
        {2, 0x1F, idx(0x0A), 0},  // B8 programmed with B8[7:5] = 0: index 0, B16 unused
        {0, 0xE0, 0, -1},         // index 1Ch is not listed
        {2, 0, idx(0x01), -1},
        {2, 0, idx(0x06), 8},
        {2, 0, idx(0x24), 8},
        {2, 0, idx(0x0F), 15},
        {2, 0, idx(0x13), 17},
        {2, 0, idx(0x1E), 2},
        {2, 0, idx(0x20), 1},
        {2, 0, idx(0x23), 4},
        {2, 0, idx(0x22), 3},
        {2, 0, idx(0x19), -1},
        {2, 0, idx(0x1F), -1},
        {2, 0, idx(0x28), -1},
        {2, 0, idx(0x29), 16},
        {2, 0, idx(0x3B), 16},
        {2, 0, idx(0x33), 18},
        {2, 0, idx(0x3D), 20},
        {2, 0, idx(0x3E), -1},
        {2, 0, idx(0x3F), -1},
        {2, 0, static_cast<std::uint16_t>(idx(0x0A) | 0xF03F), 11},  // bits outside 11:6 ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "ext model " << c.extModel << " B8 " << int(c.b8) << " B16 " << c.b16);
        setLeaf(kLeafSignature, signature(0xF, 0, 0, c.extModel));
        // B8 is the low byte of EBX. It has to be written after setLeaf, which sets EBX to zero.
        processor().cpuid[kLeafSignature][1] = c.b8;
        setLeaf(kLeafExtSignature, 0, c.b16);
        EXPECT_EQ(features().getBrandCode(), c.code);
        EXPECT_EQ(requestCount(), 0u) << "the early decode reads no PCI register";
        reset();
    }
}

// B16 of the socket decode from String1 (B16[13:9]) and PowerLimit ((B16[8:6] << 1) | B16[14]).
std::uint16_t socketB16(unsigned string1, unsigned powerLimit)
{
    // PowerLimit is split in two: its low bit goes to bit 14, the other three to bits 8:6. String1
    // 2 with PowerLimit 1 gives 0x400 | 0x4000 = 0x4400.
    return static_cast<std::uint16_t>(((powerLimit >> 1) << 6) | (string1 << 9) | ((powerLimit & 1) << 14));
}

// Node n has its northbridge at device 18h + n. Function 3, offset E8h holds the core count less
// one in bits 13:12, so a field of 1 means two cores.
constexpr std::uint8_t kNorthbridgeDevice = 0x18;
constexpr std::uint8_t kCapsFunction = 3;
constexpr std::uint16_t kCapsOffset = 0xE8;

// The code is looked up from package type, core count, String1 and PowerLimit together. Changing
// one value can leave the table: package type 3 with String1 2 and PowerLimit 1 is code 10 for a
// core count field of 1 and -1 for a field of 2.
TEST_F(BrandCode, SocketDecodeOnRevisionsFAndGReadsTheCoreCountOfTheNode)
{
    struct Case {
        unsigned extModel;   // 4, 5, 0Ch: revision F; 6: revision G
        unsigned baseModel;  // package type is its low two bits
        unsigned coreCount, string1, powerLimit;
        int code;
    };
    const Case cases[] = {
        {4, 0, 0, 2, 1, 13},
        {4, 4, 0, 3, 0, 4},
        {6, 0, 1, 2, 3, 14},
        {6, 1, 1, 0, 2, 16},
        {5, 1, 1, 1, 1, 18},
        {0xC, 1, 1, 4, 1, 20},
        {4, 1, 1, 6, 1, 8},
        {4, 3, 0, 4, 1, 5},
        {4, 3, 0, 6, 1, 3},
        {4, 3, 1, 1, 1, 16},
        {4, 3, 1, 2, 1, 10},
        {6, 3, 1, 4, 1, 9},
        {6, 0xF, 1, 6, 15, 8},
        // combinations the table does not list
        {4, 2, 1, 2, 1, -1},
        {4, 1, 0, 0, 1, -1},
        {4, 3, 2, 2, 1, -1},
        {4, 0, 3, 2, 1, -1},
        {4, 0, 0, 5, 1, -1},
        {4, 3, 1, 0x1F, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "ext model " << c.extModel << " model " << c.baseModel << " cores " << c.coreCount
                     << " String1 " << c.string1 << " PowerLimit " << c.powerLimit);
        setLeaf(kLeafSignature, signature(0xF, 0, c.baseModel, c.extModel));
        setLeaf(kLeafExtSignature, 0, socketB16(c.string1, c.powerLimit));
        // The mask leaves bits 13:12 clear for the count and sets the rest as noise; a count field
        // of 1 gives 0xFFFFDFFF.
        setConfig(kNorthbridgeDevice, kCapsFunction, kCapsOffset, 0xFFFFCFFFu | (c.coreCount << 12));
        EXPECT_EQ(features().getBrandCode(), c.code);
        EXPECT_EQ(requestCount(), 1u) << "one configuration read";
        reset();
    }
}

TEST_F(BrandCode, SocketDecodeAsksTheNorthbridgeOfTheProcessorsOwnNode)
{
    setLeaf(kLeafSignature, signature(0xF, 0, 3, 4));
    setLeaf(kLeafExtSignature, 0, socketB16(2, 1));
    setConfig(kNorthbridgeDevice, kCapsFunction, kCapsOffset, 0u << 12);      // node 0: one core
    setConfig(kNorthbridgeDevice + 1, kCapsFunction, kCapsOffset, 1u << 12);  // node 1: two cores
    EXPECT_EQ(features(0, 1).getBrandCode(), 10);
}

TEST_F(BrandCode, SocketDecodeWithoutString1AndPowerLimitIsZeroWithoutAnyPciAccess)
{
    for (unsigned extModel : {4u, 6u}) {
        SCOPED_TRACE(extModel);
        // Every other B16 bit set: only String1 and PowerLimit decide.
        setLeaf(kLeafSignature, signature(0xF, 0, 1, extModel));
        // The complement of 0x7FC0 is 0x803F: String1 and PowerLimit are zero, all other bits are
        // set.
        setLeaf(kLeafExtSignature, 0, static_cast<std::uint16_t>(~socketB16(0x1F, 0xF)));
        setConfig(kNorthbridgeDevice, kCapsFunction, kCapsOffset, 1u << 12);
        EXPECT_EQ(features().getBrandCode(), 0);
        EXPECT_EQ(requestCount(), 0u);
        reset();
    }
}

TEST_F(BrandCode, SocketDecodeWithoutAWayToTheNorthbridgeIsUnrecognised)
{
    // With a readable northbridge these registers give code 10, so the -1 in the checks below
    // comes from the missing access alone.
    setLeaf(kLeafSignature, signature(0xF, 0, 3, 4));
    setLeaf(kLeafExtSignature, 0, socketB16(2, 1));
    setConfig(kNorthbridgeDevice, kCapsFunction, kCapsOffset, 1u << 12);

    features();  // builds the machine and the accessors
    EXPECT_EQ(CPUFeatures(*cpuid_).getBrandCode(), -1);
    EXPECT_EQ(CPUFeatures(*cpuid_, nullptr, pci_.get()).getBrandCode(), -1);
    Node* none = nullptr;
    // A copy loses its node, because the decoder kept in the fixture was built over cpu_ itself.
    CPU detached = cpu_;
    detached.node = none;
    EXPECT_EQ(CPUFeatures(*cpuid_, &detached, pci_.get()).getBrandCode(), -1);

    // A read the driver refuses leaves the core count unknown.
    on_->driver().failConfigRead(sim::PciAddress{0, kNorthbridgeDevice, kCapsFunction}, kCapsOffset);
    // This is the decoder built above, queried for the first time after the refusal was set. A
    // reset() before it would discard the driver holding that refusal.
    EXPECT_EQ(features().getBrandCode(), -1);
}

TEST_F(BrandCode, Family10hDecodesB16Bits14To11)
{
    struct Case {
        unsigned field;
        int code;
    };
    const Case cases[] = {{0, 0}, {1, 15}, {2, 17}, {3, 19}, {4, 9}, {5, -1}, {8, -1}, {0xF, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        setLeaf(kLeafSignature, signature(0xF, 1, 2));
        setLeaf(kLeafExtSignature, 0,
                static_cast<std::uint16_t>((c.field << 11) | 0x87FF));  // noise outside 14:11
        EXPECT_EQ(features().getBrandCode(), c.code);
        reset();
    }
}

TEST_F(BrandCode, OtherFamiliesAndUnclassifiedRevisionsAreUnrecognised)
{
    const std::uint32_t signatures[] = {
        signature(0xF, 2),        // family 11h
        signature(0xF, 0, 0, 9),  // family 0Fh, revision not classified
        signature(6, 0),          // family 6
    };
    for (std::uint32_t s : signatures) {
        SCOPED_TRACE(s);
        setLeaf(kLeafSignature, s);
        // In family 10h this B16 would be field 1, code 15, so the -1 comes from the signature and
        // not from an empty register.
        setLeaf(kLeafExtSignature, 0, 1u << 11);
        EXPECT_EQ(features().getBrandCode(), -1);
        reset();
    }
}

}  // namespace
