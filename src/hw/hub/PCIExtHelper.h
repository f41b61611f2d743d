#pragma once

#include <cstdint>
#include <memory>

class ACPITables;
class CPUFeatures;
class SystemAccessor;
struct CPU;

// Reaches PCI configuration space, extended registers included, without the driver's own
// configuration requests: through the configuration ports 0CF8h/0CFCh with the extended
// register bits, or through memory-mapped configuration space. Chooses the memory-mapped
// base from the firmware's MCFG table or the processor's base MSR.
class PCIExtHelper {
public:
    // Access types.
    static constexpr int kPort = 0;
    static constexpr int kMemoryMapped = 1;
    static constexpr int kUnavailable = 2;  // never available
    static constexpr int kAutomatic = 3;    // first that works of 1, 0, 2

    // Throws std::runtime_error when the first processor lacks an accessor or the type is refused.
    PCIExtHelper(SystemAccessor& hub, int accessType);
    ~PCIExtHelper();
    PCIExtHelper(const PCIExtHelper&) = delete;
    PCIExtHelper& operator=(const PCIExtHelper&) = delete;

    int getAccessType() const { return type_; }
    // A non-zero hint programs the base MSR of every processor with it (type 1, QVR only).
    bool setAccessType(int type, std::uint64_t hint = 0);
    std::uint64_t configurationBase() const { return base_; }

    // 32-bit accesses through the current type; offset is the 12-bit register offset.
    bool readConfig(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                    std::uint32_t offset, std::uint32_t& value);
    bool writeConfig(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                     std::uint32_t offset, std::uint32_t value);

private:
    bool enablePortExtension();
    bool findConfigurationBase(std::uint64_t hint);
    std::uint64_t baseFromMSR(std::uint64_t hint);
    bool portAccess(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                    std::uint32_t& value, bool write);
    bool mappedAccess(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                      std::uint32_t offset, std::uint32_t& value, bool write);
    bool access(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                std::uint32_t offset, std::uint32_t& value, bool write);

    SystemAccessor& hub_;
    const CPU* first_ = nullptr;
    std::unique_ptr<CPUFeatures> identification_;
    std::unique_ptr<ACPITables> acpi_;  // absent when the tables could not be read
    int type_ = kAutomatic;
    std::uint64_t base_ = 0;
};
