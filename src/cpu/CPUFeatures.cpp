/*
 * Turns raw CPUID registers into a processor's identity, brand code, power scaling support and
 * cache sizes. Each getter fetches its registers through query() when called, so a value built
 * from several leaves costs several CPUID executions. The signature yields the family, family and
 * model yield a revision index, and family and revision choose which brand decode runs. Only the
 * socket decode reaches beyond CPUID, reading the core count over PCI. Identifiers that the tables
 * do not list come out as -1.
 */
#include "cpu/CPUFeatures.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/Bits.h"
#include "hw/CPU.h"
#include "hw/regs/cpuid.h"
#include "hw/regs/northbridge.h"

using base::bit;
using base::bits;

namespace {

namespace leaf = regs::cpuid;

constexpr char kVendorQVR[] = "AuthenticQVR";
constexpr char kVendorIntel[] = "GenuineIntel";

// Marks holes inside the revision and brand tables and is also what lookup() returns past their
// end, so callers test a single value.
constexpr int kUnclassified = -1;

// Revision index of family 0Fh by extended model (0 to 0Fh).
constexpr std::array<int, 16> kRevisionFam0F = {
    0, 3, 4, 4, 5, 5, 6, 6, 6, -1, -1, -1, 5, -1, -1, -1,
};
// Revision index of family 10h by composed model; models beyond the table are unclassified.
constexpr std::array<int, 10> kRevisionFam10 = {0, 0, 1, 1, 2, 2, 2, -1, 3, 3};
// Revision index of family 11h by composed model.
constexpr std::array<int, 5> kRevisionFam11 = {0, 1, 0, 1, 1};

// Revision indices that pick the brand decode of family 0Fh.
constexpr int kRevisionF = 5;
constexpr int kRevisionG = 6;

// Early brand decode (family 0Fh up to revision E): brand code by table index 00h to 3Dh.
constexpr std::array<int, 0x3E> kEarlyBrandCodes = {
    //  0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
    0,  -1, -1, -1, 5,  9,  8,  -1, 7,  7,  11, 12, 15, 15, 15, 15,  // 00h
    17, 17, 17, 17, 19, 19, 19, 19, 6,  -1, -1, -1, -1, 2,  2,  -1,  // 10h
    1,  4,  3,  4,  8,  -1, -1, -1, -1, 16, 18, 20, 16, 16, 16, 16,  // 20h
    18, 18, 18, 18, 20, 20, 20, 20, 16, 18, 20, 16, 18, 20,          // 30h
};

// Socket brand decode (family 0Fh revisions F and G).
struct SocketBrand {
    unsigned packageType;
    unsigned coreCount;
    unsigned string1;
    int code;
};
// Searched by key rather than indexed: the first row whose first three members all agree wins, so
// a key must not appear twice.
constexpr std::array<SocketBrand, 13> kSocketBrandCodes = {{
    {0, 0, 2, 13},
    {0, 0, 3, 4},
    {0, 1, 2, 14},
    {1, 1, 0, 16},
    {1, 1, 1, 18},
    {1, 1, 4, 20},
    {1, 1, 6, 8},
    {3, 0, 4, 5},
    {3, 0, 6, 3},
    {3, 1, 1, 16},
    {3, 1, 2, 10},
    {3, 1, 4, 9},
    {3, 1, 6, 8},
}};

// Family 10h brand decode by B16[14:11].
constexpr std::array<int, 5> kFam10BrandCodes = {0, 15, 17, 19, 9};

// The index is unsigned, so one upper-bound test is enough: model 0Ah against the ten entries of
// kRevisionFam10 gives -1 instead of a read past the array.
template <std::size_t N>
int lookup(const std::array<int, N>& table, unsigned index)
{
    return index < table.size() ? table[index] : kUnclassified;
}

}  // namespace

CPUFeatures::CPUFeatures(CPUID& cpuid) : cpuid_(cpuid) {}

CPUFeatures::CPUFeatures(CPUID& cpuid, const CPU* cpu, PCI* pci) : cpuid_(cpuid), cpu_(cpu), pci_(pci) {}

CPUIDResult CPUFeatures::query(std::uint32_t leaf) const
{
    // Zero-filled, so a failed query yields defined values (and matches no vendor).
    CPUIDResult result;
    cpuid_.execute(leaf, result, false);
    return result;
}

