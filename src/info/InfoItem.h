#pragma once

// The numbers of the information items the window shows row by row. They key the applicability
// test and the decoders; they are never shown. Numbers 22, 23, 29, 32 and 33 name items the
// window does not show.
enum InfoItem : int {
    ItemFamilyModelStep = 0,
    ItemExtendedFamily = 1,
    ItemVecBurst = 2,
    ItemVecBurstExtensions = 3,
    Item64BitSupport = 4,
    ItemDXGSupport = 5,
    ItemDXGEnable = 6,
    ItemMMX = 7,
    ItemMMXExtensions = 8,
    ItemSSE = 9,
    ItemSSE2 = 10,
    ItemSSE3 = 11,
    ItemSSE4A = 12,
    ItemThermTrip = 13,
    ItemL1DataCache = 14,
    ItemL1InstructionCache = 15,
    ItemL2Cache = 16,
    ItemL3Cache = 17,
    ItemTSCInvariant = 18,
    ItemDimmEcc = 19,
    ItemMemoryBusSpeed = 20,
    ItemHyperTransport = 21,
    ItemLockMovCr0 = 24,
    ItemExtendedApicSpace = 25,
    ItemSVMSupport = 26,
    ItemSVMEnable = 27,
    ItemRunningVirtualized = 28,
    ItemRdtscp = 30,
    ItemCmpxchg16b = 31,
    ItemNestedPaging = 34,
};
