#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

class QWidget;
namespace rendezvous {
class Listener;
}

// An application object of which one instance per user and runtime directory is the running
// one; later instances hand it a text message instead of starting.
//
// The rendezvous (a lock file and a local socket) lives in a directory only the user can enter:
// the session's runtime directory, or the tool's own private directory in the temporary
// directory (see RuntimeDirectory.h), so processes with different runtime and temporary
// directories never see each other. The lock decides who runs: the first to take it is the
// running instance for as long as it lives, however many start at once. Both ends of a
// connection check that the other runs as the same user, so that nobody else can take or send
// messages. Where no private directory can be had, this is said once on standard error and every
// instance runs on its own.
class QtSingleApplication : public QApplication {
    Q_OBJECT

public:
    QtSingleApplication(const QString& id, int& argc, char** argv, bool guiEnabled = true);
    ~QtSingleApplication() override;

    QString id() const;

    // Where the instances of this id meet in this process's environment: the socket's path in
    // the private directory (made when absent), or empty when no private place can be had.
    static QString rendezvousPath(const QString& id);

    // Delivers the message to the running instance; true only when that instance received
    // it within the timeout (milliseconds). When another instance holds the lock but is not
    // listening yet, waits for it within the timeout. False at once when nobody runs: this
    // process has then taken the lock, and initialize() makes it the running instance.
    bool sendMessage(const QString& message, int timeout = 5000);

    // Makes this process the running instance, unless another one holds the lock. With
    // activate, every message received brings the activation window to the front.
    void initialize(bool activate = true);

    // The window that activateWindow brings to the front (not owned).
    void setActivationWindow(QWidget* window, bool activateOnMessage = true);
    QWidget* activationWindow() const;

public slots:
    // Takes the activation window out of the minimised state, raises and activates it.
    void activateWindow();

signals:
    void messageReceived(const QString& message);

private:
    bool takeLock();

    QString id_;
    QString socketPath_;                      // empty: no private place, no single-instance check
    int lock_ = -1;                           // descriptor holding the lock, while this process holds it
    rendezvous::Listener* server_ = nullptr;  // child of this object once registered
    QPointer<QWidget> activationWindow_;
};
