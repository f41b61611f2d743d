/*
 * Loads the brand logos into child labels named by key, so that image() can find a picture by
 * object name.
 */
#include "gui/IMAGES.h"

#include <QGuiApplication>
#include <QLabel>

#include "Telquin/Resources/BrandLogos.h"
#include "gui/Artwork.h"

IMAGES::IMAGES(const char* name, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setObjectName(QString::fromLatin1(name ? name : "IMAGES"));
    for (const artwork::BrandLogo& logo : artwork::kBrandLogos) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromUtf8(logo.key));
        // The pixel ratio comes from the application object, which has to exist before this.
        label->setPixmap(artworkPixmap(QString::fromUtf8(logo.key), qGuiApp->devicePixelRatio()));
    }
    languageChange();
}

QPixmap IMAGES::image(std::string_view key) const
{
    const auto* label = findChild<const QLabel*>(QString::fromUtf8(key), Qt::FindDirectChildrenOnly);
    return label ? label->pixmap() : QPixmap();
}

void IMAGES::languageChange()
{
    setWindowTitle(tr("IMAGES"));
}
