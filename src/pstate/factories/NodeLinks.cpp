/*
 * Gathers the link objects once at construction and answers later queries from them; without a PCI
 * accessor info_ stays null, which fastest() turns into 0.
 */
#include "pstate/factories/NodeLinks.h"

#include "ht/HTControl.h"
#include "ht/HTInfo.h"
#include "ht/HTLinkList.h"
#include "hw/CPU.h"
#include "hw/hub/system_accessor.h"

namespace pstate_factories {

NodeLinks::NodeLinks(SystemAccessor& hub)
{
    PCI* pci = hub.getPCI();
    if (!pci) return;
    links_ = std::make_unique<HTLinkList>(*pci, &hub.getPCIDeviceList());
    control_ = std::make_unique<HTControl>(*pci);
    info_ = std::make_unique<HTInfo>(*links_, *control_);
}

// Defined here because unique_ptr needs the complete HT types to delete them.
NodeLinks::~NodeLinks() = default;

int NodeLinks::fastest(const CPU& cpu) const
{
    if (!info_ || !cpu.node) return 0;
    return info_->maxLinkFrequency(cpu.node->number);
}

}  // namespace pstate_factories
