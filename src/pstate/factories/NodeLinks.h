#pragma once

#include <memory>

class HTControl;
class HTInfo;
class HTLinkList;
class SystemAccessor;
struct CPU;

namespace pstate_factories {

// The HyperTransport links of every node, found once over the hub's list of PCI functions (the
// run's one scan), for the tables that need the fastest link of a CPU's node.
class NodeLinks {
public:
    explicit NodeLinks(SystemAccessor& hub);
    ~NodeLinks();
    NodeLinks(const NodeLinks&) = delete;
    NodeLinks& operator=(const NodeLinks&) = delete;

    // The fastest link of the CPU's node in MHz; 0 when the node has none, or without a PCI
    // accessor.
    int fastest(const CPU& cpu) const;

private:
    std::unique_ptr<HTLinkList> links_;
    std::unique_ptr<HTControl> control_;
    std::unique_ptr<HTInfo> info_;
};

}  // namespace pstate_factories
