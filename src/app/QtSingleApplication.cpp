#include "app/QtSingleApplication.h"

#include <unistd.h>

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QWidget>

namespace {

// The receiver confirms every message with this byte, so that "sent" means "received".
constexpr char kAcknowledge = '\x06';

QString rendezvousPath(const QString& id)
{
    QString name = id;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("qtsingleapp-%1-%2").arg(name).arg(::getuid()));
}

}  // namespace

QtSingleApplication::QtSingleApplication(const QString& id, int& argc, char** argv, bool guiEnabled)
    : QApplication(argc, argv), id_(id), socketPath_(rendezvousPath(id))
{
    // A widget application needs the GUI; the flag is kept for the callers' sake.
    Q_UNUSED(guiEnabled);
}

QtSingleApplication::~QtSingleApplication() = default;

QString QtSingleApplication::id() const
{
    return id_;
}

bool QtSingleApplication::sendMessage(const QString& message, int timeout)
{
    // The timeout bounds the whole delivery, not each of its steps.
    const QDeadlineTimer deadline(timeout);
    const auto remaining = [&deadline] { return static_cast<int>(deadline.remainingTime()); };

    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(remaining())) return false;

    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out << message;
    socket.write(frame);
    if (!socket.waitForBytesWritten(remaining())) return false;

    // Wait for the confirmation; a socket that closes without it did not take the message.
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(remaining())) return false;
    }
    char reply = 0;
    return socket.read(&reply, 1) == 1 && reply == kAcknowledge;
}

void QtSingleApplication::initialize(bool activate)
{
    if (server_) return;

    // The lock decides who is the running instance; a lock left by a dead process is taken over,
    // and only then may a socket left behind with it be removed.
    lock_ = std::make_unique<QLockFile>(socketPath_ + QStringLiteral(".lock"));
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        lock_.reset();
        return;
    }
    QLocalServer::removeServer(socketPath_);

    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath_)) {
        delete server;
        lock_.reset();
        return;
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &QtSingleApplication::receiveConnection);
    if (activate)
        connect(this, &QtSingleApplication::messageReceived, this, &QtSingleApplication::activateWindow,
                Qt::UniqueConnection);
}

void QtSingleApplication::receiveConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            in.startTransaction();
            QString message;
            in >> message;
            if (!in.commitTransaction()) return;  // the rest of the frame is still on its way
            socket->write(&kAcknowledge, 1);
            socket->flush();
            emit messageReceived(message);
        });
    }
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
