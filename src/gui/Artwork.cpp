#include "gui/Artwork.h"

#include "Telquin/Resources/TelquinResources.h"

namespace {

constexpr qreal kSharpRatio = 2;

}  // namespace

QString artworkPath(const QString& name)
{
    return QStringLiteral(":/Telquin/Resources/") + name + QStringLiteral(".png");
}

QPixmap artworkPixmap(const QString& name, qreal devicePixelRatio)
{
    initTelquinResources();
    if (devicePixelRatio > 1) {
        QPixmap sharp(artworkPath(name + QStringLiteral("@2x")));
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(kSharpRatio);
            return sharp;
        }
    }
    return QPixmap(artworkPath(name));
}
