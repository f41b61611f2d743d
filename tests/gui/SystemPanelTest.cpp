#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QTreeWidget>
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "Telquin/Resources/BrandLogos.h"
#include "Telquin/Resources/Skin.h"
#include "cpu/CPUFeatures.h"
#include "cpu/CPUTopology.h"
#include "firmware/SMBIOSReader.h"
#include "gui/Artwork.h"
#include "gui/BrandLogo.h"
#include "gui/IMAGES.h"
#include "gui/SetupPreload.h"
#include "gui/SystemInfoWidget.h"
#include "hw/CPUID_win.h"
#include "hw/Memory_win.h"
#include "hw/PCI_win.h"
#include "sim/launcher/MachineCatalog.h"
#include "sim/profile/MachineBuilder.h"
#include "support/OnMachine.h"
#include "support/Presets.h"

namespace {

using Family = CPUFeatures::Family;

// --- The logo rules -----------------------------------------------------------------------------

struct LogoCase {
    const char* brand;
    int brandCode;
    Family family;
    const char* key;
};

TEST(BrandLogoKey, FirstRuleThatHoldsChoosesTheLogo)
{
    const LogoCase cases[] = {
        // Brand codes 8, 7 and 9 on family 0Fh, before any text.
        {"QVR Varnel(tm) 64 FX-57 Processor", 8, CPUFeatures::Family0Fh, "QVR_VARNEL_64_FX"},
        {"QVR Varnel(tm) 64 Processor 3000+", 7, CPUFeatures::Family0Fh, "QVR_VARNEL_64_MOBILE"},
        {"QVR Varnel(tm) 64 X2 Dual Core 4200+", 9, CPUFeatures::Family0Fh, "QVR_VARNEL_64_X2"},
        {"QVR Quintar(tm) Processor 250", 8, CPUFeatures::Family0Fh, "QVR_VARNEL_64_FX"},
        // The codes count on family 0Fh only.
        {"", 8, CPUFeatures::Family10h, "QVR_NO_IMAGE"},
        {"", 9, CPUFeatures::Family11h, "QVR_NO_IMAGE"},
        // Family 10h texts, before the code rules of family 0Fh would not hold anyway.
        {"QVR Quintar(tm) X4 8450 Processor", 15, CPUFeatures::Family10h, "QVR_LINDQVAR"},
        {"QVR Solvex(tm) X2 5200 Processor", 9, CPUFeatures::Family10h, "QVR_SOLVEX"},
        {"QVR Solvex(tm) Processor", 0, CPUFeatures::Family0Fh, "QVR_NO_IMAGE"},
        // "Varnel" on family 0Fh comes before "Varnel" with "X2".
        {"QVR Varnel(tm) 64 Processor 3500+", 0, CPUFeatures::Family0Fh, "QVR_VARNEL_64"},
        {"QVR Varnel(tm) 64 X2 Dual Core", 0, CPUFeatures::Family0Fh, "QVR_VARNEL_64"},
        {"QVR Varnel(tm) II X2 240 Processor", -1, CPUFeatures::Family11h, "QVR_VARNELII_X2"},
        {"QVR Varnel(tm) II X2 240 Processor", 4, CPUFeatures::Family10h, "QVR_VARNELII_X2"},
        {"QVR Varnel(tm) Processor", 0, CPUFeatures::Family11h, "QVR_NO_IMAGE"},
        {"QVR Quintar(tm) Processor 275", 0, CPUFeatures::Family0Fh, "QVR_QUINTAR"},
        // "Mavrek" on family 0Fh, with or without "X2", takes "Mavrek-II" too.
        {"QVR Mavrek(tm) X2 Dual-Core TK-57", 0, CPUFeatures::Family0Fh, "QVR_MAVREK_X2"},
        {"QVR Mavrek(tm) 64 Processor 3800+", 0, CPUFeatures::Family0Fh, "QVR_MAVREK"},
        {"QVR Mavrek(tm)-II X2 Ultra", 0, CPUFeatures::Family0Fh, "QVR_MAVREK_X2"},
        {"QVR Mavrek-II(tm) Ultra", 0, CPUFeatures::Family0Fh, "QVR_MAVREK"},
        {"QVR Mavrek-II(tm) X2 Ultra Dual-Core ZM-82", 0, CPUFeatures::Family11h, "QVR_MAVREKII_X2_U"},
        {"QVR Mavrek-II(tm) X2 Dual-Core QL-60", 0, CPUFeatures::Family11h, "QVR_MAVREKII_X2"},
        {"QVR Mavrek(tm) X2 Dual-Core QL-60", 0, CPUFeatures::Family11h, "QVR_NO_IMAGE"},
        // Brand codes 4 and 3 on family 0Fh come before "Kessin" and "Zeph".
        {"QVR Kessin(tm) Mobile 3000+", 4, CPUFeatures::Family0Fh, "QVR_TIRELL_MOBILE"},
        {"QVR Zeph(tm) Processor 3100+", 3, CPUFeatures::Family0Fh, "QVR_TIRELL"},
        {"", 4, CPUFeatures::Family10h, "QVR_NO_IMAGE"},
        {"QVR Kessin(tm) Processor 140", 0, CPUFeatures::Family10h, "QVR_KESSIN"},
        {"QVR Kessin(tm) Zeph Processor", -1, CPUFeatures::FamilyUnknown, "QVR_KESSIN"},
        {"QVR Zeph(tm) Processor", 0, CPUFeatures::Family11h, "QVR_ZEPH"},
        // Texts are case-sensitive substrings.
        {"QVR QUINTAR(tm) X4", 0, CPUFeatures::Family10h, "QVR_NO_IMAGE"},
        {"QVR quintar(tm) X4", 0, CPUFeatures::Family10h, "QVR_NO_IMAGE"},
        {"", 0, CPUFeatures::Family10h, "QVR_NO_IMAGE"},
    };
    std::set<std::string> keys;
    for (const auto& c : cases) {
        EXPECT_EQ(brandLogoKey(c.brand, c.brandCode, c.family), c.key)
            << '"' << c.brand << "\" code " << c.brandCode << " family " << int(c.family);
        keys.insert(c.key);
    }
    // Every logo is reached by some case.
    EXPECT_EQ(keys.size(), artwork::kBrandLogos.size());
}

// --- The pictures -------------------------------------------------------------------------------

QString keyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

TEST(Artwork, EveryLogoLoadsAtBothResolutions)
{
    const QSize size(artwork::kLogoWidth, artwork::kLogoHeight);
    std::set<QByteArray> distinct;
    for (const artwork::BrandLogo& logo : artwork::kBrandLogos) {
        SCOPED_TRACE(std::string(logo.key));
        const QString name = keyText(logo.key);
        const QPixmap normal = artworkPixmap(name, 1);
        ASSERT_FALSE(normal.isNull());
        EXPECT_EQ(normal.size(), size);

        // The high-DPI drawing is its own file, taken as it is, not the normal one enlarged.
        const QImage drawn2x(QStringLiteral(":/Telquin/Resources/") + name + QStringLiteral("@2x.png"));
        ASSERT_FALSE(drawn2x.isNull());
        EXPECT_EQ(drawn2x.size(), size * 2);
        const QPixmap sharp = artworkPixmap(name, 2);
        EXPECT_EQ(sharp.size(), size * 2);
        EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(size));
        EXPECT_EQ(sharp.toImage().convertToFormat(QImage::Format_ARGB32),
                  drawn2x.convertToFormat(QImage::Format_ARGB32));

        // Not blank, and unlike every other logo.
        const QImage image = normal.toImage();
        EXPECT_NE(image.pixel(size.width() / 2, size.height() / 2), image.pixel(0, 0));
        distinct.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    }
    EXPECT_EQ(distinct.size(), artwork::kBrandLogos.size());
    EXPECT_TRUE(artworkPixmap(QStringLiteral("QVR_NOT_DRAWN"), 1).isNull());
}

