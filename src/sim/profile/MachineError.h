#pragma once

#include <stdexcept>
#include <string>

namespace sim {

// A value the machine builders cannot accept. Setters throw it without a field (the caller
// knows which field it was setting), or, when they take more than one value, with the name of
// the one at fault ("apicId"); rules checked only when the machine is assembled name the
// part they concern in the profile's own terms, e.g. "acpi.tables[2]".
class MachineError : public std::invalid_argument {
public:
    explicit MachineError(const std::string& what, std::string field = {})
        : std::invalid_argument(what), field_(std::move(field))
    {
    }
    const std::string& field() const { return field_; }

private:
    std::string field_;
};

}  // namespace sim
