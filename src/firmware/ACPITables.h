#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "firmware/ACPIException.h"
#include "firmware/ACPITable.h"

class Memory;

// Every firmware table reachable from the root pointer, copied out of physical memory once at
// construction and looked up by signature afterwards. The copies live as long as this object.
class ACPITables {
public:
    // Firmware tables are hostile input: a table longer than this is not copied.
    static constexpr std::uint32_t kMaxTableLength = 1u << 20;
    // Bytes copied for all tables together; tables beyond it are not copied.
    static constexpr std::uint64_t kMaxTotalLength = std::uint64_t{16} << 20;
    // How deep pointers are followed (root pointer -> XSDT -> FACP -> DSDT is three).
    static constexpr int kMaxDepth = 8;

    // Throws ACPIException "ACPI: Null ACPI table pointer." when a pointer on the way is zero.
    explicit ACPITables(Memory& memory);
    ~ACPITables();
    ACPITables(const ACPITables&) = delete;
    ACPITables& operator=(const ACPITables&) = delete;

    const ACPITable* findTable(const std::string& signature) const;
    std::vector<const ACPITable*> findTables(const std::string& signature) const;
    // Every table in the order its copy was completed.
    const std::vector<std::unique_ptr<ACPITable>>& tables() const { return all_; }

private:
    void searchRootPointer(std::uint64_t start);
    void loadTable(std::uint64_t address, int depth);
    void loadEntries(const ACPITable& table, std::size_t entrySize, int depth);
    void loadPointer(const ACPITable& table, std::size_t offset, int depth);
    std::vector<std::uint8_t> copy(std::uint64_t address, std::uint32_t length);
    void add(std::unique_ptr<ACPITable> table);

    Memory& memory_;
    std::vector<std::unique_ptr<ACPITable>> all_;
    std::multimap<std::string, ACPITable*> bySignature_;
    std::map<std::uint64_t, ACPITable*> byAddress_;
    std::set<std::uint64_t> loading_;  // tables whose pointers are being followed
    std::uint64_t copied_ = 0;
};
