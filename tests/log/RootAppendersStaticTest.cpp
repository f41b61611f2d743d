#include <gtest/gtest.h>

#include "log/LogTestSupport.h"
#include "log/Logger.h"
#include "log/RootAppenders.h"

namespace {

using logtest::Journal;
using logtest::RecordingAppender;

// A static object of another translation unit that uses the registry while static objects are
// built and again while they are destroyed. The late use has nothing to assert after main; the
// address sanitizer fails the run if the registry is gone by then.
struct EarlyUser {
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();

    EarlyUser() { RootAppenders::add(RecordingAppender("early", journal)); }
    ~EarlyUser()
    {
        Logger late("late");
        late.setLevel(LogLevel::Trace);
        late.info("after main");
    }
};

EarlyUser early;

TEST(RootAppendersStaticTest, RegistryTakesAppendersFromStaticInitialisers)
{
    ASSERT_EQ(RootAppenders::map().size(), 1u);
    Logger logger("core");
    logger.setLevel(LogLevel::Trace);
    logger.info("in main");
    EXPECT_EQ(early.journal->calls, (std::vector<std::string>{"early:open", "early:core:INFO:in main"}));
}

}  // namespace
