#pragma once

#include <memory>

#include "hw/PCIAdapter.h"
#include "hw/tools_interface.h"

// Configuration space through the driver's own configuration requests. Never pinned: the
// space is the same from every processor.
class PCI_win : public PCIAdapter<PCI_win> {
public:
    PCI_win();

private:
    friend class PCIAdapter<PCI_win>;

    template <typename T>
    bool read(const PCIAddress& address, T& value);
    template <typename T>
    bool write(const PCIAddress& address, T value);
    // True whenever the read of offset 0 goes through, even when an empty slot answers all ones.
    bool present(const PCIAddress& address);

    std::unique_ptr<ToolsInterface> channel_;
};
