#include "app/QtSingleApplication.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cstdio>

#include "app/LocalRendezvous.h"
#include "app/RuntimeDirectory.h"

namespace {

// How often a waiting instance looks again for the running one to listen or to end.
constexpr unsigned long kRetryMs = 20;

}  // namespace

QString QtSingleApplication::rendezvousPath(const QString& id)
{
    const QByteArray directory = privateRuntimeDirectory();
    if (directory.isEmpty()) return {};
    QString name = id;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
    const QString path =
        QDir(QFile::decodeName(directory)).filePath(QStringLiteral("qtsingleapp-%1").arg(name));
    if (QFile::encodeName(path).size() >= static_cast<qsizetype>(sizeof(sockaddr_un::sun_path))) return {};
    return path;
}

QtSingleApplication::QtSingleApplication(const QString& id, int& argc, char** argv, bool guiEnabled)
    : QApplication(argc, argv), id_(id), socketPath_(rendezvousPath(id))
{
    // A widget application needs the GUI; the flag is kept for the callers' sake.
    Q_UNUSED(guiEnabled);
    if (socketPath_.isEmpty())
        std::fprintf(stderr,
                     "%s: no private directory for the single-instance check (neither XDG_RUNTIME_DIR nor "
                     "the temporary directory will do); running without it.\n",
                     id_.toLocal8Bit().constData());
}

QtSingleApplication::~QtSingleApplication()
{
    // The socket goes before the lock: once the lock is free, a new running instance may put
    // its own socket where this one was, and must not see it removed.
    delete server_;
    server_ = nullptr;
    if (lock_ >= 0) ::close(lock_);
}

QString QtSingleApplication::id() const
{
    return id_;
}

bool QtSingleApplication::takeLock()
{
    if (lock_ >= 0) return true;
    const QByteArray path = QFile::encodeName(socketPath_ + QStringLiteral(".lock"));
    const int file = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) return false;
    // The kernel lets go of the lock when its holder ends, however it ends.
    if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        ::close(file);
        return false;
    }
    lock_ = file;
    return true;
}

bool QtSingleApplication::sendMessage(const QString& message, int timeout)
{
    if (socketPath_.isEmpty()) return false;
    // The timeout bounds the whole delivery, waiting included, not each of its steps.
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        // The lock is free only when nobody runs: this process will be the running instance.
        if (lock_ < 0 && takeLock()) return false;
        if (rendezvous::deliver(socketPath_, message, deadline)) return true;
        // The running instance may not listen yet, or may just have ended.
        if (deadline.hasExpired()) return false;
        QThread::msleep(
            std::min<unsigned long>(kRetryMs, static_cast<unsigned long>(deadline.remainingTime())));
    }
}

void QtSingleApplication::initialize(bool activate)
{
    if (server_ || socketPath_.isEmpty()) return;
    // Another instance holds the lock: it is the running one, even if it did not answer in time.
    if (!takeLock()) return;
    // Whatever socket is left at the path belongs to an instance that has ended.
    auto* server = new rendezvous::Listener(this);
    if (!server->listen(socketPath_)) {
        delete server;
        ::close(lock_);
        lock_ = -1;
        return;
    }
    server_ = server;
    connect(server_, &rendezvous::Listener::messageReceived, this, &QtSingleApplication::messageReceived);
    if (activate)
        connect(this, &QtSingleApplication::messageReceived, this, &QtSingleApplication::activateWindow,
                Qt::UniqueConnection);
}

void QtSingleApplication::setActivationWindow(QWidget* window, bool activateOnMessage)
{
    activationWindow_ = window;
    if (activateOnMessage)
        connect(this, &QtSingleApplication::messageReceived, this, &QtSingleApplication::activateWindow,
                Qt::UniqueConnection);
    else
        disconnect(this, &QtSingleApplication::messageReceived, this, &QtSingleApplication::activateWindow);
}

QWidget* QtSingleApplication::activationWindow() const
{
    return activationWindow_;
}

void QtSingleApplication::activateWindow()
{
    if (!activationWindow_) return;
    activationWindow_->setWindowState(activationWindow_->windowState() & ~Qt::WindowMinimized);
    activationWindow_->raise();
    activationWindow_->activateWindow();
}
