/*
 * Decodes pictures on a worker thread and hands each one out at most once. Each picture has a
 * state guarded by the mutex: the worker moves it from Waiting through Decoding to Decoded, and
 * claim() moves it to Taken, which the worker skips. The static take() reaches the living instance
 * through a plain pointer without a lock, so construction, destruction and take() belong on one
 * thread.
 */
#include "gui/SetupPreload.h"

#include <QFont>
#include <QGuiApplication>
#include <QTextLayout>
#include <utility>

#include "Telquin/Resources/TelquinResources.h"
#include "gui/Artwork.h"

namespace {

SetupPreload* current = nullptr;

void warmFonts()
{
    QFont bold = QGuiApplication::font();
    bold.setBold(true);
    for (const QFont& font : {QGuiApplication::font(), bold}) {
        QTextLayout line(QStringLiteral("Processor 0 Information"), font);
        line.beginLayout();
        line.createLine();
        line.endLayout();
    }
}

}  // namespace

SetupPreload::SetupPreload(const QStringList& first, const QStringList& later)
{
    if (current) return;
    initTelquinResources();
    // Every entry exists before the thread starts, so a picture not yet reached is found as
    // Waiting. A name in both lists gets one entry and is decoded once.
    for (const QString& file : first + later) pictures_[file];
    thread_ = std::thread([this, first, later] {
        decodeAll(first);
        if (!stopping_) warmFonts();
        decodeAll(later);
    });
    current = this;
}

SetupPreload::~SetupPreload()
{
    if (current == this) current = nullptr;
    // Set before the join, so that the worker stops at its next check instead of decoding the
    // rest.
    stopping_ = true;
    finish();
}

void SetupPreload::finish()
{
    if (thread_.joinable()) thread_.join();
}

QImage SetupPreload::take(const QString& fileName)
{
    return current ? current->claim(fileName) : QImage();
}

void SetupPreload::decodeAll(const QStringList& fileNames)
{
    for (const QString& file : fileNames) {
        if (stopping_) return;
        {
            std::lock_guard lock(mutex_);
            Picture& picture = pictures_[file];
            if (picture.state != State::Waiting) continue;
            picture.state = State::Decoding;
        }
        // Decoded without the lock, so that claims for other pictures can go on meanwhile.
        QImage image = decodeArtwork(file);
        std::lock_guard lock(mutex_);
        Picture& picture = pictures_[file];
        picture.image = std::move(image);
        picture.state = State::Decoded;
        decoded_.notify_all();
    }
}

QImage SetupPreload::claim(const QString& fileName)
{
    std::unique_lock lock(mutex_);
    const auto it = pictures_.find(fileName);
    if (it == pictures_.end()) return QImage();
    Picture& picture = it->second;
    if (picture.state == State::Waiting) {
        // Decoding it here is sooner than waiting for the thread to reach it.
        picture.state = State::Taken;
        return QImage();
    }
    // A picture already Taken passes at once and yields the null image left behind.
    decoded_.wait(lock, [&] { return picture.state != State::Decoding; });
    picture.state = State::Taken;
    return std::exchange(picture.image, QImage());
}
