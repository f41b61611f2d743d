#pragma once

#include <vector>

#include "firmware/AmlPackages.h"
#include "firmware/XPSS.h"

// XPSS packages found by scanning the AML of the DSDT and the SSDTs at construction. The
// entries own copies of their buffers: they do not depend on the tables once the reader is
// built.
class XPSS_generic : public XPSS {
public:
    explicit XPSS_generic(const ACPITables& tables);

    int getEntries(const CPU& cpu, std::vector<XPSSEntry>& entries) const override;
    // Every package in the order found.
    const std::vector<std::vector<XPSSEntry>>& packages() const { return packages_.packages(); }

private:
    firmware::AmlPackages<XPSSEntry> packages_;
};
