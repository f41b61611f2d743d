#include "gui/Artwork.h"

#include <QFont>
#include <QGuiApplication>
#include <QImageReader>
#include <QTextLayout>
#include <utility>

#include "Telquin/Resources/BrandLogos.h"
#include "Telquin/Resources/Skin.h"
#include "Telquin/Resources/TelquinResources.h"

namespace {

constexpr qreal kSharpRatio = 2;

ArtworkPreload* current = nullptr;

QString text(std::string_view name)
{
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

QString resource(const QString& fileName)
{
    return QStringLiteral(":/Telquin/Resources/") + fileName;
}

QString pngFile(const QString& name)
{
    return name + QStringLiteral(".png");
}

// Every picture is a PNG file. Naming the format and turning detection off keeps the reader on
// its built-in PNG decoder: left to detect, it asks every image format plugin installed on the
// system about each picture first, loading them all the first time. The image comes in the
// format pixmaps keep, so that a pixmap can share it instead of converting a copy.
QImage decode(const QString& fileName)
{
    QImageReader reader(resource(fileName), QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.hasAlphaChannel()) image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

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

QPixmap picture(const QString& fileName)
{
    initTelquinResources();
    QImage image = ArtworkPreload::take(fileName);
    if (image.isNull()) image = decode(fileName);
    return QPixmap::fromImage(std::move(image));
}

}  // namespace

QString artworkPath(const QString& name)
{
    return resource(pngFile(name));
}

QPixmap artworkFile(const QString& fileName)
{
    return picture(fileName);
}

QPixmap artworkPixmap(const QString& name, qreal devicePixelRatio)
{
    if (devicePixelRatio > 1) {
        QPixmap sharp = picture(pngFile(name + QStringLiteral("@2x")));
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(kSharpRatio);
            return sharp;
        }
    }
    return picture(pngFile(name));
}

QStringList framePictureFiles(qreal devicePixelRatio)
{
    const QString size = devicePixelRatio > 1 ? QStringLiteral("@2x") : QString();
    QStringList files;
    for (std::string_view name : artwork::skin::kFramePictures) files << pngFile(text(name) + size);
    files << text(artwork::skin::kIconFile) << text(artwork::skin::kIconFile2x);
    return files;
}

QStringList logoPictureFiles(qreal devicePixelRatio)
{
    const QString size = devicePixelRatio > 1 ? QStringLiteral("@2x") : QString();
    QStringList files;
    for (const artwork::BrandLogo& logo : artwork::kBrandLogos) files << pngFile(text(logo.key) + size);
    return files;
}

ArtworkPreload::ArtworkPreload(const QStringList& first, const QStringList& later)
{
    if (current) return;
    initTelquinResources();
    for (const QString& file : first + later) pictures_[file];
    thread_ = std::thread([this, first, later] {
        decodeAll(first);
        if (!stopping_) warmFonts();
        decodeAll(later);
    });
    current = this;
}

ArtworkPreload::~ArtworkPreload()
{
    if (current == this) current = nullptr;
    stopping_ = true;
    finish();
}

void ArtworkPreload::finish()
{
    if (thread_.joinable()) thread_.join();
}

QImage ArtworkPreload::take(const QString& fileName)
{
    return current ? current->claim(fileName) : QImage();
}

void ArtworkPreload::decodeAll(const QStringList& fileNames)
{
    for (const QString& file : fileNames) {
        if (stopping_) return;
        {
            std::lock_guard lock(mutex_);
            Picture& picture = pictures_[file];
            if (picture.state != State::Waiting) continue;
            picture.state = State::Decoding;
        }
        QImage image = decode(file);
        std::lock_guard lock(mutex_);
        Picture& picture = pictures_[file];
        picture.image = std::move(image);
        picture.state = State::Decoded;
        decoded_.notify_all();
    }
}

QImage ArtworkPreload::claim(const QString& fileName)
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
    decoded_.wait(lock, [&] { return picture.state != State::Decoding; });
    picture.state = State::Taken;
    return std::exchange(picture.image, QImage());
}
