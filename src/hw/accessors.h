#pragma once

#include <cstdint>
#include <memory>

// The seven register accessor interfaces. The rest of the system holds pointers to these
// only and never knows how a register is reached. Operations answer false on failure and
// never throw; outputs are written only on success (a failed MSR read gives zero in both
// halves). The order of the virtual operations is part of the contract.

struct CPU;

// The four results of one CPUID execution.
struct CPUIDResult {
    std::uint32_t eax = 0;
    std::uint32_t ebx = 0;
    std::uint32_t ecx = 0;
    std::uint32_t edx = 0;
};

class CPUID {
public:
    virtual ~CPUID() = default;
    virtual void bindProcessor(const CPU* cpu) = 0;
    virtual bool isSupported() = 0;
    virtual bool execute(std::uint32_t leaf, CPUIDResult& result, bool unpinned = false) = 0;
};

class MSR {
public:
    virtual ~MSR() = default;
    // A new accessor of the same implementation, bound to the same processor; the caller owns it.
    virtual std::unique_ptr<MSR> clone() = 0;
    virtual void bindProcessor(const CPU* cpu) = 0;
    virtual bool read(std::uint32_t msr, std::uint32_t& high, std::uint32_t& low, std::uint32_t aux1 = 0,
                      std::uint32_t aux2 = 0, bool unpinned = false) = 0;
    virtual bool write(std::uint32_t msr, std::uint32_t high, std::uint32_t low, std::uint32_t aux1 = 0,
                       std::uint32_t aux2 = 0, bool unpinned = false) = 0;
    virtual bool auxiliaryFlag() = 0;
};

class IO {
public:
    virtual ~IO() = default;
    virtual void bindProcessor(const CPU* cpu) = 0;
    // 32-bit accesses that never pin, whatever the binding.
    virtual bool read(std::uint16_t port, std::uint32_t& value) = 0;
    virtual bool write(std::uint16_t port, std::uint32_t value) = 0;
    virtual bool read8(std::uint16_t port, std::uint8_t& value, bool unpinned = false) = 0;
    virtual bool write8(std::uint16_t port, std::uint8_t value, bool unpinned = false) = 0;
    virtual bool read16(std::uint16_t port, std::uint16_t& value, bool unpinned = false) = 0;
    virtual bool write16(std::uint16_t port, std::uint16_t value, bool unpinned = false) = 0;
    virtual bool read32(std::uint16_t port, std::uint32_t& value, bool unpinned = false) = 0;
    virtual bool write32(std::uint16_t port, std::uint32_t value, bool unpinned = false) = 0;
};

class Memory {
public:
    virtual ~Memory() = default;
    virtual void bindProcessor(const CPU* cpu) = 0;
    virtual bool read(std::uint32_t addressHigh, std::uint32_t addressLow, void* destination,
                      std::uint32_t length, bool unpinned = false) = 0;
    virtual bool write(std::uint32_t addressHigh, std::uint32_t addressLow, const void* source,
                       std::uint32_t length, bool unpinned = false) = 0;
    // Compares the pattern at start, start + step, ... within the region; on the first match
    // hands out its address and copies `copyCount` bytes from it.
    virtual bool search(std::uint64_t start, std::uint32_t regionLength, const void* pattern,
                        std::uint32_t patternLength, std::uint32_t step, void* found, std::uint32_t copyCount,
                        std::uint64_t& matchAddress, bool unpinned = false) = 0;
};

class MMIO {
public:
    virtual ~MMIO() = default;
    virtual void bindProcessor(const CPU* cpu) = 0;
    // Both answer the driver's 16-bit status; zero is success. Mode 1 selects the
    // alternative mapping kind.
    virtual std::uint16_t map(std::uint64_t physicalAddress, std::uint32_t length,
                              std::uint64_t& virtualAddress, std::uint64_t& handle, int mode) = 0;
    virtual std::uint16_t unmap(std::uint64_t virtualAddress, std::uint64_t handle) = 0;
    virtual bool read32(std::uint32_t addressHigh, std::uint32_t addressLow, std::uint32_t& value,
                        bool unpinned = false) = 0;
    virtual bool write32(std::uint32_t addressHigh, std::uint32_t addressLow, std::uint32_t value,
                         bool unpinned = false) = 0;
};

class APIC {
public:
    virtual ~APIC() = default;
    virtual void bindProcessor(const CPU* cpu) = 0;
    virtual bool read(std::uint16_t offset, std::uint32_t& value, bool unpinned = false) = 0;
    virtual bool write(std::uint16_t offset, std::uint32_t value, bool unpinned = false) = 0;
};

// Configuration space is the same from every processor, so PCI has no binding. Bus, device,
// function and segment are cut to 8 bits; legacy offsets are 0 to 255, extended ones 0 to 4095.
class PCI {
public:
    virtual ~PCI() = default;
    virtual bool readConfig(std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                            std::uint32_t offset, std::uint32_t& value) = 0;
    virtual bool writeConfig(std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                             std::uint32_t offset, std::uint32_t value) = 0;
    virtual bool read8(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                       std::uint8_t& value) = 0;
    virtual bool write8(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                        std::uint8_t value) = 0;
    virtual bool read16(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                        std::uint16_t& value) = 0;
    virtual bool write16(std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                         std::uint32_t offset, std::uint16_t value) = 0;
    virtual bool read32(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                        std::uint32_t& value) = 0;
    virtual bool write32(std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                         std::uint32_t offset, std::uint32_t value) = 0;
    virtual bool readExt8(std::uint32_t segment, std::uint32_t bus, std::uint32_t device,
                          std::uint32_t function, std::uint32_t offset, std::uint8_t& value) = 0;
    virtual bool writeExt8(std::uint32_t segment, std::uint32_t bus, std::uint32_t device,
                           std::uint32_t function, std::uint32_t offset, std::uint8_t value) = 0;
    virtual bool readExt16(std::uint32_t segment, std::uint32_t bus, std::uint32_t device,
                           std::uint32_t function, std::uint32_t offset, std::uint16_t& value) = 0;
    virtual bool writeExt16(std::uint32_t segment, std::uint32_t bus, std::uint32_t device,
                            std::uint32_t function, std::uint32_t offset, std::uint16_t value) = 0;
    virtual bool readExt32(std::uint32_t segment, std::uint32_t bus, std::uint32_t device,
                           std::uint32_t function, std::uint32_t offset, std::uint32_t& value) = 0;
    virtual bool writeExt32(std::uint32_t segment, std::uint32_t bus, std::uint32_t device,
                            std::uint32_t function, std::uint32_t offset, std::uint32_t value) = 0;
    virtual bool devicePresent(std::uint32_t bus, std::uint32_t device, std::uint32_t function) = 0;
    virtual bool devicePresentExt(std::uint32_t segment, std::uint32_t bus, std::uint32_t device,
                                  std::uint32_t function) = 0;
};
