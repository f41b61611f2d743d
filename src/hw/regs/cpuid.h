#pragma once

#include <cstdint>

#include "base/Bits.h"

// CPUID leaves of QVR processors that more than one part of the tool reads, with the fields
// beneath their leaf and register. Bit positions count within the 32-bit register named.

namespace regs::cpuid {

// 0000_0000h: highest standard leaf in EAX, vendor text in EBX, EDX, ECX.
struct Vendor {
    static constexpr std::uint32_t kLeaf = 0x00000000;
};

// 0000_0001h: signature in EAX, brand identifier and initial APIC ID in EBX, features in ECX/EDX.
struct Signature {
    static constexpr std::uint32_t kLeaf = 0x00000001;
    static constexpr base::BitField kStepping{3, 0};
    static constexpr base::BitField kBaseModel{7, 4};
    static constexpr base::BitField kBaseFamily{11, 8};
    static constexpr base::BitField kExtendedModel{19, 16};
    static constexpr base::BitField kExtendedFamily{27, 20};
    // The base family whose processors add the extended family and model.
    static constexpr std::uint32_t kExtendingBaseFamily = 0xF;

    static constexpr unsigned kEcxSSE3 = 0;
    static constexpr unsigned kEcxCmpxchg16b = 13;
    static constexpr unsigned kEdxMMX = 23;
    static constexpr unsigned kEdxSSE = 25;
    static constexpr unsigned kEdxSSE2 = 26;
};

// 8000_0001h: extended signature in EAX (same fields as 0000_0001h), 16-bit brand identifier in
// EBX, extended features in ECX/EDX.
struct ExtendedSignature {
    static constexpr std::uint32_t kLeaf = 0x80000001;

    static constexpr unsigned kEcxSVM = 2;
    static constexpr unsigned kEcxExtApicSpace = 3;
    static constexpr unsigned kEcxAltMovCr8 = 4;
    static constexpr unsigned kEcxSSE4A = 6;
    static constexpr unsigned kEcxPrefetch = 8;
    static constexpr unsigned kEdxNoExecute = 20;
    static constexpr unsigned kEdxMMXExt = 22;
    static constexpr unsigned kEdxRdtscp = 27;
    static constexpr unsigned kEdxLongMode = 29;
    static constexpr unsigned kEdxVecBurstExt = 30;
    static constexpr unsigned kEdxVecBurst = 31;
};

// 8000_0002h to 8000_0004h: the processor name, 16 bytes per leaf.
struct BrandString {
    static constexpr std::uint32_t kFirstLeaf = 0x80000002;
};

// 8000_0005h: L1 caches.
struct L1Cache {
    static constexpr std::uint32_t kLeaf = 0x80000005;
    static constexpr base::BitField kSizeKB{31, 24};  // ECX data, EDX instruction
};

// 8000_0006h: L2 cache in ECX, L3 cache in EDX.
struct L2L3Cache {
    static constexpr std::uint32_t kLeaf = 0x80000006;
    static constexpr base::BitField kL2SizeKB{31, 16};
    static constexpr base::BitField kL3SizeUnits{31, 18};
    static constexpr unsigned kL3UnitKB = 512;
};

// 8000_0007h EDX: advanced power management.
struct PowerManagement {
    static constexpr std::uint32_t kLeaf = 0x80000007;
    static constexpr unsigned kEdxFidControl = 1;
    static constexpr unsigned kEdxVidControl = 2;
    static constexpr unsigned kEdxThermTrip = 3;
    static constexpr unsigned kEdx100MHzSteps = 6;
    static constexpr unsigned kEdxHardwarePState = 7;
    static constexpr unsigned kEdxInvariantTsc = 8;
};

// 8000_0008h: address sizes in EAX, core count in ECX.
struct AddressSizes {
    static constexpr std::uint32_t kLeaf = 0x80000008;
    static constexpr base::BitField kPhysicalBits{7, 0};
    static constexpr base::BitField kLinearBits{15, 8};
};

// 8000_000Ah EDX: secure virtual machine features.
struct SVMFeatures {
    static constexpr std::uint32_t kLeaf = 0x8000000A;
    static constexpr unsigned kEdxNestedPaging = 0;
};

}  // namespace regs::cpuid
