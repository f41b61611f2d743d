/*
 * Runs loggers against real file appenders and recording ones to pin down filtering, forwarding
 * order, ownership, copying and equality. A message has to pass the logger's threshold, then goes
 * to the logger's own appenders and, while additivity is on, to the root appenders, where each
 * appender applies its own threshold. File tests judge by what is on disk, the others by the
 * shared journal. The root registry outlives a single test, so the fixture empties it after each
 * one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "log/FileAppender.h"
#include "log/LogTestSupport.h"
#include "log/Logger.h"
#include "log/RootAppenders.h"

namespace {

using logtest::Journal;
using logtest::RecordingAppender;
using testing::ElementsAre;

class LoggerTest : public testing::Test {
protected:
    // Without this, a root appender added by one test would also receive the messages of the next.
    void TearDown() override { RootAppenders::removeAll(); }

    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    logtest::TempDir dir;
};

// Builds the appender under the fixed name "file", which the equality tests rely on to look it up
// and replace it. The fixed clock makes the stamp predictable: 7 March 2009, 9:05:03 appears as
// 03/07/09 09:05:03.
FileAppender fileAppender(const std::filesystem::path& path, LogLevel threshold)
{
    FileAppender appender("file");
    appender.setFileName(path.string());
    appender.setLevel(threshold);
    appender.setClock([] { return logtest::at(2009, 3, 7, 9, 5, 3); });
    return appender;
}

TEST_F(LoggerTest, NothingIsWrittenUntilBothThresholdsAreLowered)
{
    struct Case {
        LogLevel logger;
        LogLevel appender;
        bool written;
    };
    const Case cases[] = {
        {LogLevel::None, LogLevel::None, false},
        {LogLevel::Trace, LogLevel::None, false},
        {LogLevel::None, LogLevel::Trace, false},
        {LogLevel::Trace, LogLevel::Trace, true},
    };
    for (const Case& c : cases) {
        const auto path = dir / "log.txt";
        // The file's existence is the evidence, and all rows share one path, so a file left by an
        // earlier row would hide a failure.
        std::filesystem::remove(path);
        Logger logger("core");
        logger.addAppender(fileAppender(path, c.appender));
        logger.setLevel(c.logger);
        // Fatal is the most severe message level, so a threshold that stops it stops the other
        // message levels too.
        logger.fatal("boom");
        // Adding the appender must not create the file by itself, or the first three rows would
        // find one.
        EXPECT_EQ(std::filesystem::exists(path), c.written)
            << static_cast<int>(c.logger) << "/" << static_cast<int>(c.appender);
    }
}

TEST_F(LoggerTest, EachThresholdPassesItsOwnLevelAndAboveOnly)
{
    // The stricter of the two thresholds decides, wherever it sits.
    const std::pair<LogLevel, LogLevel> thresholds[] = {
        {LogLevel::Warn, LogLevel::Trace},
        {LogLevel::Trace, LogLevel::Warn},
    };
    for (const auto& [loggerLevel, appenderLevel] : thresholds) {
        const auto path = dir / "log.txt";
        std::filesystem::remove(path);
        Logger logger("core");
        logger.setLevel(loggerLevel);
        logger.addAppender(fileAppender(path, appenderLevel));
        logger.info("dropped");
        logger.warn("kept");
        logger.error("kept too");
        EXPECT_THAT(
            logtest::lines(logtest::readFile(path)),
            ElementsAre("[03/07/09 09:05:03(core) WARN] kept", "[03/07/09 09:05:03(core) ERROR] kept too"));
    }
}

TEST_F(LoggerTest, NoneIsNeverWrittenAsAMessageLevel)
{
    const auto path = dir / "log.txt";
    Logger logger("core");
    logger.setLevel(LogLevel::None);
    logger.addAppender(fileAppender(path, LogLevel::None));
    // Level and threshold are equal here, so a plain "at or above" comparison would let the
    // message through. None has to be ruled out as a message level separately.
    logger.log("at none", LogLevel::None);

    Logger open("core");
    open.setLevel(LogLevel::Trace);
    open.addAppender(fileAppender(path, LogLevel::Trace));
    open.addAppender(RecordingAppender("any", journal));  // an appender that trusts the logger's filter
    open.log("at none", LogLevel::None);
    // A value outside the level table must be dropped by the logger even though its own threshold
    // is the lowest one.
    open.log("unknown level", static_cast<LogLevel>(9));

    FileAppender direct = fileAppender(path, LogLevel::None);
    // Calls the appender without a logger in front, so the appender must refuse None itself.
    direct.log("at none", LogLevel::None, "core");

    EXPECT_FALSE(std::filesystem::exists(path));
    // Opening is recorded when the appender is added; a write entry after it would mean the logger
    // forwarded one of the two messages.
    EXPECT_THAT(journal->calls, ElementsAre("any:open"));
}

TEST_F(LoggerTest, OwnAppendersInNameOrderThenRootAppendersWhenAdditive)
{
    RootAppenders::add(RecordingAppender("root", journal));
    Logger logger("core");
    logger.setLevel(LogLevel::Trace);
    logger.addAppender(RecordingAppender("b", journal));
    logger.addAppender(RecordingAppender("a", journal));
    // Drops the three open entries, leaving just the writes to compare.
    journal->calls.clear();

    // "b" was added before "a", so the expected a, b order can come only from the names, not from
    // the order of adding.
    logger.warn("one");
    logger.setAdditivity(false);
    logger.warn("two");

    EXPECT_THAT(journal->calls, ElementsAre("a:core:WARN:one", "b:core:WARN:one", "root:core:WARN:one",
                                            "a:core:WARN:two", "b:core:WARN:two"));
}

TEST_F(LoggerTest, AddingReplacesAndDestroysAnAppenderOfTheSameName)
{
    Logger logger;
    const std::pair<const char*, std::function<void(const Appender&)>> targets[] = {
        {"logger", [&](const Appender& a) { logger.addAppender(a); }},
        {"root", [](const Appender& a) { RootAppenders::add(a); }},
    };
    const std::function<const AppenderMap&()> maps[] = {
        [&]() -> const AppenderMap& { return logger.appenders(); },
        []() -> const AppenderMap& { return RootAppenders::map(); },
    };
    for (std::size_t i = 0; i < 2; ++i) {
        auto seen = std::make_shared<Journal>();
        // Both originals live until the end of the pass, so the destruction count covers clones
        // only. Their different thresholds show which one the map holds.
        const RecordingAppender first("dup", seen, LogLevel::Debug);
        const RecordingAppender second("dup", seen, LogLevel::Error);
        targets[i].second(first);
        targets[i].second(second);

        const AppenderMap& map = maps[i]();
        ASSERT_EQ(map.size(), 1u) << targets[i].first;
        EXPECT_EQ(map.at("dup")->level(), LogLevel::Error) << targets[i].first;
        EXPECT_EQ(seen->destroyed, 1) << targets[i].first;  // the stored clone of the first
        EXPECT_THAT(seen->calls, ElementsAre("dup:open", "dup:open")) << targets[i].first;
    }
}

TEST_F(LoggerTest, AppenderCanBeAddedBackFromItsOwnEntry)
{
    Logger logger;
    logger.addAppender(RecordingAppender("a", journal, LogLevel::Info));
    // The argument refers to the very object that adding will replace. The new clone must be made
    // before the old entry is destroyed, or the copy would read a dead object. Afterwards this
    // reference dangles, which is why the checks look the entry up again.
    const Appender& stored = *logger.appenders().at("a");
    logger.addAppender(stored);
    ASSERT_EQ(logger.appenders().size(), 1u);
    EXPECT_EQ(logger.appenders().at("a")->level(), LogLevel::Info);
}

TEST_F(LoggerTest, RemovingAppendersDestroysThem)
{
    Logger logger;
    logger.addAppender(RecordingAppender("a", journal));
    logger.addAppender(RecordingAppender("b", journal));
    RootAppenders::add(RecordingAppender("r1", journal));
    RootAppenders::add(RecordingAppender("r2", journal));
    // The temporaries passed in above have already been counted as destroyed, so later counts are
    // taken relative to this one.
    const int before = journal->destroyed;

    logger.removeAppender("a");
    // Removing an unknown name does nothing: the count below rises by two, for "a" and "r1".
    logger.removeAppender("absent");
    RootAppenders::remove("r1");
    EXPECT_EQ(journal->destroyed, before + 2);
    EXPECT_EQ(logger.appenders().count("b"), 1u);
    EXPECT_EQ(RootAppenders::map().count("r2"), 1u);

    logger.removeAllAppenders();
    RootAppenders::removeAll();
    EXPECT_EQ(journal->destroyed, before + 4);
    EXPECT_TRUE(logger.appenders().empty());
    EXPECT_TRUE(RootAppenders::map().empty());
}

TEST_F(LoggerTest, CopiesHoldTheirOwnEqualAppenders)
{
    Logger original("core");
    original.setLevel(LogLevel::Info);
    original.addAppender(fileAppender(dir / "log.txt", LogLevel::Warn));

    Logger copy(original);
    Logger assigned;
    assigned = original;
    const std::unique_ptr<Logger> cloned = original.clone();
    for (const Logger* other : {&copy, &assigned, cloned.get()}) {
        EXPECT_TRUE(*other == original);
        // Equality is by value, so a copy that shared the original's appender would pass the check
        // above; comparing addresses rules that out.
        EXPECT_NE(other->appenders().at("file").get(), original.appenders().at("file").get());
    }

    // Emptying one copy must not reach into the original's map.
    copy.removeAllAppenders();
    EXPECT_EQ(original.appenders().size(), 1u);
}

TEST_F(LoggerTest, LoggersDifferInAnyFieldOrAppender)
{
    const auto path = dir / "log.txt";
    // Each call builds a logger with the same contents, so the single change applied to one of
    // them is the only difference being compared.
    const auto make = [&] {
        Logger logger("core");
        logger.addAppender(fileAppender(path, LogLevel::Warn));
        return logger;
    };
    const std::pair<const char*, std::function<void(Logger&)>> changes[] = {
        {"name",
         [&](Logger& l) {
             // The new name arrives by assigning a whole logger, with an equal file appender added
             // so that nothing but the name differs.
             Logger renamed("other");
             renamed.addAppender(fileAppender(path, LogLevel::Warn));
             l = renamed;
         }},
        {"threshold", [](Logger& l) { l.setLevel(LogLevel::Debug); }},
        {"additivity", [](Logger& l) { l.setAdditivity(false); }},
        {"extra appender", [&](Logger& l) { l.addAppender(RecordingAppender("x", journal)); }},
        {"appender field",
         [&](Logger& l) {
             FileAppender changed = fileAppender(path, LogLevel::Warn);
             changed.setRotate(false);
             // The appender is again named "file", so it replaces the existing one: the map keeps
             // its size and keys, and only the rotate setting differs.
             l.addAppender(changed);
         }},
        {"appender class",
         [&](Logger& l) {
             l.removeAllAppenders();
             // Name and threshold match the file appender that was removed, which leaves the class
             // as the difference to detect.
             l.addAppender(RecordingAppender("file", journal, LogLevel::Warn));
         }},
    };
    for (const auto& [what, change] : changes) {
        Logger changed = make();
        change(changed);
        // The file appender on the left: only its form of equality tells the classes apart.
        EXPECT_FALSE(make() == changed) << what;
    }
}

}  // namespace
