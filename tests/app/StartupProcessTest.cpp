/*
 * Runs the tool as a child process and compares its exit code and output streams with what a user
 * should see, mostly byte for byte, so that silence is tested as strictly as a message. Most tests
 * build the command line with onMachine, pass it to ToolProcess::run, which blocks until the child
 * ends or times out, and check the returned ToolRun. A ToolProcess normally has a temporary
 * directory of its own, which keeps instances from meeting; the second-instance test shares one on
 * purpose and has to wait for the first instance's socket before it starts the others.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <filesystem>

#include "support/ToolProcess.h"

namespace {

using support::ToolProcess;
using support::ToolRun;

// Shipped machines the start-up is run on.
const QString kOtherVendorMachine = QStringLiteral(TELQUIN_OTHER_VENDOR_MACHINE);
const QString kFamily13hMachine = QStringLiteral(TELQUIN_FAMILY13H_MACHINE);
const QString kNoDriverMachine = QStringLiteral(TELQUIN_NO_DRIVER_MACHINE);
// A machine of this folder's test profiles.
const QString kNorthbridgeUnreachableMachine =
    QStringLiteral(TELQUIN_TEST_PROFILES "/northbridge-unreachable.json");
// Its packages report more cores than it has.
const QString kCoresMissingMachine = QStringLiteral(TELQUIN_TEST_PROFILES "/cores-missing.json");

constexpr int kCheckFailedExitCode = 255;  // -1 as the shell sees it

// An empty machine name leaves --machine out, so the tool takes its default. The "--" is written
// even when nothing follows it: machine m with -all gives "--machine m -- -all", and two empty
// arguments give just "--".
QStringList onMachine(const QString& machine, const QStringList& toolArguments)
{
    QStringList arguments;
    if (!machine.isEmpty()) arguments << QStringLiteral("--machine") << machine;
    return arguments << QStringLiteral("--") << toolArguments;
}

TEST(Startup, FatalStartsEndWithTheirMessageAndExitCodeInEitherFace)
{
    struct Case {
        QString machine;
        QStringList toolArguments;
        QByteArray err;
        int exitCode;
    };
    // An empty argument list starts the window face, -all the console face. The failed processor
    // checks end with 255, the later failures of driver, PCI access and topology with 1.
    const Case cases[] = {
        {kOtherVendorMachine,
         {QStringLiteral("-all")},
         "Non QVR processor detected. Exiting QVR Telquin.\n",
         kCheckFailedExitCode},
        {kOtherVendorMachine, {}, "Non QVR processor detected. Exiting QVR Telquin.\n", kCheckFailedExitCode},
        {kFamily13hMachine,
         {QStringLiteral("-all")},
         "Telquin does not support this QVR Processor family. Exiting QVR Telquin.\n",
         kCheckFailedExitCode},
        {kFamily13hMachine,
         {},
         "Telquin does not support this QVR Processor family. Exiting QVR Telquin.\n",
         kCheckFailedExitCode},
        {kNoDriverMachine,
         {QStringLiteral("-all")},
         "QVR Tools Driver failed to load. Exiting QVR Telquin.\n",
         1},
        {kNoDriverMachine, {}, "QVR Tools Driver failed to load. Exiting QVR Telquin.\n", 1},
        {kNorthbridgeUnreachableMachine,
         {QStringLiteral("-all")},
         "PCI_gen: Could not access processor PCI config space. Exiting QVR Telquin.\n",
         1},
        {kCoresMissingMachine,
         {QStringLiteral("-all")},
         "Topology creation is failed. Exiting QVR Telquin.\n",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.machine + QLatin1Char(' ') + c.toolArguments.join(QLatin1Char(' '))));
        // A new ToolProcess for each case means a new temporary directory, so no case can find an
        // instance or files of the one before.
        const ToolRun run = ToolProcess().run(onMachine(c.machine, c.toolArguments));
        // ToolRun also reports a run that had to be killed at the timeout as crashed, so a start
        // that hangs fails here.
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, QByteArray());
    }
}

TEST(Startup, TheDefaultMachinePassesTheChecks)
{
    const ToolRun run = ToolProcess().run(onMachine({}, {QStringLiteral("-all")}));
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, QByteArray());
}

// Options Qt would take for itself are the console utility's, and cannot stop the start.
TEST(Startup, QtsOwnOptionsReachTheConsoleFace)
{
    // These go without onMachine, so no "--" shields them. Qt's own -platform takes a value: if Qt
    // handled it, -all would be swallowed as the platform's name and the console face would never
    // see it.
    for (const QStringList& toolArguments :
         {QStringList{QStringLiteral("-platform"), QStringLiteral("-all")},
          QStringList{QStringLiteral("-style"), QStringLiteral("x"), QStringLiteral("-all")}}) {
        SCOPED_TRACE(qPrintable(toolArguments.join(QLatin1Char(' '))));
        const ToolRun run = ToolProcess().run(toolArguments);
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, QByteArray());
    }
}

TEST(Startup, WithoutADisplayTheConsoleFaceRunsOffscreenAndTheWindowFaceRefuses)
{
    ToolProcess tool;
    // The ToolProcess constructor has already removed both display variables, so without this one
    // the child has neither a display nor a named platform. Both runs below use this environment.
    tool.environment().remove(QStringLiteral("QT_QPA_PLATFORM"));

    // A machine that is refused gives a fixed message, so an exact match also shows that nothing
    // about the missing display was added to it.
    const ToolRun console = tool.run(onMachine(kOtherVendorMachine, {QStringLiteral("-all")}));
    EXPECT_EQ(console.exitCode, kCheckFailedExitCode);
    EXPECT_EQ(console.err, QByteArray("Non QVR processor detected. Exiting QVR Telquin.\n"));

    const ToolRun window = tool.run(onMachine({}, {}));
    EXPECT_FALSE(window.crashed);
    EXPECT_EQ(window.exitCode, 1);
    EXPECT_TRUE(window.err.contains("display")) << window.err.constData();
}

// Sessions without a runtime directory (cron, ssh, containers, CI) see only what the tool says:
// it makes a private one in the temporary directory rather than have Qt complain.
TEST(Startup, WithoutARuntimeDirectoryOnlyTheToolsOwnWordsReachStandardError)
{
    ToolProcess tool;
    tool.environment().remove(QStringLiteral("XDG_RUNTIME_DIR"));

    const ToolRun passes = tool.run(onMachine({}, {QStringLiteral("-all")}));
    EXPECT_EQ(passes.exitCode, 0);
    EXPECT_EQ(passes.err, QByteArray());

    // Runs in the same temporary directory as the run above, so it also covers a start that finds
    // what an earlier one left there.
    const ToolRun refused = tool.run(onMachine(kOtherVendorMachine, {QStringLiteral("-all")}));
    EXPECT_EQ(refused.exitCode, kCheckFailedExitCode);
    EXPECT_EQ(refused.err, QByteArray("Non QVR processor detected. Exiting QVR Telquin.\n"));

    // The child runs under the test's user, so getuid gives the number in the folder's name.
    const QFileInfo runtime(
        QDir(tool.tmpDir()).filePath(QStringLiteral("telquin-runtime-%1").arg(::getuid())));
    // isDir follows symbolic links, so a link to a directory would pass it; the second condition
    // rules that out.
    EXPECT_TRUE(runtime.isDir() && !runtime.isSymLink());
    // No bit for group or others may remain after the mask: mode 0700 leaves nothing, 0750 leaves
    // two group bits and fails. The owner's bits are not looked at.
    EXPECT_EQ(runtime.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
}

// True once something in dir is a socket: the running instance's rendezvous.
bool waitForRendezvous(const QString& dir, QProcess& runner)
{
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && runner.state() != QProcess::NotRunning) {
        // The directory is listed afresh on every pass, because the socket may appear at any time.
        // Subdirectories are not searched.
        for (const auto& entry : std::filesystem::directory_iterator(dir.toStdString()))
            if (entry.is_socket()) return true;
        QThread::msleep(50);
    }
    return false;
}

TEST(Startup, ASecondInstanceInEitherFaceLeavesQuietlyWhileTheFirstKeepsRunning)
{
    ToolProcess first;
    QProcess running;
    // Uses start, not run, because the window face stays open and run would block until its
    // timeout.
    first.start(running, onMachine({}, {}));
    ASSERT_TRUE(running.waitForStarted());
    // Without this wait a later start could come before the socket exists and become the first
    // instance itself.
    ASSERT_TRUE(waitForRendezvous(first.tmpDir(), running)) << running.readAllStandardError().constData();

    for (const QStringList& toolArguments : {QStringList{}, QStringList{QStringLiteral("-all")}}) {
        SCOPED_TRACE(qPrintable(toolArguments.join(QLatin1Char(' '))));
        // Shares only the temporary directory; the runtime directory is still its own, so the
        // instances must find each other through the former.
        const ToolRun second = ToolProcess(first.tmpDir()).run(onMachine({}, toolArguments));
        EXPECT_FALSE(second.crashed);
        EXPECT_EQ(second.exitCode, 0);
        EXPECT_EQ(second.out, QByteArray());
        EXPECT_EQ(second.err, QByteArray());
    }
    // The wait has to run out: true would mean that the first instance ended within these 200 ms.
    EXPECT_FALSE(running.waitForFinished(200)) << "the first instance keeps running";

    // The window face does not end by itself here. Waiting after the kill lets the process go
    // before its QProcess and temporary directories are destroyed.
    running.kill();
    running.waitForFinished();
}

}  // namespace
