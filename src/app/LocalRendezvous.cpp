#include "app/LocalRendezvous.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDataStream>
#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

namespace rendezvous {
namespace {

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

std::optional<sockaddr_un> addressOf(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return address;
}

// Whether the process at the other end of a connected local socket runs as this user.
bool peerIsThisUser(int descriptor)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer &&
           peer.uid == ::geteuid();
}

// Waits until the descriptor is ready for `events` or the deadline passes.
bool waitFor(int descriptor, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd entry{descriptor, events, 0};
        const qint64 left = deadline.remainingTime();
        const int ready = ::poll(&entry, 1, left < 0 ? -1 : static_cast<int>(left));
        if (ready > 0) return (entry.revents & events) != 0;
        if (ready == 0 || errno != EINTR) return false;
    }
}

QByteArray frameOf(const QString& message)
{
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out << message;
    return frame;
}

// The message of a whole frame; nothing while the frame is still incomplete.
std::optional<QString> messageOf(const QByteArray& received)
{
    QDataStream in(received);
    QString message;
    in >> message;
    if (in.status() != QDataStream::Ok) return std::nullopt;
    return message;
}

// One connection of a peer: gathers its frame, acknowledges it and hangs up.
class Connection : public QObject {
public:
    Connection(int descriptor, Listener& listener)
        : QObject(&listener), descriptor_(descriptor), notifier_(descriptor, QSocketNotifier::Read, this)
    {
        connect(&notifier_, &QSocketNotifier::activated, this, [this, &listener] {
            if (!readAvailable()) return finish();
            if (const auto message = messageOf(received_)) {
                ::send(descriptor_.get(), &kAcknowledge, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                finish();
                emit listener.messageReceived(*message);
            }
        });
    }

private:
    // Reads what has arrived; false when the peer hung up or the connection failed.
    bool readAvailable()
    {
        char buffer[512];
        for (;;) {
            const ssize_t got = ::recv(descriptor_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0) {
                received_.append(buffer, got);
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }

    void finish()
    {
        notifier_.setEnabled(false);
        deleteLater();
    }

    Descriptor descriptor_;
    QSocketNotifier notifier_;
    QByteArray received_;
};

}  // namespace

bool deliver(const QString& path, const QString& message, const QDeadlineTimer& deadline)
{
    const auto address = addressOf(QFile::encodeName(path));
    if (!address) return false;
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0) return false;
    // A local connection is made at once or refused; a full backlog counts as not listening yet.
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
        return false;
    // A listener of another user is not the running instance, whatever it answers.
    if (!peerIsThisUser(socket.get())) return false;

    const QByteArray frame = frameOf(message);
    for (qsizetype sent = 0; sent < frame.size();) {
        if (!waitFor(socket.get(), POLLOUT, deadline)) return false;
        const ssize_t wrote = ::send(socket.get(), frame.constData() + sent,
                                     static_cast<std::size_t>(frame.size() - sent), MSG_NOSIGNAL);
        if (wrote < 0 && errno != EINTR && errno != EAGAIN) return false;
        if (wrote > 0) sent += wrote;
    }
    // A socket that closes without the acknowledgement did not take the message.
    for (;;) {
        if (!waitFor(socket.get(), POLLIN, deadline)) return false;
        char reply = 0;
        const ssize_t got = ::recv(socket.get(), &reply, 1, 0);
        if (got == 1) return reply == kAcknowledge;
        if (got == 0 || (errno != EINTR && errno != EAGAIN)) return false;
    }
}

Listener::Listener(QObject* parent) : QObject(parent) {}

Listener::~Listener()
{
    if (descriptor_ < 0) return;
    ::close(descriptor_);
    ::unlink(path_.constData());
}

bool Listener::listen(const QString& path)
{
    if (descriptor_ >= 0) return false;
    const QByteArray name = QFile::encodeName(path);
    const auto address = addressOf(name);
    if (!address) return false;
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0) return false;
    ::unlink(name.constData());
    // Only the user may connect; the directory already keeps everyone else out.
    const mode_t previous = ::umask(0077);
    const bool bound =
        ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
    ::umask(previous);
    if (!bound) return false;
    if (::listen(socket.get(), SOMAXCONN) != 0) {
        ::unlink(name.constData());
        return false;
    }
    descriptor_ = socket.release();
    path_ = name;
    auto* notifier = new QSocketNotifier(descriptor_, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &Listener::acceptPending);
    return true;
}

void Listener::acceptPending()
{
    for (;;) {
        const int peer = ::accept4(descriptor_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (peer < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Messages come from this user's own instances only; anyone else is hung up on unheard.
        if (!peerIsThisUser(peer)) {
            ::close(peer);
            continue;
        }
        new Connection(peer, *this);
    }
}

}  // namespace rendezvous
