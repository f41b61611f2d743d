#pragma once

#include <QString>
#include <map>
#include <ostream>
#include <string>
#include <vector>

// The information rows of the shipped machines, worked out by hand from each machine's registers
// (machines/README.md decodes them register by register): the rows in build order and the value
// every core shows.
// QStrings in test messages as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace expected_rows {

// The rows of every node in build order, on a machine with an L3 row, a max speed row ("Startup
// Speed" on FX parts) and no TLB workaround rows; "" is the place of the HyperTransport links.
inline const std::vector<QString> kRowsWithL3 = {
    "Processor Name",
    "Current Processor Speed",
    "Max Speed",
    "Family.Model.Step",
    "Extended Family",
    "64-bit support",
    "DXG Support",
    "DXG Enable",
    "VecBurst!(tm) support",
    "VecBurst!(tm) Extensions support",
    "MMX(tm) support",
    "MMX(tm) Extensions support",
    "SSE support",
    "SSE2 support",
    "SSE3 support",
    "SSE4A support",
    "THERMTRIP support",
    "TSC Invariant",
    "CMPXCHG16B support",
    "RDTSCP support",
    "Secure Virtual Mode support",
    "Secure Virtual Mode Enable",
    "Running Virtualized environment",
    "Nested Paging Support",
    "Extended APIC Space",
    "LOCK MOV CR0",
    "L1 Data Cache Size",
    "L1 Instruction Cache Size",
    "L2 Cache Size",
    "L3 Cache Size",
    "QVR SpeedTide!(tm) Capable ",
    "DIMM ECC Enable",
    "Memory Bus Speed",
    "",
};

// Rows whose values differ from core to core or are not core values: checked on their own.
inline bool isPerCoreRow(const QString& description)
{
    return description == "Current Processor Speed" || description == "Max Speed" ||
           description == "Startup Speed" || description.isEmpty() || description == "TLB Workaround";
}

using Values = std::map<QString, QString>;  // by description; rows of isPerCoreRow left out

// The default machine (family 10h model 4): CPUID 1 EDX 178BFBFFh (MMX, SSE, SSE2), ECX 00802009h
// (SSE3, CMPXCHG16B); 8000_0001h ECX 37FFh (SSE4A, SVM, extended APIC, LOCK MOV CR0), EDX
// EFD3FBFFh (VecBurst and extensions, long mode, RDTSCP, MMX extensions, NX); 8000_0007h EDX 1F9h
// (hardware P-states, THERMTRIP, invariant TSC); 8000_000Ah EDX 0Fh; EFER D01h (bit 11 set, bit
// 12 clear); C001_1006h zero; caches 40h, 40h, 200h KB and 4 L3 units; F2x90 bit 19 clear (no
// ECC), F2x94 MemClk 3 of the DDR2 table.
inline Values family10hDefault()
{
    return {
        {"Processor Name", "QVR Quintar(tm) X4 8450 Processor"},
        {"Family.Model.Step", "0x 10.4.2"},
        {"Extended Family", "0x 1"},
        {"64-bit support", "yes"},
        {"DXG Support", "yes"},
        {"DXG Enable", "yes"},
        {"VecBurst!(tm) support", "yes"},
        {"VecBurst!(tm) Extensions support", "yes"},
        {"MMX(tm) support", "yes"},
        {"MMX(tm) Extensions support", "yes"},
        {"SSE support", "yes"},
        {"SSE2 support", "yes"},
        {"SSE3 support", "yes"},
        {"SSE4A support", "yes"},
        {"THERMTRIP support", "yes"},
        {"TSC Invariant", "yes"},
        {"CMPXCHG16B support", "yes"},
        {"RDTSCP support", "yes"},
        {"Secure Virtual Mode support", "yes"},
        {"Secure Virtual Mode Enable", "no"},
        {"Running Virtualized environment", "no"},
        {"Nested Paging Support", "yes"},
        {"Extended APIC Space", "yes"},
        {"LOCK MOV CR0", "yes"},
        {"L1 Data Cache Size", "64 KBytes"},
        {"L1 Instruction Cache Size", "64 KBytes"},
        {"L2 Cache Size", "512 KBytes"},
        {"L3 Cache Size", "2 MBytes"},
        {"QVR SpeedTide!(tm) Capable ", "yes"},
        {"DIMM ECC Enable", "no"},
        {"Memory Bus Speed", "400 MHz"},
    };
}

inline Values changed(Values values, const Values& changes)
{
    for (const auto& [description, value] : changes) {
        if (value.isNull())
            values.erase(description);
        else
            values[description] = value;
    }
    return values;
}

inline const QString kNotAvailable = "Not Available";
inline const QString kNoRow;  // the row does not exist

struct MachineValues {
    std::string machine;
    Values values;  // the same on every core of every node
};

