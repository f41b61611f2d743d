/*
 * Checks each message against the logger's own threshold, then hands it to the logger's appenders
 * and, with additivity on, to the root ones, each of which receives the level too and can apply
 * its own threshold. Appenders are cloned when added and when a logger is copied, so no two
 * loggers own the same one.
 */
#include "log/Logger.h"

#include <algorithm>
#include <utility>

#include "log/RootAppenders.h"

Logger::Logger(std::string name) : name_(std::move(name)) {}

Logger::Logger(const Logger& other)
    : appenders_(cloneAppenders(other.appenders_)),
      name_(other.name_),
      level_(other.level_),
      additivity_(other.additivity_)
{
}

Logger& Logger::operator=(const Logger& other)
{
    if (this != &other) {
        // The clones are complete before the old map is replaced, so a clone that throws leaves
        // this logger unchanged.
        appenders_ = cloneAppenders(other.appenders_);
        name_ = other.name_;
        level_ = other.level_;
        additivity_ = other.additivity_;
    }
    return *this;
}

bool Logger::operator==(const Logger& other) const
{
    return name_ == other.name_ && level_ == other.level_ && additivity_ == other.additivity_ &&
           std::equal(
               appenders_.begin(), appenders_.end(), other.appenders_.begin(), other.appenders_.end(),
               [](const auto& a, const auto& b) { return a.first == b.first && *a.second == *b.second; });
}

std::unique_ptr<Logger> Logger::clone() const
{
    return std::make_unique<Logger>(*this);
}

void Logger::addAppender(const Appender& appender)
{
    ::addAppender(appenders_, appender);
}

void Logger::removeAppender(const std::string& name)
{
    appenders_.erase(name);
}

void Logger::removeAllAppenders()
{
    appenders_.clear();
}

void Logger::log(const std::string& message, LogLevel level)
{
    // None is a threshold, not a message level; it must never get through.
    if (!isMessageLevel(level) || level < level_) return;
    logToAppenders(appenders_, message, level, name_);
    // An appender name present in both maps gets the message twice.
    if (additivity_) logToAppenders(RootAppenders::map(), message, level, name_);
}
