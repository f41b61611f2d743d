#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;
class QWidget;

// An application object of which one instance per user and temporary directory is the
// running one; later instances hand it a text message instead of starting. The rendezvous
// is a local socket in the temporary directory, so processes with different TMPDIRs never
// see each other.
class QtSingleApplication : public QApplication {
    Q_OBJECT

public:
    QtSingleApplication(const QString& id, int& argc, char** argv, bool guiEnabled = true);
    ~QtSingleApplication() override;

    QString id() const;

    // Delivers the message to the running instance; true only when that instance received
    // it within the timeout (milliseconds).
    bool sendMessage(const QString& message, int timeout = 5000);

    // Makes this process the running instance. With activate, every message received
    // brings the activation window to the front.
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
    void receiveConnection();

    QString id_;
    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;  // child of this object once registered
    QPointer<QWidget> activationWindow_;
};
