#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/securebits.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/QtSingleApplication.h"
#include "support/ToolProcess.h"

namespace {

using support::ToolProcess;
using support::ToolRun;

const QString kApplicationId = QStringLiteral("QVR Telquin Tool");
const QByteArray kNonQvrRefusal = "Non QVR processor detected. Exiting QVR Telquin.\n";
constexpr int kCheckFailedExitCode = 255;  // -1 as the shell sees it

// Sets environment variables for one test and puts back what was there.
class Environment {
public:
    ~Environment()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    }
    void set(const char* name, const QString& value)
    {
        save(name);
        qputenv(name, value.toLocal8Bit());
    }
    void unset(const char* name)
    {
        save(name);
        qunsetenv(name);
    }

private:
    void save(const char* name)
    {
        for (const auto& entry : saved_)
            if (entry.first == name) return;
        saved_.emplace_back(name,
                            qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

// A single-instance application object in this process, with the tool's identifier.
struct InProcessApplication {
    int argc = 1;
    char name[24] = "single_instance_test";
    char* argv[2] = {name, nullptr};
    QtSingleApplication app{kApplicationId, argc, argv, true};
};

// The frame a second instance sends: the message as a Qt data stream writes a string.
QByteArray messageFrame(const QString& message)
{
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out << message;
    return frame;
}

// ---------------------------------------------------------------------------------------------
// Another user's processes. Only root can start them: a forked child becomes "nobody" but keeps
// root's capabilities, so that it can reach this user's private directories, as an intruder who
// got there would. The child's exit status is the body's result.

constexpr uid_t kNobody = 65534;
constexpr int kCannotBecomeAnotherUser = 77;
constexpr const char* kNeedsRoot =
    "only root can start a process of another user that reaches this user's files";

pid_t startAsAnotherUser(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child != 0) return child;
    const bool becameNobody = ::prctl(PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP) == 0 &&
                              ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
    ::_exit(becameNobody ? body() : kCannotBecomeAnotherUser);
}

int exitStatus(pid_t child)
{
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

sockaddr_un socketAddress(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(),
                std::min<std::size_t>(bytes.size(), sizeof address.sun_path - 1));
    return address;
}

// Another user's process squatting a rendezvous: it holds the lock file (when given) and
// listens at the socket path, confirming every message as a running instance would.
class Squatter {
public:
    Squatter(const QString& socketPath, const QString& lockPath)
    {
        int ready[2];
        int stop[2];
        int result[2];
        if (::pipe(ready) != 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, stop) != 0 || ::pipe(result) != 0)
            return;
        const sockaddr_un address = socketAddress(socketPath);
        const QByteArray lock = QFile::encodeName(lockPath);
        child_ = startAsAnotherUser([&] {
            ::unlink(address.sun_path);
            if (!lock.isEmpty()) {
                const int file = ::open(lock.constData(), O_RDWR | O_CREAT, 0600);
                if (file < 0 || ::flock(file, LOCK_EX | LOCK_NB) != 0) return 1;
            }
            const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                ::listen(listener, 16) != 0)
                return 1;
            if (::write(ready[1], "r", 1) != 1) return 1;
            int connections = 0;
            for (;;) {
                // Other children may hold the stop pipe open too: a byte, not its end, says stop.
                pollfd watched[2] = {{listener, POLLIN, 0}, {stop[0], POLLIN, 0}};
                if (::poll(watched, 2, -1) < 0 || watched[1].revents != 0) break;
                const int connection = ::accept(listener, nullptr, nullptr);
                if (connection < 0) continue;
                ++connections;
                pollfd incoming{connection, POLLIN, 0};
                char bytes[256];
                if (::poll(&incoming, 1, 1000) > 0 && ::read(connection, bytes, sizeof bytes) > 0) {
                    const ssize_t confirmed = ::write(connection, "\x06", 1);
                    static_cast<void>(confirmed);
                }
                ::close(connection);
            }
            return ::write(result[1], &connections, sizeof connections) == sizeof connections ? 0 : 1;
        });
        ::close(ready[1]);
        ::close(stop[0]);
        ::close(result[1]);
        stop_ = stop[1];
        result_ = result[0];
        char byte = 0;
        // Another child may hold the ready pipe open too: wait for the byte, or for this one's end.
        pollfd watched{ready[0], POLLIN, 0};
        while (::poll(&watched, 1, 100) == 0 && ::waitpid(child_, nullptr, WNOHANG) == 0) {
        }
        listening_ = ::poll(&watched, 1, 0) > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~Squatter() { stop(); }

    // False when no process of another user could be started or listen.
    bool listening() const { return listening_; }

    // Ends the squatter; answers how many connections it took (-1 when it was not running).
    int stop()
    {
        if (child_ <= 0) return -1;
        // A squatter that has ended already must not end this process with SIGPIPE.
        const ssize_t sent = ::send(stop_, "s", 1, MSG_NOSIGNAL);
        static_cast<void>(sent);
        ::close(stop_);
        exitStatus(child_);
        child_ = -1;
        int connections = -1;
        pollfd watched{result_, POLLIN, 0};
        if (::poll(&watched, 1, 0) <= 0 ||
            ::read(result_, &connections, sizeof connections) != sizeof connections)
            connections = -1;
        ::close(result_);
        return connections;
    }

private:
    pid_t child_ = -1;
    int stop_ = -1;
    int result_ = -1;
    bool listening_ = false;
};

// ---------------------------------------------------------------------------------------------

// This test process is the running instance; the tool started next to it is the second one.
TEST(SingleInstance, ASecondToolBringsTheRunningWindowToTheFrontAndLeavesQuietly)
{
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    Environment environment;
    environment.set("TMPDIR", shared.path());
    environment.set("XDG_RUNTIME_DIR", shared.path());

    InProcessApplication running;
    QtSingleApplication& app = running.app;
    EXPECT_FALSE(app.sendMessage(QStringLiteral("anyone?"), 1000)) << "nobody runs yet";
    app.initialize(true);

    QWidget window;
    app.setActivationWindow(&window);
    QStringList received;
    QObject::connect(&app, &QtSingleApplication::messageReceived, [&](const QString& m) { received << m; });

    const ToolProcess tool(shared.path());
    for (const QStringList& toolArguments : {QStringList{}, QStringList{QStringLiteral("-all")}}) {
        SCOPED_TRACE(qPrintable(toolArguments.join(QLatin1Char(' '))));
        window.showMinimized();
        ASSERT_TRUE(window.windowState() & Qt::WindowMinimized);

        const ToolRun second = tool.run(QStringList{QStringLiteral("--")} << toolArguments);
        EXPECT_FALSE(second.crashed);
        EXPECT_EQ(second.exitCode, 0);
        EXPECT_EQ(second.out, QByteArray());
        EXPECT_EQ(second.err, QByteArray());
        EXPECT_FALSE(window.windowState() & Qt::WindowMinimized) << "the running window came to the front";
    }
    EXPECT_EQ(received, QStringList({QStringLiteral("SingleInstance"), QStringLiteral("SingleInstance")}));

    // A tool with directories of its own does not meet this instance.
    window.showMinimized();
    const ToolRun elsewhere = ToolProcess().run({QStringLiteral("--"), QStringLiteral("-all")});
    EXPECT_EQ(elsewhere.exitCode, 0);
    EXPECT_EQ(received.size(), 2);
    EXPECT_TRUE(window.windowState() & Qt::WindowMinimized);

    // A running instance that never gets to its event loop has not received the message,
    // however far the bytes travelled.
    EXPECT_FALSE(app.sendMessage(QStringLiteral("unheard"), 300));
}

// Five windows started at once: one wins, the other four hand it their message and leave.
TEST(SingleInstance, OfConcurrentStartsExactlyOneRuns)
{
    constexpr int kRounds = 3;
    constexpr int kStarts = 5;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const ToolProcess tool;
        std::array<QProcess, kStarts> starts;
        for (QProcess& start : starts) tool.start(start, {});
        for (QProcess& start : starts) ASSERT_TRUE(start.waitForStarted());

        // Those that leave do so within the message time-out; the winner keeps its window open.
        const QDeadlineTimer deadline(30000);
        int running = kStarts;
        while (running > 1 && !deadline.hasExpired()) {
            running = 0;
            for (QProcess& start : starts)
                if (start.state() != QProcess::NotRunning && !start.waitForFinished(20)) ++running;
        }
        EXPECT_EQ(running, 1);
        for (QProcess& start : starts) {
            if (start.state() != QProcess::NotRunning) continue;
            EXPECT_EQ(start.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(start.exitCode(), 0);
            EXPECT_EQ(start.readAllStandardOutput(), QByteArray());
            EXPECT_EQ(start.readAllStandardError(), QByteArray());
        }
        for (QProcess& start : starts) {
            start.kill();
            start.waitForFinished();
        }
    }
}

// A listener of another user, at a name anyone can guess in the shared temporary directory or
// even inside this user's private directory, never silences a start: the tool finds no
// instance of its own user and runs, so its refusal is seen.
TEST(SingleInstance, AListenerOfAnotherUserIsNeverTakenForTheRunningInstance)
{
    if (::geteuid() != 0) GTEST_SKIP() << kNeedsRoot;
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    // Everybody may put entries here, as in /tmp.
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    ToolProcess tool(shared.path());
    tool.environment().remove(QStringLiteral("XDG_RUNTIME_DIR"));

    Environment environment;
    environment.set("TMPDIR", shared.path());
    environment.unset("XDG_RUNTIME_DIR");
    const QString rendezvous = QtSingleApplication::rendezvousPath(kApplicationId);
    ASSERT_FALSE(rendezvous.isEmpty());

    const QString guessable =
        QDir(shared.path()).filePath(QStringLiteral("qtsingleapp-QVR_Telquin_Tool-%1").arg(::getuid()));
    Squatter outside(guessable, guessable + QStringLiteral(".lock"));
    std::optional<Squatter> inside;
    if (rendezvous != guessable) inside.emplace(rendezvous, rendezvous + QStringLiteral(".lock"));
    if (!outside.listening() || (inside && !inside->listening())) GTEST_SKIP() << kNeedsRoot;

    const ToolRun run =
        tool.run({QStringLiteral("--machine"), QStringLiteral("other-vendor"), QStringLiteral("-all")});
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, kCheckFailedExitCode);
    EXPECT_EQ(run.err, kNonQvrRefusal);
    ASSERT_TRUE(inside) << "the rendezvous is where anyone can guess it";
    EXPECT_GT(inside->stop(), 0) << "the tool asked the squatter in its place and did not trust its answer";
}