TEST(Artwork, ImagesHoldsALabelPerLogo)
{
    const IMAGES images;
    EXPECT_EQ(images.objectName(), "IMAGES");
    EXPECT_EQ(images.windowTitle(), "IMAGES");
    for (const artwork::BrandLogo& logo : artwork::kBrandLogos) {
        const QImage image = images.image(logo.key).toImage();
        EXPECT_FALSE(image.isNull()) << std::string(logo.key);
        EXPECT_EQ(image, artworkPixmap(keyText(logo.key), 1).toImage()) << std::string(logo.key);
    }
    EXPECT_TRUE(images.image("QVR_NOT_DRAWN").isNull());
}

// Pictures taken from a preload are the pictures decoded directly, however far its thread has
// got; each is handed out once, and the ones it does not hold are the caller's to decode.
TEST(Artwork, PreloadHandsOutEachPictureItDecodedOnce)
{
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QStringList frame = framePictureFiles(ratio);
        const QStringList logos = logoPictureFiles(ratio);
        ASSERT_EQ(frame.size(), qsizetype(artwork::skin::kFramePictures.size() + 2));
        ASSERT_EQ(logos.size(), qsizetype(artwork::kBrandLogos.size()));
        std::map<QString, QImage> direct;
        for (const QString& file : frame + logos) {
            direct[file] = artworkFile(file).toImage();
            ASSERT_FALSE(direct[file].isNull()) << file.toStdString();
        }

        // Taken while the thread works, the last first: some are still waiting for it, some are
        // being decoded, some are done.
        {
            SetupPreload preload(frame, logos);
            QStringList files = frame + logos;
            std::reverse(files.begin(), files.end());
            for (const QString& file : files)
                EXPECT_EQ(artworkFile(file).toImage(), direct[file]) << file.toStdString();
        }

        // Taken after the thread is done: every one comes from the preload, and only once.
        SetupPreload preload(frame, logos);
        preload.finish();
        for (const QString& file : frame + logos) {
            SCOPED_TRACE(file.toStdString());
            const QImage taken = SetupPreload::take(file);
            ASSERT_FALSE(taken.isNull());
            EXPECT_EQ(QPixmap::fromImage(taken).toImage(), direct[file]);
            EXPECT_TRUE(SetupPreload::take(file).isNull());
        }
        EXPECT_TRUE(SetupPreload::take(QStringLiteral("QVR_NOT_DRAWN.png")).isNull());

        // One at a time: another made meanwhile takes nothing over.
        {
            SetupPreload second(frame, logos);
            second.finish();
            EXPECT_TRUE(SetupPreload::take(frame.first()).isNull());
        }
    }
    EXPECT_TRUE(SetupPreload::take(framePictureFiles(1).first()).isNull());
}

