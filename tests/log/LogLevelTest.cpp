/*
 * Checks the mapping between levels and texts in both directions from tables of pairs, then the
 * same parsing as seen through a logger's threshold. Input outside the mapping has a defined
 * answer each way: an empty name for an unlisted value, None for an unlisted text.
 */
#include <gtest/gtest.h>

#include "log/LogLevel.h"
#include "log/Logger.h"

namespace {

TEST(LogLevelTest, NamesFollowTheLevelTableAndOtherValuesHaveNone)
{
    const std::pair<LogLevel, std::string_view> table[] = {
        {LogLevel::Trace, "TRACE"}, {LogLevel::Debug, "DEBUG"},     {LogLevel::Info, "INFO"},
        {LogLevel::Warn, "WARN"},   {LogLevel::Error, "ERROR"},     {LogLevel::Fatal, "FATAL"},
        {LogLevel::None, "NONE"},   {static_cast<LogLevel>(7), ""}, {static_cast<LogLevel>(-1), ""},
    };
    for (const auto& [level, name] : table) EXPECT_EQ(logLevelName(level), name) << static_cast<int>(level);
}

TEST(LogLevelTest, TextsMatchWhateverTheirCaseAndUnknownTextsMeanNone)
{
    // The whole text has to match, so a longer word or a leading space gives None, not the nearest
    // level.
    const std::pair<std::string_view, LogLevel> table[] = {
        {"warn", LogLevel::Warn},    {"WARN", LogLevel::Warn},     {"wArN", LogLevel::Warn},
        {"trace", LogLevel::Trace},  {"fatal", LogLevel::Fatal},   {"none", LogLevel::None},
        {"", LogLevel::None},        {"WARNING", LogLevel::None},  {" warn", LogLevel::None},
        {"verbose", LogLevel::None}, {"\xE9rror", LogLevel::None},
    };
    for (const auto& [text, level] : table) EXPECT_EQ(logLevelFromName(text), level) << '"' << text << '"';
}

TEST(LogLevelTest, LoggerTakesItsThresholdFromAText)
{
    Logger logger;
    logger.setLevel("debug");
    EXPECT_EQ(logger.level(), LogLevel::Debug);
    // An unknown text replaces the earlier Debug threshold with None; it does not leave it
    // standing.
    logger.setLevel("loud");
    EXPECT_EQ(logger.level(), LogLevel::None);
}

}  // namespace