// The running instance hangs up on a process of another user, unheard and unanswered.
TEST(SingleInstance, TheRunningInstanceIgnoresMessagesOfOtherUsers)
{
    if (::geteuid() != 0) GTEST_SKIP() << kNeedsRoot;
    QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    Environment environment;
    environment.set("TMPDIR", place.path());
    environment.set("XDG_RUNTIME_DIR", place.path());

    InProcessApplication running;
    QtSingleApplication& app = running.app;
    ASSERT_FALSE(app.sendMessage(QStringLiteral("anyone?"), 1000));
    app.initialize(true);
    QWidget window;
    app.setActivationWindow(&window);
    window.showMinimized();
    QStringList received;
    QObject::connect(&app, &QtSingleApplication::messageReceived, [&](const QString& m) { received << m; });

    constexpr int kAcknowledged = 1;
    constexpr int kUnanswered = 0;
    const sockaddr_un address = socketAddress(QtSingleApplication::rendezvousPath(kApplicationId));
    const QByteArray frame = messageFrame(QStringLiteral("SingleInstance"));
    const pid_t sender = startAsAnotherUser([&] {
        const int connection = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 2;
        if (::write(connection, frame.constData(), static_cast<std::size_t>(frame.size())) != frame.size())
            return 3;
        pollfd reply{connection, POLLIN, 0};
        char byte = 0;
        const bool answered =
            ::poll(&reply, 1, 3000) > 0 && ::read(connection, &byte, 1) == 1 && byte == '\x06';
        return answered ? kAcknowledged : kUnanswered;
    });

    // This instance serves connections in its event loop while the other user waits.
    int status = -1;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        int raw = 0;
        if (::waitpid(sender, &raw, WNOHANG) == sender) {
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            loop.quit();
        }
    });
    poll.start(20);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    if (status == kCannotBecomeAnotherUser) GTEST_SKIP() << kNeedsRoot;

    EXPECT_EQ(status, kUnanswered);
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(window.windowState() & Qt::WindowMinimized);
}