inline std::vector<MachineValues> shippedMachineValues()
{
    const Values fam10h = family10hDefault();
    return {
        {"default", fam10h},
        // Model 2, EFER 1D01h: SVM enabled; L3 4 units.
        {"family-10h-two-socket",
         changed(fam10h, {{"Processor Name", "QVR Quintar(tm) 2440 Quad-Core Processor"},
                          {"Family.Model.Step", "0x 10.2.2"},
                          {"Secure Virtual Mode Enable", "yes"},
                          {"DIMM ECC Enable", "yes"},       // F2x90 00080800h
                          {"Memory Bus Speed", "333 MHz"}}  // F2x94 MemClk 2, DDR2
                 )},
        // Model 9; L3 0028A140h: 10 units, 5120 KB.
        {"family-10h-multi-node",
         changed(fam10h, {{"Processor Name", "QVR Quintar(tm) 6620 Twelve-Core Processor"},
                          {"Family.Model.Step", "0x 10.9.1"},
                          {"L3 Cache Size", "5 MBytes"},
                          {"DIMM ECC Enable", "yes"},       // F2x90 00080000h
                          {"Memory Bus Speed", "667 MHz"}}  // F2x94 010Dh: MemClk 5, DDR3
                 )},
        {"family-10h-eight-node",
         changed(fam10h, {{"Processor Name", "QVR Quintar(tm) 6436 Eight-Core Processor"},
                          {"Family.Model.Step", "0x 10.9.1"},
                          {"L3 Cache Size", "5 MBytes"},
                          {"DIMM ECC Enable", "yes"},       // F2x90 00080000h
                          {"Memory Bus Speed", "533 MHz"}}  // F2x94 010Ch: MemClk 4, DDR3
                 )},
        // L3 0030A140h: 12 units, 6144 KB.
        {"family-10h-numbering", changed(fam10h, {{"Processor Name", "QVR Solvex(tm) II X4 870 Processor"},
                                                  {"Family.Model.Step", "0x 10.4.3"},
                                                  {"L3 Cache Size", "6 MBytes"},
                                                  {"Memory Bus Speed", "533 MHz"}})},  // MemClk 4, DDR2
        // Model 6: no L3 row; no name string; L2 0400h KB.
        {"family-10h-no-l3", changed(fam10h, {{"Processor Name", ""},
                                              {"Family.Model.Step", "0x 10.6.2"},
                                              {"L2 Cache Size", "1 MBytes"},
                                              {"L3 Cache Size", kNoRow},
                                              {"Memory Bus Speed", "533 MHz"}})},  // MemClk 4, DDR3
        // Family 0Fh revision E (index 4): items 24 to 27, 30, 31 need revision F, items 12, 17, 28
        // and 34 a later family. 8000_0001h EDX E3D3FBFFh, 8000_0007h EDX 3Fh (FID and VID
        // control, THERMTRIP, no invariant TSC), L2 0400h KB.
        {"family-0fh-rev-e",
         changed(fam10h, {{"Processor Name", "QVR Varnel(tm) 64 X2 Dual Core Processor 4400+"},
                          {"Family.Model.Step", "0x F.2B.1"},
                          {"Extended Family", "0x 0"},
                          {"TSC Invariant", "no"},
                          {"SSE4A support", kNotAvailable},
                          {"L3 Cache Size", kNotAvailable},
                          {"Running Virtualized environment", kNotAvailable},
                          {"Nested Paging Support", kNotAvailable},
                          {"LOCK MOV CR0", kNotAvailable},
                          {"Extended APIC Space", kNotAvailable},
                          {"Secure Virtual Mode support", kNotAvailable},
                          {"Secure Virtual Mode Enable", kNotAvailable},
                          {"RDTSCP support", kNotAvailable},
                          {"CMPXCHG16B support", kNotAvailable},
                          {"L2 Cache Size", "1 MBytes"},
                          {"Memory Bus Speed", "200 MHz"}})},  // F2x94 MemClk 0 of the family 0Fh table
        // Family 11h: 8000_0001h ECX 31Fh with bit 6 clear, inverted: SSE4A yes; 8000_000Ah EDX 0:
        // no nested paging; EFER 1D01h; L2 0400h KB, no L3 units.
        {"family-11h", changed(fam10h, {{"Processor Name", "QVR Mavrek-II X2 Ultra Dual-Core Mobile UM-46"},
                                        {"Family.Model.Step", "0x 11.3.1"},
                                        {"Extended Family", "0x 2"},
                                        {"Secure Virtual Mode Enable", "yes"},
                                        {"Nested Paging Support", "no"},
                                        {"L2 Cache Size", "1 MBytes"},
                                        {"L3 Cache Size", "0 KBytes"},
                                        // F2x94 MemClk 2 (333), F3xD4 NbFid 0Eh: PLL table row 22
                                        {"Memory Bus Speed", "314 MHz"}})},
    };
}

}  // namespace expected_rows
