#pragma once

#include <vector>

#include "firmware/AmlPackages.h"
#include "firmware/PSS.h"

// _PSS packages found by scanning the AML of the DSDT and the SSDTs at construction. The
// entries are copies: they do not depend on the tables once the reader is built.
class PSS_generic : public PSS {
public:
    explicit PSS_generic(const ACPITables& tables);

    int getEntries(const CPU& cpu, std::vector<PSSEntry>& entries) const override;
    // Every package in the order found.
    const std::vector<std::vector<PSSEntry>>& packages() const { return packages_.packages(); }

private:
    firmware::AmlPackages<PSSEntry> packages_;
};
