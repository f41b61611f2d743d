#include "gui/IMAGES.h"

#include <QGuiApplication>
#include <QLabel>

#include "Telquin/Resources/BrandLogos.h"
#include "gui/Artwork.h"

namespace {

QString keyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

}  // namespace

IMAGES::IMAGES(const char* name, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setObjectName(QString::fromLatin1(name ? name : "IMAGES"));
    for (const artwork::BrandLogo& logo : artwork::kBrandLogos) {
        auto* label = new QLabel(this);
        label->setObjectName(keyText(logo.key));
        label->setPixmap(artworkPixmap(keyText(logo.key), qGuiApp->devicePixelRatio()));
    }
    languageChange();
}

QPixmap IMAGES::image(std::string_view key) const
{
    const auto* label = findChild<const QLabel*>(keyText(key), Qt::FindDirectChildrenOnly);
    return label ? label->pixmap() : QPixmap();
}

void IMAGES::languageChange()
{
    setWindowTitle(tr("IMAGES"));
}
