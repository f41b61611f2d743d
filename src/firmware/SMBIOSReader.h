#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Memory;

// The BIOS vendor, version and release date from the firmware's SMBIOS tables (2.x entry
// point). The tables are read once, when the reader is made, through a physical memory
// accessor; firmware data is not trusted, so every read stays inside the table the entry
// point describes and the walk ends at the table's end, after its structure count or at the
// end-of-table structure, whichever comes first.
//
// One reader serves the process (getInstance/releaseInstance); tests make their own.
class SMBIOSReader {
public:
    static constexpr char kUnknown[] = "Unknown";

    // The process-wide reader, made over `memory` on the first call; later calls ignore the
    // argument. A null accessor gives a reader that answers "Unknown".
    static SMBIOSReader& getInstance(Memory* memory);
    // Destroys the process-wide reader; the next getInstance reads the tables again.
    static void releaseInstance();

    explicit SMBIOSReader(Memory* memory);
    SMBIOSReader(const SMBIOSReader&) = delete;
    SMBIOSReader& operator=(const SMBIOSReader&) = delete;

    // The strings of the first BIOS information structure as the firmware stores them, or
    // "Unknown" when the structure or the string is not there.
    std::string getBIOSVendor() const;
    std::string getBIOSVersion() const;
    std::string getBIOSReleaseDate() const;

    // Whether the whole table was walked. A failed read or a damaged structure ends the walk
    // early; what was kept before it stays.
    bool found() const { return found_; }

private:
    static constexpr std::size_t kEntryPointCopy = 32;
    static constexpr std::size_t kBiosInformationCopy = 18;

    void read();
    void walk(std::uint32_t tableAddress, std::uint16_t tableLength, std::uint16_t structureCount);
    std::string biosString(std::size_t numberOffset) const;

    bool found_ = false;
    Memory* memory_ = nullptr;
    std::uint64_t entryPointAddress_ = 0;
    std::array<std::uint8_t, kEntryPointCopy> entryPoint_{};
    std::array<std::uint8_t, kBiosInformationCopy> biosInformation_{};
    std::vector<std::string> biosStrings_;
    bool biosInformationKept_ = false;

    static std::unique_ptr<SMBIOSReader> instance_;
};
