#pragma once

#include <memory>
#include <string>

#include "log/LogLevel.h"

// A sink for log messages. Every appender starts with a None threshold, so it passes nothing
// until its owner lowers it. The order of the virtual operations is part of the contract.
class Appender {
public:
    virtual ~Appender() = default;

    // Copies the threshold and the name; assigning an appender to itself does nothing.
    virtual Appender& operator=(const Appender& other);
    // The same object, or the same threshold and name.
    virtual bool operator==(const Appender& other) const;
    virtual void copyBase(const Appender& other);
    virtual std::unique_ptr<Appender> clone() const = 0;
    // Prepares the sink before its first use.
    virtual void open() = 0;
    virtual void write(const std::string& message, const std::string& levelName,
                       const std::string& loggerName) = 0;
    virtual void log(const std::string& message, LogLevel level, const std::string& loggerName) = 0;
    virtual void setLevel(LogLevel level);

    LogLevel level() const { return level_; }
    const std::string& name() const { return name_; }

protected:
    explicit Appender(std::string name);
    Appender(const Appender& other) = default;

private:
    LogLevel level_ = LogLevel::None;
    std::string name_;
};
