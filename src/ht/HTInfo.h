#pragma once

#include <utility>

#include "ht/HTDevice.h"

class HTControl;
class HTLinkList;

// Widths and frequencies of HyperTransport links, decoded from their registers. Reserved
// codes decode to -1; callers show them as they are.
class HTInfo {
public:
    // Neither is owned.
    HTInfo(const HTLinkList& links, const HTControl& control) : links_(links), control_(control) {}
    virtual ~HTInfo() = default;

    // MHz, or -1 for a reserved frequency code.
    int linkFrequency(const HTLink& link) const;
    // Bits (width in, width out), each -1 when reserved or unconnected.
    std::pair<int, int> linkWidths(const HTLink& link) const;
    // The fastest link of the node's processor device in MHz; 0 when it has none.
    int maxLinkFrequency(int node) const;

private:
    const HTLinkList& links_;
    const HTControl& control_;
};
