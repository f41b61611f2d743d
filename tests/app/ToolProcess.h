#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs the simulated tool as a child process in a temporary directory of its own, so that
// its single-instance rendezvous meets nobody else's.
struct ToolRun {
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

class ToolProcess {
public:
    // The tool's environment: private TMPDIR and runtime directory, the offscreen platform,
    // no display.
    explicit ToolProcess(const QString& tmpDir = {}) : tmpDir_(tmpDir.isEmpty() ? ownTmp_.path() : tmpDir)
    {
        env_ = QProcessEnvironment::systemEnvironment();
        env_.remove(QStringLiteral("DISPLAY"));
        env_.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env_.insert(QStringLiteral("TMPDIR"), tmpDir_);
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir_.path());
    }

    QProcessEnvironment& environment() { return env_; }
    QString tmpDir() const { return tmpDir_; }

    static QString executable() { return QStringLiteral(TELQUIN_SIM_EXECUTABLE); }

    // Starts the tool without waiting for it.
    void start(QProcess& process, const QStringList& arguments) const
    {
        process.setProcessEnvironment(env_);
        process.start(executable(), arguments);
    }

    // Runs the tool to its end (at most timeoutMs).
    ToolRun run(const QStringList& arguments, int timeoutMs = 60000) const
    {
        QProcess process;
        start(process, arguments);
        ToolRun result;
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            result.crashed = true;
        }
        result.crashed = result.crashed || process.exitStatus() != QProcess::NormalExit;
        result.exitCode = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

private:
    QTemporaryDir ownTmp_;
    QTemporaryDir runtimeDir_;
    QString tmpDir_;
    QProcessEnvironment env_;
};
