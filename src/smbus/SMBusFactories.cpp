// The factories of every SMBus controller, registered by PCI identity while static objects are
// made. Nothing refers to this file's objects by name: the library is linked whole (see
// cmake/Registrations.cmake), or the linker would leave them out.

#include "hw/hub/PCIDeviceList.h"
#include "smbus/BCM5785_SMB.h"
#include "smbus/NVDIA_MCP2_SMB.h"
#include "smbus/NVIDIA_MCP55_SMB.h"
#include "smbus/NYL_HX10_SMB.h"
#include "smbus/QVRVaskSMB.h"
#include "smbus/QVRVaskSMB20.h"
#include "smbus/SIS964_SMB.h"
#include "smbus/SMBusFactory.h"
#include "smbus/VIA8235_SMB.h"

namespace {

// A factory whose controller takes the hub's PCI accessor, the first CPU's I/O accessor and
// the device list.
template <class Controller>
class ControllerFactory : public SMBusFactory {
public:
    ControllerFactory() : SMBusFactory({Controller::kDevices}) {}
    std::unique_ptr<SMBus> create(SystemAccessor& hub, const PCIDeviceList& devices) override
    {
        const Accessors a = accessors(hub);
        return std::make_unique<Controller>(a.pci, a.io, devices);
    }
};

// The hub's two generations share one factory; the later one wins when it is present.
class SMBusFactoryQVRVask : public SMBusFactory {
public:
    SMBusFactoryQVRVask() : SMBusFactory({QVRVaskSMB::kDevices, QVRVaskSMB20::kDevices}) {}
    std::unique_ptr<SMBus> create(SystemAccessor& hub, const PCIDeviceList& devices) override
    {
        const Accessors a = accessors(hub);
        const SMBusDeviceId& later = QVRVaskSMB20::kDevices[0];
        if (devices.find(later.vendorId, later.deviceId) != devices.end())
            return std::make_unique<QVRVaskSMB20>(a.pci, a.io, devices);
        return std::make_unique<QVRVaskSMB>(a.pci, a.io, devices);
    }
};

class SMBusFactoryNYLHX10 : public ControllerFactory<NYL_HX10_SMB> {};
class SMBusFactoryBCM5785 : public ControllerFactory<BCM5785_SMB> {};
class SMBusFactoryNVidiaMCP2 : public ControllerFactory<NVDIA_MCP2_SMB> {};
class SMBusFactoryNVidiaMCP55 : public ControllerFactory<NVIDIA_MCP55_SMB> {};
class SMBusFactorySIS964 : public ControllerFactory<SIS964_SMB> {};
class SMBusFactoryVIA8235 : public ControllerFactory<VIA8235_SMB> {};

// Registered under no identity; makes nothing.
class SMBusFactoryDummy : public SMBusFactory {
public:
    SMBusFactoryDummy() : SMBusFactory({}) {}
    std::unique_ptr<SMBus> create(SystemAccessor&, const PCIDeviceList&) override { return nullptr; }
};

SMBusFactoryQVRVask qvrVask;
SMBusFactoryNYLHX10 nylHx10;
SMBusFactoryBCM5785 bcm5785;
SMBusFactoryNVidiaMCP2 nvidiaMcp2;
SMBusFactoryNVidiaMCP55 nvidiaMcp55;
SMBusFactorySIS964 sis964;
SMBusFactoryVIA8235 via8235;
SMBusFactoryDummy dummy;

}  // namespace