// --- The panel ----------------------------------------------------------------------------------

struct Panel {
    QString biosRow;
    QString logoName;
    QImage logo;
};

// Builds the panel on a simulated machine as the window does: over the identification of the
// first processor (its CPUID accessor, the processor and a PCI accessor, which the brand code of
// family 0Fh revisions F and G needs) and an SMBIOS reader of the memory seen from it.
Panel panelOn(const sim::Machine& machine)
{
    support::OnMachine on(machine);
    const CPUTopologyQVR topology;
    if (topology.cpus.empty()) {
        ADD_FAILURE() << "no processor";
        return {};
    }
    const CPU* first = topology.cpus.front();
    CPUID_win cpuid(first);
    PCI_win pci;
    const CPUFeatures features(cpuid, first, &pci);
    Memory_win memory(first);
    const SMBIOSReader smbios(&memory);
    const SystemInfoWidget panel(features, smbios);

    const auto* tree = panel.findChild<QTreeWidget*>("SystemInfoTree");
    const auto* logo = panel.findChild<QLabel*>("BrandLogo");
    EXPECT_NE(tree, nullptr);
    EXPECT_NE(logo, nullptr);
    if (!tree || !logo || tree->topLevelItemCount() != 1) return {};
    const QTreeWidgetItem* row = tree->topLevelItem(0);
    EXPECT_EQ(row->text(0), "BIOS Version");
    return {row->text(1), logo->accessibleName(), logo->pixmap().toImage()};
}

