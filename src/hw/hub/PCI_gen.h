#pragma once

#include <cstdint>
#include <memory>

#include "hw/hub/PCIExtHelper.h"
#include "hw/accessors.h"

class SystemAccessor;

// The PCI accessor the system uses. Legacy accesses go to the driver's own configuration
// requests unless the driver cannot reach the processor's northbridge (bus 0, devices 24 and
// up); then those devices take a route of the helper that can. Extended accesses take the
// helper's route.
class PCI_gen : public PCI {
public:
    // Routes: 0 to 2 are the helper's access types, 3 the driver, 4 the configured one.
    static constexpr int kDriver = 3;
    static constexpr int kConfigured = 4;

    // driver may be null. Throws std::runtime_error when no route reaches the northbridge.
    PCI_gen(SystemAccessor& hub, PCI* driver);
    ~PCI_gen() override;

    bool readConfig(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                    std::uint32_t& value) override;
    bool writeConfig(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                     std::uint32_t value) override;
    bool read8(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
               std::uint8_t& value) override;
    bool write8(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                std::uint8_t value) override;
    bool read16(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                std::uint16_t& value) override;
    bool write16(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                 std::uint16_t value) override;
    bool read32(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                std::uint32_t& value) override;
    bool write32(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t offset,
                 std::uint32_t value) override;
    bool readExt8(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                  std::uint32_t offset, std::uint8_t& value) override;
    bool writeExt8(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                   std::uint32_t offset, std::uint8_t value) override;
    bool readExt16(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                   std::uint32_t offset, std::uint16_t& value) override;
    bool writeExt16(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                    std::uint32_t offset, std::uint16_t value) override;
    bool readExt32(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                   std::uint32_t offset, std::uint32_t& value) override;
    bool writeExt32(std::uint32_t segment, std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                    std::uint32_t offset, std::uint32_t value) override;
    bool devicePresent(std::uint32_t bus, std::uint32_t device, std::uint32_t function) override;
    bool devicePresentExt(std::uint32_t segment, std::uint32_t bus, std::uint32_t device,
                          std::uint32_t function) override;

    // The same operations on an explicit route.
    struct Address {
        bool extended = false;
        std::uint32_t segment = 0;
        std::uint32_t bus = 0;
        std::uint32_t device = 0;
        std::uint32_t function = 0;
        std::uint32_t offset = 0;
    };
    template <typename T>
    bool read(int route, const Address& address, T& value);
    template <typename T>
    bool write(int route, const Address& address, T value);
    bool present(int route, const Address& address);

    // What the constructor settled on.
    int extendedRoute() const { return extendedRoute_; }
    int processorRoute() const { return processorRoute_; }
    bool overrideOn() const { return override_; }
    const PCIExtHelper* extension() const { return extension_.get(); }

private:
    int resolve(const Address& address) const;
    bool readRegister(int route, const Address& address, std::uint32_t& value);
    bool writeRegister(int route, const Address& address, std::uint32_t value);
    bool reachesNorthbridge(int route);
    bool helperReachesNorthbridge();
    template <typename T>
    bool driverRead(const Address& address, T& value);
    template <typename T>
    bool driverWrite(const Address& address, T value);

    std::unique_ptr<PCIExtHelper> extension_;  // absent when it could not be created
    PCI* driver_ = nullptr;
    int legacyRoute_ = kDriver;
    int extendedRoute_ = PCIExtHelper::kMemoryMapped;
    int processorRoute_ = PCIExtHelper::kMemoryMapped;
    bool override_ = false;
};
