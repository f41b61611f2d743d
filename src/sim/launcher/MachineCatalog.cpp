/*
 * Finds machine profiles by name, among the one compiled in and the .json files of an ordered list
 * of folders. Listing and loading both let the earlier folder win, so a listed description belongs
 * to the profile that its name loads. Listing tolerates broken profiles, while loading throws.
 */
#include "sim/launcher/MachineCatalog.h"

#include <map>
#include <nlohmann/json.hpp>

#include "machines/DefaultMachine.h"

namespace sim {

namespace {

constexpr const char* kProfileExtension = ".json";

std::string descriptionOf(std::string_view json)
{
    // Parsing without exceptions gives a discarded value for bad JSON, so one broken file does not
    // end the listing.
    const auto root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_object() && root.contains("description") && root["description"].is_string())
        return root["description"].get<std::string>();
    return root.is_discarded() ? "(unreadable profile)" : "";
}

std::string readText(const std::filesystem::path& file)
{
    std::string why;
    // A failed read becomes empty text, which is not valid JSON and so is listed as unreadable.
    const auto bytes = FolderFiles(file.parent_path()).read(file.filename().string(), why);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace

MachineCatalog MachineCatalog::forThisExecutable()
{
    std::vector<std::filesystem::path> folders;
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // If the link cannot be read, the folders relative to the executable are left out.
    if (!error) {
        folders.push_back(executable.parent_path() / "machines");
#ifdef TELQUIN_MACHINES_FROM_BINDIR
        // An installed executable: the machines installed with it.
        folders.push_back((executable.parent_path() / TELQUIN_MACHINES_FROM_BINDIR).lexically_normal());
#endif
    }
#ifdef TELQUIN_SOURCE_MACHINES_DIR
    folders.emplace_back(TELQUIN_SOURCE_MACHINES_DIR);
#endif
    return MachineCatalog(std::move(folders));
}

std::vector<MachineCatalog::Entry> MachineCatalog::list() const
{
    std::vector<Entry> entries{{kDefaultName, descriptionOf(defaultMachineProfile().json)}};
    // The map sorts the names and keeps one entry for each.
    std::map<std::string, std::string> shipped;
    for (const auto& folder : folders_) {
        std::error_code error;
        for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
            const auto& path = item.path();
            const std::string name = path.stem().string();
            // A default.json is skipped because load answers that name from the executable.
            if (path.extension() != kProfileExtension || name == kDefaultName || shipped.contains(name))
                continue;
            shipped[name] = descriptionOf(readText(path));
        }
    }
    for (const auto& [name, description] : shipped) entries.push_back({name, description});
    return entries;
}

Profile MachineCatalog::load(const std::string& profile) const
{
    if (profile == kDefaultName) return loadDefaultMachine();
    std::error_code error;
    // An existing file wins over a shipped machine of the same name.
    if (std::filesystem::is_regular_file(profile, error)) return ProfileLoader::loadFile(profile);
    // With a slash or the extension, the text is tried only as a path.
    const bool looksLikeName =
        profile.find('/') == std::string::npos && !profile.ends_with(kProfileExtension);
    if (looksLikeName) {
        for (const auto& folder : folders_) {
            const auto file = folder / (profile + kProfileExtension);
            if (std::filesystem::is_regular_file(file, error)) return ProfileLoader::loadFile(file);
        }
    }
    throw ProfileError(
        profile, "(file)",
        looksLikeName ? "no such shipped machine (see --list-machines) and no such file" : "no such file");
}

}  // namespace sim
