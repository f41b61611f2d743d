#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

// Work the main window's set-up needs, done ahead on a thread of its own while the window is
// being made and the hardware read: it decodes the `first` pictures, warms the fonts (lays out a
// line in the application's normal and bold fonts, so that the font database is filled and the
// font files are read before the first widget measures text), then decodes the `later` pictures.
// While it lives, the artwork functions take the pictures it holds from it: a picture being
// decoded is waited for, one the thread has not started is decoded by the caller, any other is
// decoded as usual. Destroyed, it lets the thread end its current step and no more. One at a
// time: one made while another lives does nothing.
class SetupPreload {
public:
    SetupPreload(const QStringList& first, const QStringList& later);
    ~SetupPreload();
    SetupPreload(const SetupPreload&) = delete;
    SetupPreload& operator=(const SetupPreload&) = delete;

    // Waits until the thread has done all its work.
    void finish();

    // The decoded picture of `fileName`, which leaves the preload; null when the caller is to
    // decode it.
    static QImage take(const QString& fileName);

private:
    enum class State { Waiting, Decoding, Decoded, Taken };
    struct Picture {
        State state = State::Waiting;
        QImage image;
    };

    void decodeAll(const QStringList& fileNames);
    QImage claim(const QString& fileName);

    std::mutex mutex_;
    std::condition_variable decoded_;
    std::map<QString, Picture> pictures_;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};
