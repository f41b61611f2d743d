#pragma once

#include <cstdint>

#include "base/Bits.h"

// Model-specific registers of QVR processors that more than one part of the tool names, each
// with its fields beneath it. Bit positions count in the whole 64-bit value; the accessors hand
// it over in two halves (base::joinHalves puts them together). Parts that decode a register add
// its fields here; the simulator keeps its own names on purpose (its driver says why).

namespace regs {

// MSR C000_0080h, EFER: extended feature enable.
struct Efer {
    static constexpr std::uint32_t kNumber = 0xC0000080;
    static constexpr unsigned kNoExecuteEnable = 11;
    static constexpr unsigned kSecureVirtualMachineEnable = 12;
};

// MSR C001_0015h, HWCR: hardware configuration. Bit 3 is one half of the family 10h TLB
// workaround.
struct Hwcr {
    static constexpr std::uint32_t kNumber = 0xC0010015;
    static constexpr unsigned kTlbWorkaround = 3;
};

// MSR C001_1023h, BU_CFG: bus unit configuration. Bit 1 is the other half of the TLB workaround.
struct BuCfg {
    static constexpr std::uint32_t kNumber = 0xC0011023;
    static constexpr unsigned kTlbWorkaround = 1;
};

// MSR C001_1006h: bit 7 is set when the processor runs under a hypervisor.
struct GuestStatus {
    static constexpr std::uint32_t kNumber = 0xC0011006;
    static constexpr unsigned kRunningVirtualized = 7;
};

// MSR C001_001Fh, NB_CFG: northbridge configuration.
struct NbCfg {
    static constexpr std::uint32_t kNumber = 0xC001001F;
    // Bit 46: the configuration ports 0CF8h/0CFCh reach the extended registers (address
    // bits 27:24).
    static constexpr unsigned kExtendedConfigPorts = 46;
    // Bit 33 (family 11h): configuration requests reach the extended registers.
    static constexpr unsigned kEnableExtendedConfig = 33;
    // Bit 54: the core number sits in the low bits of the APIC ID.
    static constexpr unsigned kLowCoreBits = 54;
};

// MSR C001_0058h: base of memory-mapped configuration space.
struct MmioConfigBase {
    static constexpr std::uint32_t kNumber = 0xC0010058;
};

// MSR C001_0042h: FID/VID status (family 0Fh). The VID fields are one bit wider from
// revision F on.
struct FidVidStatus {
    static constexpr std::uint32_t kNumber = 0xC0010042;

    static constexpr base::BitField kCurrentFid{5, 0};
    static constexpr base::BitField kStartFid{13, 8};
    static constexpr base::BitField kMaxFid{21, 16};
    static constexpr base::BitField kCurrentVid{36, 32};
    static constexpr base::BitField kCurrentVidRevF{37, 32};
    static constexpr base::BitField kStartVid{44, 40};
    static constexpr base::BitField kStartVidRevF{45, 40};
    static constexpr base::BitField kMaxVid{52, 48};
    static constexpr base::BitField kMaxVidRevF{53, 48};
    static constexpr base::BitField kMaxRampVid{60, 56};  // before revision F
};

// MSR C001_0062h: P-state control (families 10h and 11h).
struct PStateControl {
    static constexpr std::uint32_t kNumber = 0xC0010062;
};

// MSR C001_0063h: P-state status (families 10h and 11h).
struct PStateStatus {
    static constexpr std::uint32_t kNumber = 0xC0010063;
    static constexpr base::BitField kCurPstate{2, 0};
};

// MSRs C001_0064h and up: one P-state register per P-state; five on family 10h (to C001_0068h),
// eight on family 11h (to C001_006Bh).
struct PStateRegisters {
    static constexpr std::uint32_t kFirst = 0xC0010064;
    static constexpr unsigned kCountFamily10h = 5;
    static constexpr unsigned kCountFamily11h = 8;

    static constexpr base::BitField kCpuFid{5, 0};
    static constexpr base::BitField kCpuDid{8, 6};
    static constexpr base::BitField kCpuVid{15, 9};
    static constexpr unsigned kNbDid = 22;              // family 10h
    static constexpr base::BitField kNbVid{31, 25};     // family 10h
    static constexpr base::BitField kIddValue{39, 32};  // current value
    static constexpr base::BitField kIddDiv{41, 40};    // current divisor
    static constexpr unsigned kPstateEn = 63;
};

// MSR C001_0071h: COFVID status (families 10h and 11h).
struct CofVidStatus {
    static constexpr std::uint32_t kNumber = 0xC0010071;

    static constexpr base::BitField kMaxVid{41, 35};     // highest voltage
    static constexpr base::BitField kMinVid{48, 42};     // lowest voltage
    static constexpr base::BitField kMaxCpuCof{54, 49};  // highest core frequency
};

}  // namespace regs
