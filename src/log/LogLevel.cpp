/*
 * Translates between levels and their upper-case names through one table whose positions are the
 * enum's values, so a new level needs its name at the matching index.
 */
#include "log/LogLevel.h"

#include <array>
#include <cctype>
#include <string>

namespace {

// Indexed by the level's value.
constexpr std::array<std::string_view, 7> kLevelNames{
    "TRACE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL", "NONE",
};

}  // namespace

std::string_view logLevelName(LogLevel level)
{
    const auto index = static_cast<int>(level);
    if (index < 0 || index >= static_cast<int>(kLevelNames.size())) return {};
    return kLevelNames[static_cast<std::size_t>(index)];
}

LogLevel logLevelFromName(std::string_view name)
{
    std::string upper(name);
    // toupper is undefined for negative values other than EOF, which a plain char can hold, hence
    // the unsigned step.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (std::size_t i = 0; i < kLevelNames.size(); ++i) {
        if (kLevelNames[i] == upper) return static_cast<LogLevel>(i);
    }
    return LogLevel::None;
}

bool isMessageLevel(LogLevel level)
{
    return level >= LogLevel::Trace && level < LogLevel::None;
}