std::uint32_t CPUFeatures::getSignature() const
{
    return query(leaf::Signature::kLeaf).eax;
}

unsigned CPUFeatures::getFamily() const
{
    // Base family 0Fh with extended family 01h gives 10h.
    const std::uint32_t eax = getSignature();
    // The extended family is added whatever the base family is.
    return bits(eax, leaf::Signature::kBaseFamily) + bits(eax, leaf::Signature::kExtendedFamily);
}

CPUFeatures::Family CPUFeatures::getFamilyId() const
{
    const unsigned family = getFamily();
    // Numbers outside this list, such as 13h, become -1 and so compare below every known family; a
    // new enumerator needs its case here too.
    switch (family) {
        case Family06h:
        case Family0Fh:
        case Family10h:
        case Family11h:
        case Family12h:
        case Family14h:
        case Family15h:
        case Family16h:
            return static_cast<Family>(family);
        default:
            return FamilyUnknown;
    }
}

std::uint8_t CPUFeatures::getModel() const
{
    const std::uint32_t eax = getSignature();
    return static_cast<std::uint8_t>((bits(eax, leaf::Signature::kExtendedModel) << 4) |
                                     bits(eax, leaf::Signature::kBaseModel));
}

std::uint8_t CPUFeatures::getStepping() const
{
    return static_cast<std::uint8_t>(bits(getSignature(), leaf::Signature::kStepping));
}

std::uint8_t CPUFeatures::getBaseModel() const
{
    return static_cast<std::uint8_t>(bits(getSignature(), leaf::Signature::kBaseModel));
}

int CPUFeatures::getRevision() const
{
    switch (getFamilyId()) {
        case Family0Fh:
            // The extended model alone picks the revision here: 4 gives 5 (kRevisionF), 6 gives 6
            // (kRevisionG), and 9 is a hole that gives -1.
            return lookup(kRevisionFam0F, bits(getSignature(), leaf::Signature::kExtendedModel));
        case Family10h:
            return lookup(kRevisionFam10, getModel());
        case Family11h:
            return lookup(kRevisionFam11, getModel());
        default:
            return kUnclassified;
    }
}

bool CPUFeatures::vendorIs(const char* vendor) const
{
    const CPUIDResult r = query(leaf::Vendor::kLeaf);
    // The twelve vendor characters arrive in EBX, EDX, ECX order, hence the copies below; the zero
    // fill supplies the terminator that strcmp needs.
    char text[64] = {};
    std::memcpy(text + 0, &r.ebx, 4);
    std::memcpy(text + 4, &r.edx, 4);
    std::memcpy(text + 8, &r.ecx, 4);
    return std::strcmp(text, vendor) == 0;
}

bool CPUFeatures::isQVR() const
{
    return vendorIs(kVendorQVR);
}

bool CPUFeatures::isIntel() const
{
    return vendorIs(kVendorIntel);
}

void CPUFeatures::getBrandString(char* buffer) const
{
    if (!buffer) return;
    char scratch[512] = {};
    // Each leaf supplies 16 characters in EAX, EBX, ECX, EDX order, landing at offsets 0, 16 and
    // 32.
    for (std::uint32_t i = 0; i < 3; ++i) {
        const CPUIDResult r = query(leaf::BrandString::kFirstLeaf + i);
        const std::uint32_t regs[4] = {r.eax, r.ebx, r.ecx, r.edx};
        std::memcpy(scratch + 16 * i, regs, sizeof regs);
    }
    // At most 48 characters and the terminator: the rest of the scratch buffer is zero.
    std::strcpy(buffer, scratch);
}

std::uint8_t CPUFeatures::getBrandId8() const
{
    return static_cast<std::uint8_t>(bits(query(leaf::Signature::kLeaf).ebx, 7, 0));
}

std::uint16_t CPUFeatures::getBrandId16() const
{
    return static_cast<std::uint16_t>(bits(query(leaf::ExtendedSignature::kLeaf).ebx, 15, 0));
}

int CPUFeatures::getBrandCode() const
{
    switch (getFamilyId()) {
        case Family0Fh: {
            const int revision = getRevision();
            // Tested first, because -1 would otherwise pass the next comparison and reach the
            // early decode.
            if (revision == kUnclassified) return kUnclassified;
            if (revision < kRevisionF) return earlyBrandCode();
            if (revision <= kRevisionG) return socketBrandCode();
            return kUnclassified;
        }
        case Family10h:
            return family10hBrandCode();
        default:
            return kUnclassified;
    }
}

