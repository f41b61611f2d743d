#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtGlobal>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/EntryPoint.h"
#include "support/OnMachine.h"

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

}  // namespace
