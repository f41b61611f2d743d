#pragma once

#include <signal.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

namespace support {

// How one run of the tool as a child process ended.
struct ToolRun {
    int exitCode = -1;
    bool crashed = false;  // killed at the time-out, or ended by a signal
    QByteArray out;
    QByteArray err;
};

// Runs the simulated tool (telquin-sim) as a child process with a temporary directory of its
// own, also its runtime directory, so that its single-instance rendezvous meets nobody else's;
// a test that wants two tools to meet gives both the same directory.
class ToolProcess {
public:
    // The tool's environment: the directory as TMPDIR and XDG_RUNTIME_DIR, the offscreen
    // platform, no display.
    explicit ToolProcess(const QString& tmpDir = {}) : tmpDir_(tmpDir.isEmpty() ? ownTmp_.path() : tmpDir)
    {
        env_ = QProcessEnvironment::systemEnvironment();
        env_.remove(QStringLiteral("DISPLAY"));
        env_.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env_.insert(QStringLiteral("TMPDIR"), tmpDir_);
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmpDir_);
    }

    QProcessEnvironment& environment() { return env_; }
    // The folder the tool starts in (where it writes its report); this process's own unless set.
    void setWorkingDirectory(const QString& folder) { workingDirectory_ = folder; }
    // Runs the tool through another program (for example xvfb-run), whose arguments come first.
    void runThrough(const QString& program, const QStringList& arguments)
    {
        wrapper_ = program;
        wrapperArguments_ = arguments;
    }
    QString tmpDir() const { return tmpDir_; }

    static QString executable() { return QStringLiteral(TELQUIN_SIM_EXECUTABLE); }

    // Starts the tool without waiting for it, in a process group of its own (so that a run
    // that times out ends with everything it started) and with SIGUSR1 handled as by default:
    // xvfb-run waits for the X server's SIGUSR1, and a parent that ignores or blocks it
    // (some CI runners do) would leave it waiting forever.
    void start(QProcess& process, const QStringList& arguments) const
    {
        process.setChildProcessModifier([] {
            ::setpgid(0, 0);
            ::signal(SIGUSR1, SIG_DFL);
            sigset_t usr1;
            sigemptyset(&usr1);
            sigaddset(&usr1, SIGUSR1);
            ::sigprocmask(SIG_UNBLOCK, &usr1, nullptr);
        });
        process.setProcessEnvironment(env_);
        if (!workingDirectory_.isEmpty()) process.setWorkingDirectory(workingDirectory_);
        if (wrapper_.isEmpty())
            process.start(executable(), arguments);
        else
            process.start(wrapper_, wrapperArguments_ + QStringList{executable()} + arguments);
    }

    // Runs the tool to its end (at most timeoutMs). When this process has an application
    // object, its event loop keeps running meanwhile, so that an instance living in this
    // process can serve the child.
    ToolRun run(const QStringList& arguments, int timeoutMs = 60000) const
    {
        QProcess process;
        start(process, arguments);
        ToolRun result;
        if (!process.waitForStarted()) {
            result.crashed = true;
            result.err = process.errorString().toLocal8Bit();
            return result;
        }
        if (QCoreApplication::instance() != nullptr) {
            QEventLoop loop;
            QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
            if (process.state() != QProcess::NotRunning) loop.exec();
        } else {
            process.waitForFinished(timeoutMs);
        }
        const bool timedOut = process.state() != QProcess::NotRunning;
        if (timedOut) {
            ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
            process.waitForFinished();
            result.crashed = true;
        }
        result.crashed = result.crashed || process.exitStatus() != QProcess::NormalExit;
        result.exitCode = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        if (timedOut)
            result.err += "\n(still running after " + QByteArray::number(timeoutMs) + " ms: killed)\n";
        return result;
    }

private:
    QTemporaryDir ownTmp_;
    QString tmpDir_;
    QProcessEnvironment env_;
    QString workingDirectory_;
    QString wrapper_;
    QStringList wrapperArguments_;
};

}  // namespace support