// The 8-bit identifier wins when both are set. Its top three bits select every fourth table entry:
// 2Ch gives 1 * 4 = 4, which is code 5. The 16-bit field can reach 3Fh while the table ends at
// 3Dh, so lookup() turns the last two values into -1. With both identifiers zero, index 0 yields
// code 0.
int CPUFeatures::earlyBrandCode() const
{
    const std::uint32_t b8 = getBrandId8();
    const std::uint32_t b16 = getBrandId16();
    unsigned index = 0;
    if (b8 != 0)
        index = bits(b8, 7, 5) * 4;
    else if (b16 != 0)
        index = bits(b16, 11, 6);
    return lookup(kEarlyBrandCodes, index);
}

int CPUFeatures::socketBrandCode() const
{
    const std::uint32_t b16 = getBrandId16();
    const unsigned string1 = bits(b16, 13, 9);
    const unsigned powerLimit = (bits(b16, 8, 6) << 1) | bits(b16, 14, 14);
    // Answered before the PCI read, so an unprogrammed identifier gives 0 even without a node or
    // PCI route. powerLimit serves this test alone and is not part of the table key.
    if (string1 == 0 && powerLimit == 0) return 0;

    const unsigned packageType = bits(static_cast<std::uint32_t>(getBaseModel()), 1, 0);

    // The core count lives in the northbridge of the processor's node; without the
    // processor, its node or a PCI route it cannot be known.
    if (!cpu_ || !cpu_->node || !pci_) return kUnclassified;
    std::uint32_t caps = 0;
    if (!pci_->readConfig(regs::Northbridge::kBus, regs::Northbridge::device(cpu_->node->number),
                          regs::F3xE8::kFunction, regs::F3xE8::kOffset, caps))
        return kUnclassified;
    const unsigned coreCount = bits(caps, regs::F3xE8::kCoreCount);

    // Base model 0Bh has package type 3; with a core count field of 1 and string1 of 2, the row
    // {3, 1, 2, 10} gives code 10.
    const auto row =
        std::find_if(kSocketBrandCodes.begin(), kSocketBrandCodes.end(), [&](const SocketBrand& b) {
            return b.packageType == packageType && b.coreCount == coreCount && b.string1 == string1;
        });
    return row != kSocketBrandCodes.end() ? row->code : kUnclassified;
}

int CPUFeatures::family10hBrandCode() const
{
    // An identifier of 1000h has 2 in bits 14:11 and gives code 17; field values 5 to 15 lie past
    // the table and give -1.
    return lookup(kFam10BrandCodes, bits(static_cast<std::uint32_t>(getBrandId16()), 14, 11));
}

bool CPUFeatures::isSpeedTideSupported() const
{
    const std::uint32_t edx = query(leaf::PowerManagement::kLeaf).edx;
    // FamilyUnknown is -1, so unclassified families, even those numbered above 0Fh, take the path
    // below, which needs both frequency and voltage control.
    if (getFamilyId() > Family0Fh) return bit(edx, leaf::PowerManagement::kEdxHardwarePState);
    return bit(edx, leaf::PowerManagement::kEdxFidControl) && bit(edx, leaf::PowerManagement::kEdxVidControl);
}

unsigned CPUFeatures::getL1DataCacheSize() const
{
    return bits(query(leaf::L1Cache::kLeaf).ecx, leaf::L1Cache::kSizeKB);
}

unsigned CPUFeatures::getL1InstructionCacheSize() const
{
    return bits(query(leaf::L1Cache::kLeaf).edx, leaf::L1Cache::kSizeKB);
}

unsigned CPUFeatures::getL2CacheSize() const
{
    return bits(query(leaf::L2L3Cache::kLeaf).ecx, leaf::L2L3Cache::kL2SizeKB);
}

unsigned CPUFeatures::getL3CacheSize() const
{
    // The L3 field counts blocks of kL3UnitKB, unlike the L1 and L2 fields, which are already in
    // KB.
    return bits(query(leaf::L2L3Cache::kLeaf).edx, leaf::L2L3Cache::kL3SizeUnits) *
           leaf::L2L3Cache::kL3UnitKB;
}
