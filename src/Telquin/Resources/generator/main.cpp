// Draws every picture the tool compiles in and writes the resource file that lists them:
//   telquin_artwork OUTPUT_DIR
// Runs at build time; the pictures are this project's own drawings, nothing is taken from
// elsewhere.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>
#include <cstdio>

#include "Telquin/Resources/generator/Artwork.h"
#include "Telquin/Resources/generator/BrandLogoArt.h"
#include "Telquin/Resources/generator/SkinArt.h"

namespace {

// Scale multiplies both the pixel size and the painter's coordinates, so the same draw function
// gives the same picture with more detail.
QImage render(const Artwork& art, int scale)
{
    QImage image(art.size * scale, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the drawings do not cover the corners outside
    // rounded shapes.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    art.draw(painter);
    painter.end();
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    // Fonts need the application object. It also takes Qt's own options out of argc, so it has to
    // come before the count is checked.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: telquin_artwork OUTPUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "telquin_artwork: cannot create %s\n", argv[1]);
        return 1;
    }

    std::vector<Artwork> pieces = brandLogoArt();
    for (Artwork& art : skinArt()) pieces.push_back(std::move(art));

    QStringList files;
    for (const Artwork& art : pieces) {
        for (const auto& [scale, suffix] : {std::pair{1, ""}, std::pair{2, "@2x"}}) {
            const QString file = art.name + QLatin1String(suffix) + art.extension;
            // The format is named explicitly, so it does not depend on how the extension is
            // spelled.
            if (!render(art, scale).save(out.filePath(file), "PNG")) {
                std::fprintf(stderr, "telquin_artwork: cannot write %s\n", qPrintable(out.filePath(file)));
                return 1;
            }
            files << file;
        }
    }

    QFile qrc(out.filePath(QStringLiteral("telquin_resources.qrc")));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "telquin_artwork: cannot write %s\n", qPrintable(qrc.fileName()));
        return 1;
    }
    QTextStream text(&qrc);
    text << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/Telquin/Resources\">\n";
    // The list is written next to the pictures, and paths in it are relative to it, so bare file
    // names are enough.
    for (const QString& file : files) text << "  <file>" << file << "</file>\n";
    text << "</qresource>\n</RCC>\n";
    return text.status() == QTextStream::Ok && qrc.flush() ? 0 : 1;
}
