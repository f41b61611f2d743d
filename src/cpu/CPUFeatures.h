#pragma once

#include <cstdint>

#include "hw/accessors.h"

struct CPU;

// Identification of one processor over its CPUID accessor: vendor, family, model,
// revision, brand identifiers, frequency/voltage scaling support and cache sizes.
// Stateless: every operation queries CPUID when it is called, on whatever processor the
// accessor is bound to. Owns none of its three references.
class CPUFeatures {
public:
    // Values are the CPUID family numbers, so families compare in order.
    enum Family : int {
        FamilyUnknown = -1,
        Family06h = 0x06,
        Family0Fh = 0x0F,
        Family10h = 0x10,
        Family11h = 0x11,
        Family12h = 0x12,
        Family14h = 0x14,
        Family15h = 0x15,
        Family16h = 0x16,
    };

    explicit CPUFeatures(CPUID& cpuid);
    // cpu and pci are needed only to decode the brand code of family 0Fh revisions F and G.
    CPUFeatures(CPUID& cpuid, const CPU* cpu, PCI* pci);

    std::uint32_t getSignature() const;
    unsigned getFamily() const;
    Family getFamilyId() const;
    std::uint8_t getModel() const;
    std::uint8_t getStepping() const;
    // Silicon revision within family 0Fh, 10h or 11h; -1 when not classified.
    int getRevision() const;

    bool isQVR() const;
    bool isIntel() const;

    // Copies the processor name into buffer (at least kBrandStringBufferSize bytes) as
    // the processor stores it, untrimmed. Does nothing when buffer is null.
    void getBrandString(char* buffer) const;
    static constexpr unsigned kBrandStringBufferSize = 49;

    // 0: no brand identifier programmed; -1: identifiers not recognised.
    int getBrandCode() const;
    std::uint8_t getBaseModel() const;
    std::uint8_t getBrandId8() const;
    std::uint16_t getBrandId16() const;

    bool isSpeedTideSupported() const;

    // Sizes in KB.
    unsigned getL1DataCacheSize() const;
    unsigned getL1InstructionCacheSize() const;
    unsigned getL2CacheSize() const;
    unsigned getL3CacheSize() const;

private:
    CPUIDResult query(std::uint32_t leaf) const;
    bool vendorIs(const char* vendor) const;
    int earlyBrandCode() const;
    int socketBrandCode() const;
    int family10hBrandCode() const;

    CPUID& cpuid_;
    const CPU* cpu_ = nullptr;
    PCI* pci_ = nullptr;
};
