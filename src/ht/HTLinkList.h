#pragma once

#include <deque>
#include <memory>

#include "ht/HTDevice.h"

class PCI;
class PCIDeviceList;

// Every PCI function with an active HyperTransport link, found at construction by walking the
// capability list of each function of a PCIDeviceList, in that list's order. The list does not
// follow later changes of the hardware.
class HTLinkList {
public:
    using const_iterator = std::deque<HTDevice>::const_iterator;

    // Walks `functions` when given (not owned, so one PCI scan serves every user); otherwise
    // scans the PCI space itself over the same accessor and keeps that list.
    explicit HTLinkList(PCI& pci, const PCIDeviceList* functions = nullptr);
    ~HTLinkList();
    HTLinkList(const HTLinkList&) = delete;
    HTLinkList& operator=(const HTLinkList&) = delete;

    const_iterator begin() const { return devices_.begin(); }
    const_iterator end() const { return devices_.end(); }
    std::size_t size() const { return devices_.size(); }

private:
    void discover(const PCIDeviceList& functions);
    void walkCapabilities(HTDevice& device);
    void addLinks(HTDevice& device, std::uint8_t capability, std::uint32_t header);
    // Whether link control at `offset` shows a link that is on, not at the end of a chain and
    // not failed.
    bool active(const HTDevice& device, std::uint32_t offset);
    std::uint32_t read32(const HTDevice& device, std::uint32_t offset);

    PCI& pci_;
    std::unique_ptr<PCIDeviceList> ownFunctions_;
    std::deque<HTDevice> devices_;  // a deque keeps devices in place while it grows
};
