#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sim/model/Machine.h"
#include "sim/profile/FirmwareLayout.h"

namespace sim {

// A profile that cannot be read. The message names the file, the field (as a JSON path such as
// "processors.list[1].msr.C0010063", or the line and column of a syntax error) and what is wrong.
class ProfileError : public std::runtime_error {
public:
    ProfileError(const std::string& file, const std::string& field, const std::string& problem);
    const std::string& file() const { return file_; }
    const std::string& field() const { return field_; }

private:
    std::string file_;
    std::string field_;
};

// The files a profile names (AML tables, memory blobs, SMBIOS dumps).
class ProfileFiles {
public:
    virtual ~ProfileFiles() = default;
    // The bytes of the named file, or nothing with the reason in `why`.
    virtual std::optional<std::vector<std::uint8_t>> read(const std::string& name,
                                                          std::string& why) const = 0;
};

// Files relative to a folder on disk.
class FolderFiles : public ProfileFiles {
public:
    explicit FolderFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::optional<std::vector<std::uint8_t>> read(const std::string& name, std::string& why) const override;

private:
    std::filesystem::path folder_;
};

// A loaded machine and where its firmware lies.
struct Profile {
    Machine machine;
    FirmwareLayout firmware;
};

// Reads the JSON machine profiles. Every rule about what a machine may hold lives in
// MachineBuilder; this class maps the JSON onto it and names the field that broke a rule.
// Either the whole profile loads or ProfileError is thrown; nothing is half-loaded.
class ProfileLoader {
public:
    // Names in the profile are relative to its folder.
    static Profile loadFile(const std::filesystem::path& file);
    // `name` is how messages call the profile.
    static Profile load(const std::string& name, std::string_view text, const ProfileFiles& files);
};

}  // namespace sim
