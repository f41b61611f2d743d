#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "log/AppenderMap.h"
#include "log/LogLevel.h"

// A named source of messages. It hands each message that passes its threshold to its own
// appenders and, with additivity on, to the root appenders. A new logger passes nothing: its
// threshold starts at None. Loggers take no lock; logging from several threads is safe only
// while nobody adds or removes appenders.
class Logger {
public:
    Logger() = default;
    explicit Logger(std::string name);
    // Copies hold clones of the appenders.
    Logger(const Logger& other);
    Logger& operator=(const Logger& other);
    virtual ~Logger() = default;

    // Same name, threshold and additivity, and pairwise equal appenders under equal names.
    bool operator==(const Logger& other) const;
    std::unique_ptr<Logger> clone() const;

    const std::string& name() const { return name_; }
    LogLevel level() const { return level_; }
    void setLevel(LogLevel level) { level_ = level; }
    // Through the level names, case-insensitive; an unknown text means None.
    void setLevel(std::string_view levelName) { level_ = logLevelFromName(levelName); }
    bool additivity() const { return additivity_; }
    void setAdditivity(bool additivity) { additivity_ = additivity; }

    void addAppender(const Appender& appender);
    void removeAppender(const std::string& name);
    void removeAllAppenders();
    const AppenderMap& appenders() const { return appenders_; }

    void log(const std::string& message, LogLevel level);
    void trace(const std::string& message) { log(message, LogLevel::Trace); }
    void debug(const std::string& message) { log(message, LogLevel::Debug); }
    void info(const std::string& message) { log(message, LogLevel::Info); }
    void warn(const std::string& message) { log(message, LogLevel::Warn); }
    void error(const std::string& message) { log(message, LogLevel::Error); }
    void fatal(const std::string& message) { log(message, LogLevel::Fatal); }

private:
    AppenderMap appenders_;
    std::string name_;
    LogLevel level_ = LogLevel::None;
    bool additivity_ = true;
};
