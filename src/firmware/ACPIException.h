#pragma once

#include <stdexcept>
#include <string>

// Raised while the firmware's tables are being discovered; carries the message text.
class ACPIException : public std::runtime_error {
public:
    explicit ACPIException(const std::string& message) : std::runtime_error(message) {}
};
