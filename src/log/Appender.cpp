/*
 * Copies and compares the threshold and name that sinks share; assignment goes through copyBase,
 * which a derived class can call after doing its own self-assignment check.
 */
#include "log/Appender.h"

#include <utility>

Appender::Appender(std::string name) : name_(std::move(name)) {}

Appender& Appender::operator=(const Appender& other)
{
    if (this != &other) copyBase(other);
    return *this;
}

bool Appender::operator==(const Appender& other) const
{
    return this == &other || (level_ == other.level_ && name_ == other.name_);
}

void Appender::copyBase(const Appender& other)
{
    level_ = other.level_;
    name_ = other.name_;
}

void Appender::setLevel(LogLevel level)
{
    level_ = level;
}
