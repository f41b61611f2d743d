#include "log/AppenderMap.h"

void addAppender(AppenderMap& appenders, const Appender& appender)
{
    // Clone before dropping the earlier entry: the caller may have handed us that very appender.
    std::unique_ptr<Appender> clone = appender.clone();
    appenders.erase(clone->name());
    Appender& stored = *appenders.emplace(clone->name(), std::move(clone)).first->second;
    stored.open();
}

AppenderMap cloneAppenders(const AppenderMap& appenders)
{
    AppenderMap copy;
    for (const auto& [name, appender] : appenders) copy.emplace(name, appender->clone());
    return copy;
}

void logToAppenders(const AppenderMap& appenders, const std::string& message, LogLevel level,
                    const std::string& loggerName)
{
    for (const auto& entry : appenders) entry.second->log(message, level, loggerName);
}
