#pragma once

#include <functional>
#include <memory>

#include "cpu/CPUTopology.h"
#include "hw/PCI_win.h"
#include "hw/hub/PCI_gen.h"
#include "hw/hub/system_accessor.h"
#include "info/SystemInfoProvider.h"
#include "support/OnMachine.h"

// The hardware objects as start-up builds them on a simulated machine (topology, hub with every
// accessor, driver PCI accessor and the PCI strategy), and the information provider over them,
// released again at the end.
class ProviderRig {
public:
    explicit ProviderRig(const sim::MachineBuilder& builder) : ProviderRig(builder.build()) {}
    explicit ProviderRig(sim::Machine machine) : ProviderRig(std::move(machine), [](support::OnMachine&) {})
    {
    }
    // `beforeStart` runs on the installed machine before any hardware object is made, e.g. to
    // make the driver fail reads that only the provider's construction makes.
    ProviderRig(sim::Machine machine, const std::function<void(support::OnMachine&)>& beforeStart)
        : machine_(std::move(machine))
    {
        beforeStart(machine_);
        topology_ = std::make_unique<CPUTopologyQVR>();
        hub_ = std::make_unique<SystemAccessor>(topology_.get());
        hub_->createAPICAccessors();
        hub_->createCPUIDAccessors();
        hub_->createIOAccessors();
        hub_->createMemoryAccessors();
        hub_->createMMIOAccessors();
        hub_->createMSRAccessors();
        rawPci_ = std::make_unique<PCI_win>();
        pci_ = std::make_unique<PCI_gen>(*hub_, rawPci_.get());
        hub_->setPCI(pci_.get());
        provider_ = SystemInfoProvider::getInstance(hub_.get());
    }
    ~ProviderRig()
    {
        SystemInfoProvider::releaseInstance();
        hub_.reset();
    }
    ProviderRig(const ProviderRig&) = delete;
    ProviderRig& operator=(const ProviderRig&) = delete;

    SystemInfoProvider& provider() { return *provider_; }
    SystemAccessor& hub() { return *hub_; }
    const CPUTopology& topology() { return *topology_; }
    support::OnMachine& machine() { return machine_; }

private:
    support::OnMachine machine_;
    std::unique_ptr<CPUTopologyQVR> topology_;
    std::unique_ptr<SystemAccessor> hub_;
    std::unique_ptr<PCI_win> rawPci_;
    std::unique_ptr<PCI_gen> pci_;
    SystemInfoProvider* provider_ = nullptr;
};
