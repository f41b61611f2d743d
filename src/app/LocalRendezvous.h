#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

// The local socket where the instances of one user meet: the running instance listens on it,
// later ones connect, hand over one text message and wait for its acknowledgement. Both ends
// talk only to peers that run as the same user. Plain Unix-domain sockets, so that the tool
// needs no network library to start.
namespace rendezvous {

// The byte a listener answers every message with, so that "sent" means "received".
inline constexpr char kAcknowledge = '\x06';

// Connects to the listener at `path`, delivers the message and waits for its acknowledgement,
// all within the deadline. False when nobody listens there, the listener is another user's, or
// no acknowledgement came in time.
bool deliver(const QString& path, const QString& message, const QDeadlineTimer& deadline);

// Listens at a path for as long as it lives and emits every message received.
class Listener : public QObject {
    Q_OBJECT

public:
    explicit Listener(QObject* parent = nullptr);
    ~Listener() override;  // stops listening and removes the socket

    // Replaces whatever socket is left at `path` (one of an instance that has ended) by this
    // listener's, accessible to the user only. False when it cannot listen there.
    bool listen(const QString& path);

signals:
    void messageReceived(const QString& message);

private:
    void acceptPending();

    int descriptor_ = -1;
    QByteArray path_;
};

}  // namespace rendezvous
