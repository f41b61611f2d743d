#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "firmware/ACPITables.h"
#include "firmware/AmlCursor.h"
#include "hw/CPU.h"

namespace firmware {

// The tables whose AML declares the processors' objects: the DSDT, then every SSDT in the
// order they were copied.
std::vector<const ACPITable*> definitionBlocks(const ACPITables& tables);

// Whether `table` holds, at `at`, a NameOp followed by the four-character `name`. Only this
// plain form is recognised: a name declared by a method or written with a path prefix is not.
bool declaresName(std::span<const std::uint8_t> table, std::size_t at, std::string_view name);

// Every package of states declared under one name across the definition blocks, in the order
// found. Packages go to processors by position alone: the N-th package belongs to the processor
// whose operating-system number is N.
template <class Entry>
class AmlPackages {
public:
    // Reads one state (its own package header and elements) at the cursor; false when the state
    // reaches past the end of the table.
    using StateReader = bool (*)(AmlCursor&, Entry&);
    using Package = std::vector<Entry>;

    AmlPackages(const ACPITables& tables, std::string_view name, StateReader readState)
    {
        for (const ACPITable* table : definitionBlocks(tables)) scan(table->data(), name, readState);
    }

    const std::vector<Package>& packages() const { return packages_; }

    // 0 and a copy of the processor's package in `entries`; -1 and `entries` untouched when
    // fewer packages were found.
    int copyPackage(const CPU& cpu, Package& entries) const
    {
        if (cpu.number < 0 || static_cast<std::size_t>(cpu.number) >= packages_.size()) return -1;
        entries = packages_[static_cast<std::size_t>(cpu.number)];
        return 0;
    }

private:
    static constexpr std::size_t kDeclarationLength = 5;  // NameOp and the name

    void scan(std::span<const std::uint8_t> table, std::string_view name, StateReader readState)
    {
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (!declaresName(table, i, name)) continue;
            base::ByteReader reader(table);
            reader.seek(i + kDeclarationLength);  // inside: the declaration was read whole
            AmlCursor cursor(reader);
            // A package cut short by the end of the table keeps the states read whole and ends
            // the scan of this table. It is kept, even empty, so that the packages after it (in
            // later tables) still go to the processors their position names.
            const bool whole = readPackage(cursor, readState);
            if (!whole) return;
            i = cursor.position();
        }
    }

    bool readPackage(AmlCursor& cursor, StateReader readState)
    {
        Package& states = packages_.emplace_back();
        const auto count = cursor.packageHeader();
        if (!count) return false;
        for (unsigned n = 0; n < *count; ++n) {
            Entry entry;
            if (!readState(cursor, entry)) return false;
            states.push_back(std::move(entry));
        }
        return true;
    }

    std::vector<Package> packages_;
};

}  // namespace firmware
