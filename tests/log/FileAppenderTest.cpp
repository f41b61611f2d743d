/*
 * Runs the file appender against real files in a temporary directory and checks the exact bytes or
 * sizes left behind. A fixed clock makes each line predictable, and sparse files at or just over
 * the size limit trigger rotation or truncation without writing megabytes. Some tests call the
 * appender directly, others go through a logger, which stores and opens a clone, so settings must
 * be made before the appender is added. The last two tests use threads to show that copies do not
 * share a lock and that one appender keeps concurrent lines whole.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <set>
#include <thread>

#include "log/FileAppender.h"
#include "log/LogTestSupport.h"
#include "log/Logger.h"

namespace {

namespace fs = std::filesystem;
using logtest::readFile;

// 10 × 1024 × 1024 bytes, the default limit that the first test pins, so the size tests need not
// set one.
constexpr std::uintmax_t kTenMiB = 10'485'760;

// GoogleTest builds a new fixture for each test, so files do not carry over between tests. Both
// helpers default to the same file name, which makes a file from bigFile() the one that appender()
// writes to.
class FileAppenderTest : public testing::Test {
protected:
    // A new appender has level None, so the threshold is lowered to Trace here. The pinned clock
    // gives lines that start with "[03/07/09 09:05:03".
    FileAppender appender(const std::string& fileName = "log.txt")
    {
        FileAppender file("file");
        file.setFileName((dir / fileName).string());
        file.setLevel(LogLevel::Trace);
        file.setClock([] { return logtest::at(2009, 3, 7, 9, 5, 3); });
        return file;
    }

    // A sparse file of the given size, made in no time whatever the size.
    fs::path bigFile(std::uintmax_t size, const std::string& fileName = "log.txt")
    {
        const fs::path path = dir / fileName;
        // resize_file needs an existing file, so an empty one is written first. That also discards
        // whatever an earlier loop round left under the name.
        logtest::writeFile(path, "");
        fs::resize_file(path, size);
        return path;
    }

    logtest::TempDir dir;
};

TEST_F(FileAppenderTest, StartsClosedWithTenMiBLimitAppendingAndRotatingToLogTxt)
{
    // Built directly, because appender() would replace the default level and set a file name.
    const FileAppender file("file");
    EXPECT_EQ(file.name(), "file");
    EXPECT_EQ(file.level(), LogLevel::None);
    EXPECT_EQ(file.maxFileSize(), kTenMiB);
    EXPECT_TRUE(file.append());
    EXPECT_TRUE(file.rotate());
    EXPECT_EQ(file.fileName(), "log.txt");
}

TEST_F(FileAppenderTest, LinesCarryTheTimeTheLoggerAndTheLevel)
{
    struct Case {
        std::string logger;
        LogLevel level;
        std::tm time;
        std::string line;
    };
    // An empty logger name drops the parentheses as well as the name, and the year 2000 must
    // appear as 00 with both digits.
    const Case cases[] = {
        {"core", LogLevel::Warn, logtest::at(2009, 3, 7, 9, 5, 3), "[03/07/09 09:05:03(core) WARN] text\n"},
        {"", LogLevel::Fatal, logtest::at(2009, 12, 31, 23, 59, 59), "[12/31/09 23:59:59 FATAL] text\n"},
        {"io", LogLevel::Trace, logtest::at(2000, 1, 1, 0, 0, 0), "[01/01/00 00:00:00(io) TRACE] text\n"},
    };
    for (const Case& c : cases) {
        // Appending is the default, so the line of the previous case would otherwise still be in
        // the file.
        fs::remove(dir / "log.txt");
        FileAppender file = appender();
        // Must precede addAppender: the logger keeps a clone, and a clock set on this object later
        // would not reach it.
        file.setClock([&c] { return c.time; });
        Logger logger(c.logger);
        logger.setLevel(LogLevel::Trace);
        logger.addAppender(file);
        logger.log("text", c.level);
        EXPECT_EQ(readFile(dir / "log.txt"), c.line);
    }
}

TEST_F(FileAppenderTest, LinesAreAppendedToWhatTheFileHeld)
{
    logtest::writeFile(dir / "log.txt", "earlier\n");
    FileAppender file = appender();
    // No logger has opened this appender, yet a direct call must still put its line after the
    // earlier text.
    file.log("one", LogLevel::Info, "");
    // Unlike log, write takes the level as free text, which goes into the line unchanged.
    file.write("two", "CUSTOM", "x");
    EXPECT_EQ(readFile(dir / "log.txt"),
              "earlier\n[03/07/09 09:05:03 INFO] one\n[03/07/09 09:05:03(x) CUSTOM] two\n");
}

TEST_F(FileAppenderTest, OpeningEmptiesTheFileOnlyWithoutTheAppendFlag)
{
    for (const bool append : {true, false}) {
        logtest::writeFile(dir / "log.txt", "earlier\n");
        FileAppender file = appender();
        file.setAppend(append);
        Logger logger;
        logger.addAppender(file);  // opens the stored clone
        // No line was logged, so any change in the contents comes from the opening alone.
        EXPECT_EQ(readFile(dir / "log.txt"), append ? "earlier\n" : "") << append;
    }
}

// The size is checked before a line is written, and only a size above the limit counts as full. At
// 10,485,760 bytes the first line of 31 bytes still goes in, giving 10,485,791. The second line
// then finds the file too large, so the file moves to log.txt_ and a new one is started.
TEST_F(FileAppenderTest, FileOfExactlyTheLimitTakesOneMoreLineThenRotates)
{
    const fs::path path = bigFile(kTenMiB);
    FileAppender file = appender();
    const std::string first = "[03/07/09 09:05:03 INFO] first\n";

    file.log("first", LogLevel::Info, "");
    EXPECT_EQ(fs::file_size(path), kTenMiB + first.size());
    EXPECT_FALSE(fs::exists(dir / "log.txt_"));

    file.log("second", LogLevel::Info, "");
    EXPECT_EQ(fs::file_size(dir / "log.txt_"), kTenMiB + first.size());
    EXPECT_EQ(readFile(path), "[03/07/09 09:05:03 INFO] second\n");
}

TEST_F(FileAppenderTest, RotationReplacesWhateverHoldsTheBackupName)
{
    // An old backup file, and an empty directory that makes the first rename fail and is
    // deleted before the retry.
    const std::pair<const char*, std::function<void(const fs::path&)>> backups[] = {
        {"file", [](const fs::path& p) { logtest::writeFile(p, "old backup\n"); }},
        {"empty directory", [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const auto& [what, makeBackup] : backups) {
        const fs::path backup = dir / "log.txt_";
        // The first round leaves a regular file here, which would make create_directory fail in
        // the second.
        fs::remove_all(backup);
        makeBackup(backup);
        // One byte over the limit, so the very next line must rotate.
        const fs::path path = bigFile(kTenMiB + 1);

        appender().log("fresh", LogLevel::Error, "core");

        // Stops here if the directory is still in place, since asking for its file size would not
        // give a meaningful answer.
        ASSERT_TRUE(fs::is_regular_file(backup)) << what;
        EXPECT_EQ(fs::file_size(backup), kTenMiB + 1) << what;
        EXPECT_EQ(readFile(path), "[03/07/09 09:05:03(core) ERROR] fresh\n") << what;
    }
}

TEST_F(FileAppenderTest, WithoutRotationTheFullFileIsTruncated)
{
    const fs::path path = bigFile(kTenMiB + 1);
    FileAppender file = appender();
    // The append flag is still true, so this also shows that the size limit empties the file
    // regardless of that flag.
    file.setRotate(false);
    file.log("fresh", LogLevel::Info, "");
    EXPECT_EQ(readFile(path), "[03/07/09 09:05:03 INFO] fresh\n");
    EXPECT_FALSE(fs::exists(dir / "log.txt_"));
}

TEST_F(FileAppenderTest, AFileThatCannotBeOpenedLosesTheLineQuietly)
{
    // The parent directory does not exist, so opening fails. The call must return without throwing
    // and without creating the directory.
    FileAppender file = appender("missing/log.txt");
    file.log("lost", LogLevel::Fatal, "core");
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(FileAppenderTest, EqualityCoversEveryFieldAndTheClass)
{
    const FileAppender base = appender();
    FileAppender assigned("other");
    assigned = base;
    EXPECT_TRUE(assigned == base);
    EXPECT_TRUE(*base.clone() == base);

    // Each entry alters one compared field, so a comparison that forgot a field fails under that
    // entry's label.
    const std::pair<const char*, std::function<void(FileAppender&)>> changes[] = {
        {"name",
         [](FileAppender& f) {
             // The name is given to the constructor, so a new appender is built and assigned over
             // the old one. Level and file name are carried over, while limit, append and rotate
             // already match because base keeps their defaults.
             FileAppender renamed("renamed");
             renamed.setLevel(f.level());
             renamed.setFileName(f.fileName());
             f = renamed;
         }},
        {"threshold", [](FileAppender& f) { f.setLevel(LogLevel::Info); }},
        {"size limit", [](FileAppender& f) { f.setMaxFileSize(1); }},
        {"append", [](FileAppender& f) { f.setAppend(false); }},
        {"rotate", [](FileAppender& f) { f.setRotate(false); }},
        {"file name", [](FileAppender& f) { f.setFileName("other.txt"); }},
    };
    for (const auto& [what, change] : changes) {
        FileAppender changed = base;
        change(changed);
        EXPECT_FALSE(changed == base) << what;
        // The difference must also show when the left side is seen only as an Appender.
        EXPECT_FALSE(static_cast<const Appender&>(changed) == base) << what;
    }

    // Shares the name "file" and the Trace level with base, so those cannot be what makes the two
    // unequal.
    const logtest::RecordingAppender other("file", std::make_shared<logtest::Journal>(), LogLevel::Trace);
    EXPECT_FALSE(static_cast<const Appender&>(base) == other);
}

TEST_F(FileAppenderTest, CopiesWriteWhileTheOriginalHoldsItsLock)
{
    // The clock is read under the appender's lock, so a clock that waits keeps the original
    // locked; a copy sharing that lock could not write until it is released.
    const std::pair<const char*, std::function<std::unique_ptr<Appender>(const FileAppender&)>> copies[] = {
        {"copy", [](const FileAppender& f) { return std::unique_ptr<Appender>(new FileAppender(f)); }},
        {"clone", [](const FileAppender& f) { return f.clone(); }},
        {"assignment",
         [](const FileAppender& f) {
             auto a = std::make_unique<FileAppender>("other");
             *a = f;
             return std::unique_ptr<Appender>(std::move(a));
         }},
    };
    for (const auto& [what, makeCopy] : copies) {
        // A promise can be fulfilled only once, so every round needs a new pair.
        std::promise<void> entered;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();

        FileAppender original = appender("held.txt");
        // Copied before the waiting clock is installed, so the copy keeps the fixed clock and
        // cannot block on the promise.
        std::unique_ptr<Appender> copy = makeCopy(original);
        original.setClock([&] {
            entered.set_value();
            released.wait();
            return logtest::at(2009, 3, 7, 9, 5, 3);
        });

        std::thread holder([&] { original.log("held", LogLevel::Info, ""); });
        // Waits until the original is inside its clock and so holds its lock. Without this the
        // copy might write first and prove nothing.
        entered.get_future().wait();
        auto copyWrite = std::async(std::launch::async, [&] { copy->log("free", LogLevel::Info, ""); });
        // With a shared lock the copy could not finish before the release below, so the time limit
        // turns a hang into a failed check.
        const bool finished = copyWrite.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        // Has to come before the join, because the holder thread cannot end until its clock
        // returns.
        release.set_value();
        holder.join();
        copyWrite.wait();

        EXPECT_TRUE(finished) << what;
        // The original writes only after its clock returns, so its line must follow the copy's.
        EXPECT_EQ(readFile(dir / "held.txt"),
                  "[03/07/09 09:05:03 INFO] free\n[03/07/09 09:05:03 INFO] held\n")
            << what;
        fs::remove(dir / "held.txt");
    }
}

TEST_F(FileAppenderTest, TwoThreadsLoggingThroughOneAppenderLoseAndTearNoLine)
{
    // Lines longer than the stream buffer go out in several writes, so only the appender's
    // lock keeps them whole.
    constexpr int kLinesPerThread = 200;
    // 400 lines of roughly 9,040 bytes come to about 3.6 million bytes, well below the limit, so
    // no rotation splits the output.
    const std::string padding(9000, 'x');
    Logger logger("core");
    logger.setLevel(LogLevel::Trace);
    logger.addAppender(appender());

    // The thread letter and the counter make every line unique, which the set comparison below
    // relies on.
    const auto work = [&](char thread) {
        for (int i = 0; i < kLinesPerThread; ++i)
            logger.info(std::string(1, thread) + std::to_string(i) + ":" + padding);
    };
    std::thread a(work, 'a');
    std::thread b(work, 'b');
    a.join();
    b.join();

    std::set<std::string> expected;
    for (const char thread : {'a', 'b'})
        for (int i = 0; i < kLinesPerThread; ++i)
            expected.insert("[03/07/09 09:05:03(core) INFO] " + std::string(1, thread) + std::to_string(i) +
                            ":" + padding);
    const std::vector<std::string> written = logtest::lines(readFile(dir / "log.txt"));
    // A set hides duplicates, so the count is checked separately to catch a line written twice.
    // The set comparison then ignores order, since the interleaving of the two threads is not
    // fixed.
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_EQ(std::set<std::string>(written.begin(), written.end()), expected);
}

}  // namespace
