#include "log/RootAppenders.h"

namespace {

// Built on first use, so a static initialiser elsewhere may already add to it, and destroyed
// only after every static object that used it during its construction.
AppenderMap& registry()
{
    static AppenderMap appenders;
    return appenders;
}

// Make sure the registry exists from static initialisation even if nobody touches it early.
[[maybe_unused]] const bool registryBuilt = (registry(), true);

}  // namespace

void RootAppenders::add(const Appender& appender)
{
    addAppender(registry(), appender);
}

void RootAppenders::remove(const std::string& name)
{
    registry().erase(name);
}

void RootAppenders::removeAll()
{
    registry().clear();
}

const AppenderMap& RootAppenders::map()
{
    return registry();
}
