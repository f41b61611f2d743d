#pragma once

// The profile loader target's input: the profile's text, a NUL, then the files it names, each as
// a 32-bit little-endian length and that many bytes (a length past the end takes what is left).
// The k-th name the loader asks for gets the k-th file, a name asked for again the same file,
// and a name beyond the last file is missing. The seeds write the same form.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/LittleEndian.h"
#include "sim/profile/ProfileLoader.h"

namespace fuzzinput {

using Bytes = std::vector<std::uint8_t>;

inline Bytes encodeProfile(std::string_view text, const std::vector<Bytes>& files)
{
    Bytes input(text.begin(), text.end());
    input.push_back(0);
    for (const Bytes& file : files) {
        const std::size_t at = input.size();
        input.resize(at + 4);
        base::storeLittle(input.data(), at, static_cast<std::uint32_t>(file.size()));
        input.insert(input.end(), file.begin(), file.end());
    }
    return input;
}

// The files of one input, handed out by the order of the names asked for.
class InputFiles : public sim::ProfileFiles {
public:
    explicit InputFiles(std::vector<Bytes> files) : files_(std::move(files)) {}
    std::optional<Bytes> read(const std::string& name, std::string& why) const override
    {
        const auto [it, added] = order_.try_emplace(name, order_.size());
        if (it->second >= files_.size()) {
            why = "no such file";
            return std::nullopt;
        }
        return files_[it->second];
    }

private:
    std::vector<Bytes> files_;
    mutable std::map<std::string, std::size_t> order_;
};

struct ProfileInput {
    std::string_view text;
    std::vector<Bytes> files;
};

inline ProfileInput decodeProfile(const std::uint8_t* data, std::size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t end = all.find('\0');
    ProfileInput input{all.substr(0, end), {}};
    if (end == std::string_view::npos) return input;
    std::size_t at = end + 1;
    while (base::fits(size, at, 4)) {
        const std::size_t length = base::loadLittle<std::uint32_t>(data, at);
        at += 4;
        const std::size_t taken = base::fits(size, at, length) ? length : size - at;
        input.files.emplace_back(data + at, data + at + taken);
        at += taken;
    }
    return input;
}

}  // namespace fuzzinput