// With no private directory to meet in (no temporary directory, or a file in its place, and no
// runtime directory), the tool says so once and runs on its own; it leaves nothing in its
// working directory or in the root directory.
TEST(SingleInstance, WithoutAPrivatePlaceTheToolSaysSoAndRunsAlone)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString file = QDir(scratch.path()).filePath(QStringLiteral("a-file"));
    QFile(file).open(QIODevice::WriteOnly);
    const QByteArray warning = "QVR Telquin Tool: no private directory for the single-instance check";

    for (const QString& tmp : {QDir(scratch.path()).filePath(QStringLiteral("missing")), file}) {
        SCOPED_TRACE(qPrintable(tmp));
        QTemporaryDir workingDirectory;
        ToolProcess tool(tmp);
        tool.environment().remove(QStringLiteral("XDG_RUNTIME_DIR"));
        tool.setWorkingDirectory(workingDirectory.path());

        const ToolRun run =
            tool.run({QStringLiteral("--machine"), QStringLiteral("other-vendor"), QStringLiteral("-all")});
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, kCheckFailedExitCode);
        EXPECT_EQ(run.err.count(warning), 1) << run.err.constData();
        EXPECT_TRUE(run.err.endsWith(kNonQvrRefusal)) << run.err.constData();
        EXPECT_TRUE(QDir(workingDirectory.path())
                        .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        EXPECT_TRUE(QDir(QStringLiteral("/"))
                        .entryList({QStringLiteral("qtsingleapp-*")}, QDir::AllEntries | QDir::System)
                        .isEmpty());
    }
}

}  // namespace
