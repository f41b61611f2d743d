#pragma once

#include <map>
#include <memory>
#include <string>

#include "log/Appender.h"

// Appenders by name, each owned by the map; a logger's own and the root registry are both one.
using AppenderMap = std::map<std::string, std::unique_ptr<Appender>>;

// Stores an opened clone of the appender under its name, destroying any earlier appender of that
// name. The caller keeps its own appender.
void addAppender(AppenderMap& appenders, const Appender& appender);

AppenderMap cloneAppenders(const AppenderMap& appenders);

// Hands the message to every appender in name order.
void logToAppenders(const AppenderMap& appenders, const std::string& message, LogLevel level,
                    const std::string& loggerName);