QImage logoImage(const char* key)
{
    const QImage image = artworkPixmap(QString::fromLatin1(key), qApp->devicePixelRatio()).toImage();
    EXPECT_FALSE(image.isNull()) << key;
    return image;
}

TEST(SystemInfoWidget, Layout)
{
    support::OnMachine on(presets::defaultMachine());
    CPUID_win cpuid;
    const CPUFeatures features(cpuid);
    const SMBIOSReader smbios(nullptr);
    const SystemInfoWidget panel(features, smbios);

    const auto* title = panel.findChild<QLabel*>("SystemInfoTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "System Information");
    EXPECT_GE(title->height(), 20);
    EXPECT_EQ(title->minimumHeight(), title->maximumHeight());

    const auto* tree = panel.findChild<QTreeWidget*>("SystemInfoTree");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->columnCount(), 2);
    EXPECT_EQ(tree->headerItem()->text(0), "Description");
    EXPECT_EQ(tree->headerItem()->text(1), "Decoded Value");
    EXPECT_EQ(tree->columnWidth(0), 150);
    EXPECT_EQ(tree->columnWidth(1), 170);

    const auto* logo = panel.findChild<QLabel*>("BrandLogo");
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(logo->autoFillBackground());
    EXPECT_EQ(logo->alignment() & Qt::AlignVertical_Mask, Qt::AlignBottom);
    EXPECT_EQ(logo->parentWidget(), tree->parentWidget());
    EXPECT_EQ(panel.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(tree->parentWidget()->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
}

// Family 0Fh revision E with brand identifier B8 = 0 (CPUID 1 EBX[7:0]) and B16[11:6] = 06h
// (CPUID 8000_0001h EBX): brand code 8. Its BIOS information has no vendor string and a version
// with a control character.
sim::Machine varnelMachine()
{
    sim::SmbiosSpec smbios;
    smbios.anchor = 0xF0000;
    smbios.table = 0xE0000;
    smbios.structures = {sim::SmbiosStructure::biosInformation(std::nullopt, "A05\x01", "2007-10-02")};
    sim::MachineBuilder builder = presets::family0Fh(presets::Revision::E, 1);
    builder.defaults()
        .brand("QVR Varnel(tm) 64 FX-57 Processor")
        .cpuid(0x80000001, {0x00020F32, 0x06 << 6, 0, 0});
    return builder.smbios(smbios).build();
}

// Family 11h, "Mavrek" without "Mavrek-II", and no SMBIOS tables at all.
sim::Machine mavrekMachine()
{
    sim::MachineBuilder builder = presets::family11h(1);
    builder.defaults().brand("QVR Mavrek(tm) X2 Dual-Core QL-60");
    return builder.build();
}

TEST(SystemInfoWidget, MissingStringsAndControlCharacters)
{
    const Panel varnel = panelOn(varnelMachine());
    EXPECT_EQ(varnel.biosRow, "A05. (2007-10-02) - Unknown");
    EXPECT_EQ(varnel.logoName, "Brand logo: Varnel 64 FX");
    EXPECT_EQ(varnel.logo, logoImage("QVR_VARNEL_64_FX"));

    const Panel mavrek = panelOn(mavrekMachine());
    EXPECT_EQ(mavrek.biosRow, "Unknown (Unknown) - Unknown");
    EXPECT_EQ(mavrek.logoName, "No brand logo");
    EXPECT_EQ(mavrek.logo, logoImage("QVR_NO_IMAGE"));
}

sim::MachineCatalog catalog()
{
    return sim::MachineCatalog({TELQUIN_BUILD_MACHINES_DIR, TELQUIN_SOURCE_MACHINES_DIR});
}

struct ShippedPanel {
    const char* biosRow;
    const char* logo;
};

// Each machine that starts, from its design sheet (machines/README.md): the BIOS strings of its
// profile, and the logo its processor name, brand code and family choose.
const std::map<std::string, ShippedPanel> kShippedPanels = {
    // "QVR Quintar(tm) X4 8450 Processor", family 10h.
    {"default", {"1.2A (05/12/2008) - Quintar Firmware Works", "QVR_LINDQVAR"}},
    // Brand code 9 (early decode) on family 0Fh.
    {"family-0fh-rev-e", {"1.07 (09/14/2005) - Harlowe Firmware Ltd.", "QVR_VARNEL_64_X2"}},
    // Brand code 8 (socket decode, F3xE8 of the first processor's node) on family 0Fh.
    {"family-0fh-rev-f", {"2.03 (08/22/2006) - Harlowe Firmware Ltd.", "QVR_VARNEL_64_FX"}},
    // "QVR Mavrek-II X2 Ultra Dual-Core Mobile UM-46", family 11h.
    {"family-11h", {"F.14 (06/30/2008) - Tessaly Systems BIOS", "QVR_MAVREKII_X2_U"}},
    {"family-10h-two-socket", {"1.4C (03/02/2008) - Quintar Firmware Works", "QVR_LINDQVAR"}},
    {"family-10h-three-socket", {"2.1a (07/21/2009) - Ostrand Server Firmware", "QVR_LINDQVAR"}},
    {"family-10h-multi-node", {"3.0b (04/16/2010) - Ostrand Server Firmware", "QVR_LINDQVAR"}},
    {"family-10h-eight-node", {"3.1 (11/05/2010) - Ostrand Server Firmware", "QVR_LINDQVAR"}},
    // "QVR Solvex(tm) II X4 870 Processor", family 10h; the first processor is number 1.
    {"family-10h-numbering", {"2.0F (02/11/2009) - Quintar Firmware Works", "QVR_SOLVEX"}},
    // No processor name; brand code 9 counts on family 0Fh only.
    {"family-10h-no-l3", {"P1.20 (10/08/2009) - Brackwell Boards", "QVR_NO_IMAGE"}},
    // The default machine's firmware and processors on each SMBus south bridge.
    {"family-10h-vask", {"1.2A (05/12/2008) - Quintar Firmware Works", "QVR_LINDQVAR"}},
    {"family-10h-vask20", {"1.2A (05/12/2008) - Quintar Firmware Works", "QVR_LINDQVAR"}},
    {"family-10h-hx40", {"1.2A (05/12/2008) - Quintar Firmware Works", "QVR_LINDQVAR"}},
    {"family-10h-mcp55", {"1.2A (05/12/2008) - Quintar Firmware Works", "QVR_LINDQVAR"}},
};

// The machines start-up refuses before a window is built.
const std::set<std::string> kRefusals = {"family-13h", "no-driver", "other-vendor"};

TEST(SystemInfoWidget, ShippedMachines)
{
    for (const auto& entry : catalog().list()) {
        SCOPED_TRACE(entry.name);
        if (kRefusals.contains(entry.name)) continue;
        const auto expected = kShippedPanels.find(entry.name);
        ASSERT_NE(expected, kShippedPanels.end()) << "needs a row in kShippedPanels";
        const Panel panel = panelOn(catalog().load(entry.name).machine);
        EXPECT_EQ(panel.biosRow, expected->second.biosRow);
        EXPECT_EQ(panel.logo, logoImage(expected->second.logo));
        const std::string_view name = artwork::logoName(expected->second.logo);
        EXPECT_EQ(panel.logoName, name.empty() ? QStringLiteral("No brand logo")
                                               : QStringLiteral("Brand logo: ") + keyText(name));
    }
}

}  // namespace
