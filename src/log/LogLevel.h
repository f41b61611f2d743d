#pragma once

#include <string_view>

// Severities in ascending order. A message passes a threshold when its level is at least the
// threshold; None sits above every message level, so a None threshold lets nothing through.
enum class LogLevel : int {
    Trace = 0,
    Debug = 1,
    Info = 2,
    Warn = 3,
    Error = 4,
    Fatal = 5,
    None = 6,
};

// The level's name as it appears in a log line; empty for a value that names no level.
std::string_view logLevelName(LogLevel level);

// Case-insensitive; a text that names no level means None.
LogLevel logLevelFromName(std::string_view name);

// True for the levels a message may carry (Trace to Fatal).
bool isMessageLevel(LogLevel level);
