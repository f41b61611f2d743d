#include "gui/Artwork.h"

#include <QImageReader>
#include <utility>

#include "Telquin/Resources/BrandLogos.h"
#include "Telquin/Resources/Skin.h"
#include "Telquin/Resources/TelquinResources.h"
#include "gui/SetupPreload.h"

namespace {

constexpr qreal kSharpRatio = 2;
const QString kSharpSuffix = QStringLiteral("@2x");

QString resource(const QString& fileName)
{
    return QStringLiteral(":/Telquin/Resources/") + fileName;
}

QString pngFile(const QString& name)
{
    return name + QStringLiteral(".png");
}

// The suffix of the drawings for a screen of `devicePixelRatio`.
QString sizeSuffix(qreal devicePixelRatio)
{
    return devicePixelRatio > 1 ? kSharpSuffix : QString();
}

QPixmap picture(const QString& fileName)
{
    initTelquinResources();
    QImage image = SetupPreload::take(fileName);
    if (image.isNull()) image = decodeArtwork(fileName);
    return QPixmap::fromImage(std::move(image));
}

}  // namespace

// Every picture is a PNG file. Naming the format and turning detection off keeps the reader on
// its built-in PNG decoder: left to detect, it asks every image format plugin installed on the
// system about each picture first, loading them all the first time. The image comes in the
// format pixmaps keep, so that a pixmap can share it instead of converting a copy.
QImage decodeArtwork(const QString& fileName)
{
    QImageReader reader(resource(fileName), QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.hasAlphaChannel()) image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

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
        QPixmap sharp = picture(pngFile(name + kSharpSuffix));
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(kSharpRatio);
            return sharp;
        }
    }
    return picture(pngFile(name));
}

QStringList framePictureFiles(qreal devicePixelRatio)
{
    const QString size = sizeSuffix(devicePixelRatio);
    QStringList files;
    for (std::string_view name : artwork::skin::kFramePictures)
        files << pngFile(QString::fromUtf8(name) + size);
    files << QString::fromUtf8(artwork::skin::kIconFile) << QString::fromUtf8(artwork::skin::kIconFile2x);
    return files;
}

QStringList logoPictureFiles(qreal devicePixelRatio)
{
    const QString size = sizeSuffix(devicePixelRatio);
    QStringList files;
    for (const artwork::BrandLogo& logo : artwork::kBrandLogos)
        files << pngFile(QString::fromUtf8(logo.key) + size);
    return files;
}
