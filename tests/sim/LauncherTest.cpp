/*
 * Checks the simulator's launcher by calling runLauncher inside the test process, with a lambda in
 * place of the real tool. launch() turns a list of strings into argv, and the lambda notes what
 * reaches the tool, so a test can compare that with the command line, the exit code and the error
 * text. The fixture gives a test its own folder with one good and one bad profile, named by path
 * or through a catalogue. The driver tests at the end give the lambda a small driver client as its
 * body and read back the trace file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/Platform.h"
#include "sim/driver/Catalogue.h"
#include "sim/launcher/Launcher.h"
#include "sim/platform/SimPlatform.h"

namespace sim {
namespace {

// Runs the launcher on a command line, with a stand-in for the tool that records what it got.
struct Launch {
    int code = 0;
    bool toolCalled = false;
    // Holds the tool's whole argv, program name first, so the expected lists in the tests start
    // with telquin-sim as well.
    std::vector<std::string> toolArguments;
    bool argvTerminated = false;
    // Stays 0 when the tool is not called. Otherwise it is read inside the tool, while the
    // platform chosen by the launcher is the current one.
    unsigned processorsSeen = 0;
    std::string out;
    std::string err;
};

Launch launch(
    std::vector<std::string> arguments, const MachineCatalog& catalog,
    const std::function<int()>& toolBody = [] { return 0; })
{
    Launch run;
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    // The terminator is in argv but not in the count passed on: two arguments make three pointers
    // and an argc of 2.
    argv.push_back(nullptr);
    std::ostringstream out;
    std::ostringstream err;
    run.code = runLauncher(
        static_cast<int>(arguments.size()), argv.data(),
        [&](int argc, char* toolArgv[]) {
            run.toolCalled = true;
            run.toolArguments.assign(toolArgv, toolArgv + argc);
            // Reads the place just after the last argument, so the launcher has to hand over an
            // array that still ends in a null pointer once its own options are gone.
            run.argvTerminated = toolArgv[argc] == nullptr;
            run.processorsSeen = platform::current().processorCount();
            return toolBody();
        },
        catalog, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps two simultaneous runs of the test program apart, and the test name
        // keeps the tests of one run apart.
        folder_ = std::filesystem::temp_directory_path() /
                  ("telquin-launcher-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        write("two.json", R"({ "description": "two plain cores",
            "processors": { "list": [ { "number": 0, "apicId": 0 }, { "number": 1, "apicId": 1 } ] } })");
        // Offset 0E9 is not a multiple of four (E9h = 4 * 3Ah + 1), so choosing this machine is
        // refused. It also has no description, which the listing test relies on.
        write("odd.json", R"({ "processors": { "list": [ { "number": 0, "apicId": 0 } ] },
            "pci": [ { "address": "00:18.3", "config": { "0E9": "1" } } ] })");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string write(const std::string& name, const std::string& text)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and can be read as soon as write() returns.
        std::ofstream(folder_ / name) << text;
        return (folder_ / name).string();
    }

    std::filesystem::path folder_;
    // Built without a folder, so the machines here come from a path or are the default one. The
    // listing test makes its own catalogue over folder_.
    MachineCatalog catalog_{{}};
};

// The launcher stops at the first argument that is not its own. In the third case it takes
// "--machine two", stops at -b, and the later --machine reaches the tool although it has no value.
// A "--" ends the options too but is itself removed, so the --describe after it is the tool's. The
// processor count tells the machines apart: 4 for the default, 2 for two.json.
TEST_F(LauncherTest, TakesItsOptionsOffTheFrontAndPassesTheRestUnchanged)
{
    const std::string two = (folder_ / "two.json").string();
    const struct {
        std::vector<std::string> command;
        std::vector<std::string> tool;
        unsigned processors;
    } cases[] = {
        {{"telquin-sim"}, {"telquin-sim"}, 4},
        {{"telquin-sim", "-all"}, {"telquin-sim", "-all"}, 4},
        {{"telquin-sim", "--machine", two, "-b", "--machine"}, {"telquin-sim", "-b", "--machine"}, 2},
        {{"telquin-sim", "--machine=" + two, "--", "--describe", "x"}, {"telquin-sim", "--describe", "x"}, 2},
        {{"telquin-sim", "--machine", "default", "--"}, {"telquin-sim"}, 4},
    };
    for (const auto& c : cases) {
        // The tool answers 7 so that a launcher returning its own 0 or an error code could not
        // pass for one that hands on the tool's result.
        const Launch run = launch(c.command, catalog_, [] { return 7; });
        EXPECT_TRUE(run.toolCalled) << c.command.back();
        EXPECT_EQ(run.code, 7);
        EXPECT_EQ(run.toolArguments, c.tool);
        EXPECT_TRUE(run.argvTerminated);
        EXPECT_EQ(run.processorsSeen, c.processors) << "the tool must run on the chosen machine";
        EXPECT_EQ(run.err, "");
    }
    // Installing a null platform answers with what was in place before, so a null answer shows
    // that the last run took its platform down again.
    EXPECT_EQ(platform::install(nullptr), nullptr) << "the simulated platform outlived the run";
}

// Each message is looked for as a part of the error text, so the wording around it may change. The
// numeric cases sit at the edges: 18446744073709551616 is 2^64, one more than 64 bits hold;
// 0x1FFF02804 has nine digits where a control code has at most eight; "0x" is a prefix with no
// digits. The trace case names a folder the fixture does not create, so the file cannot be opened.
TEST_F(LauncherTest, RefusesBadOptionsAndProfilesWithAMessageAndNonZeroExit)
{
    const std::string odd = (folder_ / "odd.json").string();
    const struct {
        std::vector<std::string> command;
        std::string message;
    } cases[] = {
        {{"telquin-sim", "--machine"}, "--machine needs a value"},
        {{"telquin-sim", "--trace"}, "--trace needs a value"},
        {{"telquin-sim", "--machine", "no-such-machine"}, "no-such-machine: (file): no such shipped machine"},
        {{"telquin-sim", "--machine", odd, "-all"}, odd + ": pci[0].config.0E9: configuration offset"},
        {{"telquin-sim", "--trace", (folder_ / "missing-dir" / "t.txt").string()},
         "cannot write the trace file"},
        {{"telquin-sim", "--fail-request"}, "--fail-request needs a value"},
        {{"telquin-sim", "--fail-code"}, "--fail-code needs a value"},
        {{"telquin-sim", "--fail-request", "0", "-all"},
         "--fail-request needs a request number from 1, as the trace numbers them, not \"0\""},
        {{"telquin-sim", "--fail-request=-1"}, "not \"-1\""},
        {{"telquin-sim", "--fail-request", "3x"}, "not \"3x\""},
        {{"telquin-sim", "--fail-request", "18446744073709551616"}, "not \"18446744073709551616\""},
        {{"telquin-sim", "--fail-code", "open"},
         "--fail-code needs a hexadecimal control code such as 0xFFF02804, not \"open\""},
        {{"telquin-sim", "--fail-code", "0x"}, "not \"0x\""},
        {{"telquin-sim", "--fail-code=0x1FFF02804"}, "not \"0x1FFF02804\""},
    };
    for (const auto& c : cases) {
        const Launch run = launch(c.command, catalog_);
        EXPECT_NE(run.code, 0) << c.message;
        // The refusal must come before the tool starts; a non-zero code alone could also have come
        // from the tool.
        EXPECT_FALSE(run.toolCalled) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST_F(LauncherTest, WindowCaptureRunsTheWindowFaceThroughTheCaptureRunner)
{
    // Filled in by the capture runner and not by the tool, so called stays false when the launcher
    // refuses the command line first.
    struct Seen {
        bool called = false;
        std::vector<std::string> toolArguments;
        WindowCapture capture;
    };
    // Does the work of launch() for command lines that need a capture runner: it builds argv the
    // same way, returns the launcher's code and hands the error text back through err.
    const auto run = [&](std::vector<std::string> arguments, Seen& seen, bool withRunner, std::string& err) {
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::ostringstream out;
        std::ostringstream errors;
        // The runner receives the tool as a callable and must call it itself; what it returns is
        // what the launcher is expected to return, 0 here.
        const WindowCaptureRunner runner = [&](const ToolEntryPoint& tool, int argc, char* toolArgv[],
                                               const WindowCapture& capture, std::ostream&) {
            seen.called = true;
            seen.toolArguments.assign(toolArgv, toolArgv + argc);
            seen.capture = capture;
            return tool(argc, toolArgv);
        };
        // Without a runner an empty function object is passed, which stands for a launcher that
        // cannot capture a window.
        const int code = runLauncher(
            static_cast<int>(arguments.size()), argv.data(), [](int, char*[]) { return 0; }, catalog_, out,
            errors, withRunner ? runner : WindowCaptureRunner{});
        err = errors.str();
        return code;
    };

    // Covers both spellings, "--screenshot w.png" and "--screenshot=w.png", mixed with other
    // launcher options and a closing "--". An option that is not given must arrive as an empty
    // optional, not as an empty string.
    const struct {
        std::vector<std::string> command;
        std::optional<std::string> screenshot;
        std::optional<std::string> text;
    } captures[] = {
        {{"telquin-sim", "--screenshot", "w.png"}, "w.png", std::nullopt},
        {{"telquin-sim", "--window-text=w.txt", "--machine", "default"}, std::nullopt, "w.txt"},
        {{"telquin-sim", "--window-text", "w.txt", "--screenshot=w.png", "--"}, "w.png", "w.txt"},
        {{"telquin-sim", "--view", "tab", "--screenshot", "w.png"}, "w.png", std::nullopt},
    };
    for (const auto& c : captures) {
        Seen seen;
        std::string err;
        EXPECT_EQ(run(c.command, seen, true, err), 0) << err;
        // Stops the test here if the runner was not reached, since the checks below would then
        // compare values that were never filled in.
        ASSERT_TRUE(seen.called) << c.command.back();
        EXPECT_EQ(seen.toolArguments, std::vector<std::string>{"telquin-sim"}) << "the window face";
        EXPECT_EQ(seen.capture.screenshot, c.screenshot);
        EXPECT_EQ(seen.capture.windowText, c.text);
        // The expected view is worked out from the position of the option: a new case with --view
        // must put it first, or this line will expect no view.
        EXPECT_EQ(seen.capture.view,
                  c.command[1] == "--view" ? std::optional<std::string>("tab") : std::nullopt);
    }

    // Refused: a tool argument (the console face has no window), a missing file name, and a
    // launcher that cannot capture.
    const struct {
        std::vector<std::string> command;
        bool withRunner;
        std::string message;
    } refusals[] = {
        {{"telquin-sim", "--screenshot", "w.png", "-all"}, true, "only without arguments"},
        {{"telquin-sim", "--window-text", "w.txt", "--", "-b"}, true, "only without arguments"},
        {{"telquin-sim", "--screenshot"}, true, "--screenshot needs a value"},
        {{"telquin-sim", "--window-text"}, true, "--window-text needs a value"},
        {{"telquin-sim", "--screenshot", "w.png"}, false, "cannot capture the window"},
        {{"telquin-sim", "--view", "tab"}, true, "--view chooses the view of --screenshot"},
        {{"telquin-sim", "--view", "tabs", "--screenshot", "w.png"}, true, "--view is linear or tab"},
    };
    for (const auto& c : refusals) {
        Seen seen;
        std::string err;
        // These refusals are held to exit code 2 exactly, where the test of bad options accepts
        // whatever is not 0.
        EXPECT_EQ(run(c.command, seen, c.withRunner, err), 2) << c.message;
        EXPECT_FALSE(seen.called) << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

TEST_F(LauncherTest, DescribesTheDefaultMachineInsteadOfRunningTheTool)
{
    // No machine is named, so the text describes the built-in default. The expected pieces are
    // searched for one by one, which leaves their order and the lines between them free.
    const Launch run = launch({"telquin-sim", "--describe"}, catalog_);
    EXPECT_EQ(run.code, 0);
    EXPECT_FALSE(run.toolCalled);
    for (const char* expected :
         {"processor 0: APIC ID 0, AuthenticQVR family 10h model 04h stepping 2",
          "processor 3: APIC ID 3, AuthenticQVR family 10h model 04h stepping 2", "00:18.0  1022:1200",
          "00:18.4  1022:1204", "RSD PTR  at 000F0010, 36 bytes", "RSDT     at 7FEE0000", "SSDT", "MCFG",
          "SMBIOS entry point: 000F0800", "QVR Tools Driver: present"})
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
}

TEST_F(LauncherTest, ListsTheDefaultAndTheShippedMachines)
{
    // With folder_ in the catalogue, two.json and odd.json become the machines "two" and "odd",
    // named by their file names without the extension.
    const MachineCatalog catalog({folder_});
    const Launch run = launch({"telquin-sim", "--list-machines"}, catalog);
    EXPECT_EQ(run.code, 0);
    EXPECT_FALSE(run.toolCalled);
    // Descriptions line up in one column after the longest name.
    EXPECT_EQ(run.out.rfind("default  one socket, one node, four cores of family 10h", 0), 0u) << run.out;
    // "default" has seven letters and two blanks follow, so descriptions start after nine
    // characters; "two" is therefore padded with six blanks.
    EXPECT_NE(run.out.find("\ntwo      two plain cores\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nodd\n"), std::string::npos) << "no description, no trailing blanks\n"
                                                          << run.out;
    // A listed name also works as the value of --machine, without a path or an extension.
    EXPECT_EQ(launch({"telquin-sim", "--machine", "two"}, catalog).processorsSeen, 2u);
}

// A tool that opens the driver, reads MSR C0010064h, sends the read once more with a short
// buffer and closes the driver: four requests. Its exit code has a bit set for each request
// that failed (the second read always fails, its buffer being short), 1 when the open failed.
int openReadAndClose()
{
    platform::Platform& p = platform::current();
    std::vector<std::string> paths;
    std::uint32_t error = 0;
    platform::Handle handle = platform::kInvalidHandle;
    // A failed open returns at once, with nothing to close, so such a run sends one request
    // instead of four.
    if (!p.deviceInterfaces(SimPlatform::kDriverInterfaceClass, paths, error) || paths.empty() ||
        !p.openDevice(paths[0], handle, error))
        return 1;
    const RequestLayout* msrRead = findRequest(code::kMsrRead);
    std::vector<std::uint8_t> in(msrRead->inSize, 0), out(msrRead->outSize, 0);
    const std::uint32_t msr = 0xC0010064;
    // The driver reads the register number from the first four input bytes. On a little-endian
    // host C0010064h is stored as 64 00 01 C0, the order the trace shows.
    std::memcpy(in.data(), &msr, sizeof msr);
    int failed = 0;
    if (!p.deviceIoControl(handle, code::kMsrRead, in.data(), msrRead->inSize, out.data(), msrRead->outSize)
             .ok)
        failed |= 2;
    // The buffer is the same as before; the length given is one byte less than the request's
    // layout asks for.
    if (!p.deviceIoControl(handle, code::kMsrRead, in.data(), msrRead->inSize - 1, out.data(),
                           msrRead->outSize)
             .ok)
        failed |= 4;
    // The result of closing is not part of the answer, so a failure injected into the close can be
    // seen in the trace alone.
    p.closeHandle(handle);
    return failed;
}

// A file that cannot be opened gives an empty list, which the callers catch by checking the number
// of lines.
std::vector<std::string> lines(const std::string& path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

TEST_F(LauncherTest, TraceHasOneLinePerDriverRequest)
{
    const std::string trace = (folder_ / "trace.txt").string();
    const Launch run = launch({"telquin-sim", "--trace", trace, "-all"}, catalog_, openReadAndClose);
    // 4 is the bit of the short second read, so the open and the first read succeeded.
    ASSERT_EQ(run.code, 4);

    // The sim:: is needed because the new variable hides the function of the same name from its
    // own initializer onwards.
    const std::vector<std::string> lines = sim::lines(trace);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("1 cpu=0 code=open in=- out=- ok=1", 0), 0u) << lines[0];
    // A prefix check: the rest of the input bytes and the output may follow without being pinned
    // down here.
    EXPECT_EQ(lines[1].rfind("2 cpu=0 code=0xFFF02804 in=640001c0", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(" ok=1 "), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(" ok=0 "), std::string::npos) << "a short buffer is refused: " << lines[2];
    EXPECT_EQ(lines[3].rfind("4 cpu=0 code=close", 0), 0u) << lines[3];
}

// --fail-request fails the request of that number as the trace numbers them, opening and closing
// included, whether the run is traced or not; --fail-code fails every request of that code.
TEST_F(LauncherTest, FailsTheRequestsAskedForByNumberAndByCode)
{
    const std::string trace = (folder_ / "trace.txt").string();
    // The two error numbers tell the causes apart: 5 comes from an injected failure, 22 from the
    // driver refusing the short buffer. Request 3 fails either way, so its exit bit alone could
    // not show which one happened.
    const std::string ok = " ok=1 error=0", injected = " ok=0 error=5", refused = " ok=0 error=22";
    // Requests run open 1, read 2, short read 3, close 4. Failing 2 gives 2 | 4 = 6, because the
    // short read still fails by itself. Failing 4 leaves the answer at 4, as closing is not
    // counted in it. Numbers add up when the option is repeated, and 5 or 99 match nothing in a
    // run of four. FFF02804 hits both reads, while fff02808 is a code this tool never sends.
    const struct {
        std::vector<std::string> options;
        int failed;                         // as openReadAndClose answers
        std::vector<std::string> outcomes;  // the trace's lines in order
    } cases[] = {
        {{"--fail-request", "1"}, 1, {injected}},
        {{"--fail-request=2"}, 2 | 4, {ok, injected, refused, ok}},
        {{"--fail-request", "3"}, 4, {ok, ok, injected, ok}},
        {{"--fail-request", "4"}, 4, {ok, ok, refused, injected}},
        {{"--fail-request", "2", "--fail-request", "5"}, 2 | 4, {ok, injected, refused, ok}},
        {{"--fail-code", "FFF02804"}, 2 | 4, {ok, injected, injected, ok}},
        {{"--fail-code=0xfff02808", "--fail-request", "99"}, 4, {ok, ok, refused, ok}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.front() + " " + c.options.back());
        std::vector<std::string> untraced{"telquin-sim"};
        untraced.insert(untraced.end(), c.options.begin(), c.options.end());
        std::vector<std::string> traced = untraced;
        // Goes in right after the program name. The -all is added last because the launcher stops
        // looking for its options at the first tool argument.
        traced.insert(traced.begin() + 1, {"--trace", trace});
        untraced.push_back("-all");
        traced.push_back("-all");

        EXPECT_EQ(launch(untraced, catalog_, openReadAndClose).code, c.failed);
        EXPECT_EQ(launch(traced, catalog_, openReadAndClose).code, c.failed);
        // All cases share one trace path, so the line count fits only if a run starts the file
        // afresh; appended to the single line of the first case, the second would show five.
        const std::vector<std::string> lines = sim::lines(trace);
        // Ends the test on a mismatch, as the loop below indexes outcomes by line.
        ASSERT_EQ(lines.size(), c.outcomes.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].rfind(std::to_string(i + 1) + " ", 0), 0u) << lines[i];
            // Matching at the end of the line keeps error=5 from being satisfied by a longer
            // number that starts with 5.
            EXPECT_TRUE(lines[i].ends_with(c.outcomes[i])) << lines[i];
        }
    }
}

}  // namespace
}  // namespace sim
