#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One firmware table copied byte for byte out of physical memory. The root pointer is kept
// as a table too, under its 8-character signature "RSD PTR ".
class ACPITable {
public:
    ACPITable(std::string signature, std::vector<std::uint8_t> data, std::uint64_t address)
        : signature_(std::move(signature)), data_(std::move(data)), address_(address)
    {
    }

    const std::string& signature() const { return signature_; }
    std::span<const std::uint8_t> data() const { return data_; }
    std::uint32_t length() const { return static_cast<std::uint32_t>(data_.size()); }
    std::uint64_t address() const { return address_; }

private:
    std::string signature_;
    std::vector<std::uint8_t> data_;
    std::uint64_t address_;
};
