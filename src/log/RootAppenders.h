#pragma once

#include <string>

#include "log/AppenderMap.h"

// The process-wide appenders that every logger with additivity on forwards to. The registry
// exists, empty, from static initialisation until exit, when it destroys what it still holds.
// It takes no lock: change it only while no thread logs.
class RootAppenders {
public:
    RootAppenders() = delete;

    static void add(const Appender& appender);
    static void remove(const std::string& name);
    static void removeAll();
    static const AppenderMap& map();
};
