#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>

#include "smbus/SMBus.h"

class IO;
class PCI;
class PCIDeviceList;
class SystemAccessor;

// A PCI identity an SMBus controller answers to, with the name its controller reports for it
// (none where the controller has one name for all).
struct SMBusDeviceId {
    std::uint16_t vendorId;
    std::uint16_t deviceId;
    const char* name;
};

// Makes the controller of the chips it serves. Each factory registers itself, during static
// initialisation, under the PCI identities of its chips; createFor finds it by identity.
// Factories are static objects that live for the whole run.
class SMBusFactory {
public:
    virtual ~SMBusFactory() = default;
    SMBusFactory(const SMBusFactory&) = delete;
    SMBusFactory& operator=(const SMBusFactory&) = delete;

    // A new controller, owned by the caller, or none. Throws std::runtime_error when the hub
    // lacks its PCI accessor ("System Accessor getPCI() failed.") or the first CPU's I/O
    // accessor ("System Accessor getIO() failed."), and with the controller's own text when the
    // chip is not found.
    virtual std::unique_ptr<SMBus> create(SystemAccessor& hub, const PCIDeviceList& devices) = 0;

    // What the factory registered under vendorId:deviceId makes; none when there is no such
    // factory. Exceptions of create pass through.
    static std::unique_ptr<SMBus> createFor(SystemAccessor& hub, const PCIDeviceList& devices,
                                            std::uint16_t vendorId, std::uint16_t deviceId);

    // Registry key: device ID in bits 31:16, vendor ID in bits 15:0.
    static constexpr std::uint32_t key(std::uint16_t vendorId, std::uint16_t deviceId)
    {
        return std::uint32_t{deviceId} << 16 | vendorId;
    }

protected:
    // Registers under every identity of the lists; a later registration under the same key
    // replaces an earlier one.
    explicit SMBusFactory(std::initializer_list<std::span<const SMBusDeviceId>> identities);

    // The accessors every controller is built with: the hub's PCI accessor and the first CPU's
    // I/O accessor. Throws the texts above.
    struct Accessors {
        PCI& pci;
        IO& io;
    };
    static Accessors accessors(SystemAccessor& hub);
};
