#pragma once

#include <cstdint>
#include <memory>

#include "hw/PCIAdapter.h"
#include "hw/hub/PCIExtHelper.h"

class SystemAccessor;

// The PCI accessor the system uses. Legacy accesses go to the driver's own configuration
// requests unless the driver cannot reach the processor's northbridge (bus 0, devices 24 and
// up); then those devices take a route of the helper that can. Extended accesses take the
// helper's route.
class PCI_gen : public PCIAdapter<PCI_gen> {
public:
    // Routes: 0 to 2 are the helper's access types, 3 the driver, 4 the configured one.
    static constexpr int kDriver = 3;
    static constexpr int kConfigured = 4;

    // driver may be null. Throws std::runtime_error when no route reaches the northbridge.
    PCI_gen(SystemAccessor& hub, PCI* driver);
    ~PCI_gen() override;

    using Address = PCIAddress;

    // The accesses of the PCI interface, on the configured route.
    template <typename T>
    bool read(const Address& address, T& value)
    {
        return read(kConfigured, address, value);
    }
    template <typename T>
    bool write(const Address& address, T value)
    {
        return write(kConfigured, address, value);
    }
    bool present(const Address& address) { return present(kConfigured, address); }

    // The same accesses on an explicit route.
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

    std::unique_ptr<PCIExtHelper> extension_;  // absent when it could not be created
    PCI* driver_ = nullptr;
    int legacyRoute_ = kDriver;
    int extendedRoute_ = PCIExtHelper::kMemoryMapped;
    int processorRoute_ = PCIExtHelper::kMemoryMapped;
    bool override_ = false;
};
