/*
 * Lays out a title above a tree and a logo, then fills both. The constructor makes the widgets
 * first, because the two filling methods use tree_ and logo_ without checking them. The BIOS
 * strings pass through printableText() into a single row, while the brand string, brand code and
 * family are reduced to one key that picks both the logo's picture and its accessible name.
 */
#include "gui/SystemInfoWidget.h"

#include <QGridLayout>
#include <QLabel>
#include <algorithm>
#include <memory>

#include "Telquin/Resources/BrandLogos.h"
#include "cpu/CPUFeatures.h"
#include "firmware/SMBIOSReader.h"
#include "gui/BrandLogo.h"
#include "gui/IMAGES.h"
#include "gui/ProcessorInfoWgt.h"
#include "info/PrintableText.h"

namespace {

constexpr int kTitleHeight = 20;
constexpr int kDescriptionWidth = 150;
constexpr int kValueWidth = 170;

}  // namespace

SystemInfoWidget::SystemInfoWidget(const CPUFeatures& features, const SMBIOSReader& smbios, QWidget* parent)
    : QWidget(parent), features_(features), smbios_(smbios)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(tr("System Information"), this);
    title_->setObjectName(QStringLiteral("SystemInfoTitle"));
    // The fixed height, unless the font needs more.
    title_->setFixedHeight(std::max(kTitleHeight, title_->sizeHint().height()));
    layout->addWidget(title_, 0, 0, Qt::AlignLeft);

    auto* inner = new QWidget(this);
    auto* innerLayout = new QGridLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    tree_ = new ProcessorInfoWgt(inner);
    tree_->setObjectName(QStringLiteral("SystemInfoTree"));
    tree_->setAccessibleName(tr("System Information"));
    innerLayout->addWidget(tree_, 0, 0);
    logo_ = new QLabel(inner);
    logo_->setObjectName(QStringLiteral("BrandLogo"));
    logo_->setAutoFillBackground(true);
    logo_->setAlignment(Qt::AlignBottom);
    innerLayout->addWidget(logo_, 0, 1);
    layout->addWidget(inner, 1, 0);

    FillSystemInformation();
    // Set after the filling, because showDescriptionAndValue() creates the second column; until
    // then a width for column 1 would have nothing to act on.
    tree_->setColumnWidth(0, kDescriptionWidth);
    tree_->setColumnWidth(1, kValueWidth);
    ShowBrandLogo();
}

void SystemInfoWidget::FillSystemInformation()
{
    tree_->showDescriptionAndValue();
    // Version "F4", date "D" and vendor "V" give "F4 (D) - V". The brackets and the dash stay even
    // when a part is empty.
    const QString version = printableText(smbios_.getBIOSVersion()) + QStringLiteral(" (") +
                            printableText(smbios_.getBIOSReleaseDate()) + QStringLiteral(")") +
                            QStringLiteral(" - ") + printableText(smbios_.getBIOSVendor());
    tree_->addRows({{tr("BIOS Version"), version, {}}});
}

void SystemInfoWidget::ShowBrandLogo()
{
    // Zeroed, so that the buffer is a terminated, empty string until getBrandString() writes to
    // it.
    char brand[CPUFeatures::kBrandStringBufferSize] = {};
    features_.getBrandString(brand);
    const int brandCode = features_.getBrandCode();
    const CPUFeatures::Family family = features_.getFamilyId();

    // Needed only during this call: the label keeps its own copy of the pixmap.
    const auto images = std::make_unique<IMAGES>();
    const std::string_view key = brandLogoKey(brand, brandCode, family);
    logo_->setPixmap(images->image(key));

    // A key without a name still gets a spoken text, so the label is never left unnamed for screen
    // readers.
    const std::string_view name = artwork::logoName(key);
    logo_->setAccessibleName(name.empty() ? tr("No brand logo")
                                          : tr("Brand logo: %1").arg(QString::fromUtf8(name)));
}
