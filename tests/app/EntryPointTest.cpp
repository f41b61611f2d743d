#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtGlobal>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/EntryPoint.h"
#include "support/OnMachine.h"
#include "support/Presets.h"

namespace {

// The entry point run in this process on a machine whose processor another maker built, so
// that every start ends at the vendor check, before any face runs.
class EntryPoint : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid() && runtime_.isValid());
        qputenv("TMPDIR", tmp_.path().toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "offscreen");

        sim::Machine machine;
        sim::Processor& p = machine.processors.emplace_back();
        std::uint32_t text[3];
        std::memcpy(text, "GenuineIntel", 12);
        p.cpuid[0] = {1, text[0], text[2], text[1]};
        p.cpuid[1] = {0x00000F00, 0, 0, 0};
        machine.affinityMask = 1;
        machine.reportedCount = 1;
        on_.emplace(std::move(machine));
    }
    void TearDown() override { on_.reset(); }

    // Runs the entry point with these arguments; answers its result and what it wrote to stderr.
    int run(std::vector<std::string> arguments, std::string& err)
    {
        std::vector<char*> argv;
        for (auto& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        testing::internal::CaptureStderr();
        const int code = telquinMain(static_cast<int>(arguments.size()), argv.data());
        err = testing::internal::GetCapturedStderr();
        return code;
    }

    QTemporaryDir tmp_;
    QTemporaryDir runtime_;
    std::optional<support::OnMachine> on_;
};

TEST_F(EntryPoint, OnlyAStartWithoutArgumentsReleasesTheConsole)
{
    struct Case {
        std::vector<std::string> arguments;
        unsigned consoleReleases;
    };
    const Case cases[] = {
        {{"telquin"}, 1},
        {{"telquin", "-all"}, 0},
        {{"telquin", "--no-such-option"}, 0},
        {{}, 0},  // no program name at all: the window face, but the console stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.size());
        const unsigned before = on_->sim().freeConsoleCount();
        std::string err;
        EXPECT_EQ(run(c.arguments, err), -1);
        EXPECT_EQ(err, "Non QVR processor detected. Exiting QVR Telquin.\n");
        EXPECT_EQ(on_->sim().freeConsoleCount() - before, c.consoleReleases);
    }
}

// Every argument belongs to the tool: options Qt knows for itself (-platform, -style, -session,
// ...) reach the console face as typed, and the platform comes from the environment.
TEST(EntryPointArguments, TheConsoleFaceGetsTheCommandLineAsTyped)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", tmp.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    support::OnMachine machine(presets::defaultMachine());

    constexpr int kConsoleResult = 7;
    const std::vector<std::vector<std::string>> commandLines = {
        {"telquin", "-platform", "-all"},
        {"telquin", "-platform", "xcb", "-all"},
        {"telquin", "-style", "x", "-all"},
        {"telquin", "-style=x", "-session", "s", "-reverse", "-b"},
        {"telquin", "-stylesheet", "none.qss", "-qwindowtitle", "t", "-widgetcount", "-nograb"},
    };
    for (std::vector<std::string> typed : commandLines) {
        SCOPED_TRACE(typed[1]);
        std::vector<char*> argv;
        for (auto& argument : typed) argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> received;
        const int code = telquinMainWithConsoleFace(static_cast<int>(typed.size()), argv.data(),
                                                    [&](int argc, char* given[]) {
                                                        received.assign(given, given + argc);
                                                        return kConsoleResult;
                                                    });
        EXPECT_EQ(code, kConsoleResult);
        EXPECT_EQ(received, typed);
    }
}

}  // namespace
