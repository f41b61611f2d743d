#include "app/Startup.h"

#include <memory>

#include "app/FirstProcessor.h"
#include "hw/PCI_win.h"

namespace {

// The objects start-up owns. They are reached through this function only, and are never
// destroyed at static exit: a start that ends on a failed check leaves them to the end of
// the process, by which time the platform they talk to may be gone.
struct SystemObjects {
    std::unique_ptr<PCI> rawPci;
    std::unique_ptr<FirstProcessor> firstProcessor;
};

SystemObjects& objects()
{
    static SystemObjects* const instance = new SystemObjects;
    return *instance;
}

}  // namespace

void InitializeSystem()
{
    SystemObjects& o = objects();
    o.rawPci = std::make_unique<PCI_win>();
}

void ReleaseSystem()
{
    SystemObjects& o = objects();
    o.rawPci.reset();
    o.firstProcessor.reset();
}

FirstProcessor& firstProcessor()
{
    SystemObjects& o = objects();
    if (!o.firstProcessor) o.firstProcessor = std::make_unique<FirstProcessor>();
    return *o.firstProcessor;
}
