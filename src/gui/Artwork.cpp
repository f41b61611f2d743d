#include "gui/Artwork.h"

#include <QImageReader>

#include "Telquin/Resources/TelquinResources.h"

namespace {

constexpr qreal kSharpRatio = 2;

QString resource(const QString& fileName)
{
    return QStringLiteral(":/Telquin/Resources/") + fileName;
}

// Every picture is a PNG file. Naming the format and turning detection off keeps the reader on
// its built-in PNG decoder: left to detect, it loads and asks every image format plugin
// installed on the system first, which costs milliseconds at every start.
QPixmap decoded(const QString& path)
{
    initTelquinResources();
    QImageReader reader(path, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

}  // namespace

QString artworkPath(const QString& name)
{
    return resource(name + QStringLiteral(".png"));
}

QPixmap artworkFile(const QString& fileName)
{
    return decoded(resource(fileName));
}

QPixmap artworkPixmap(const QString& name, qreal devicePixelRatio)
{
    if (devicePixelRatio > 1) {
        QPixmap sharp = decoded(artworkPath(name + QStringLiteral("@2x")));
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(kSharpRatio);
            return sharp;
        }
    }
    return decoded(artworkPath(name));
}
