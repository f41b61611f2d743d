/*
 * Turns the brand table into pictures that can be drawn later at more than one scale. brandLogoArt
 * splits each product name at its first blank into the word of a product line and a model, finds
 * the line's colour and emblem through lineOf, and stores a closure that calls drawLogo. Nothing
 * is painted until the generator calls that closure with a painter. The drawing code places things
 * by fixed coordinates for a card of 150 by 110 units, so a change of the logo size means going
 * through those numbers as well.
 */
#include "Telquin/Resources/generator/BrandLogoArt.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "Telquin/Resources/BrandLogos.h"

// Every logo is a card in the same style: the emblem of its product line top left, the maker's
// letters top right, the product line's name in the line's colour, the model below it and a
// band of the line's colour at the bottom. Lines differ in colour and emblem, models in their
// lettering.

namespace {

// The switch in drawEmblem has no default branch, so a new value draws nothing until it gets a
// case there.
enum class Emblem { Chevrons, Diamond, Sun, Quad, Rings, Triangle, Hexagon, Waves };

// The style shared by the models of one product line; word is both the lookup key and the large
// lettering.
struct Line {
    std::string_view word;
    QColor colour;
    Emblem emblem;
};

// Each word must equal the first word of the product names in kBrandLogos, including case. A brand
// whose line is not listed here stops the generator in lineOf.
const Line kLines[] = {
    {"Varnel", QColor(0xB0, 0x1E, 0x2D), Emblem::Chevrons},
    {"Lindqvar", QColor(0x33, 0x4E, 0x68), Emblem::Diamond},
    {"Solvex", QColor(0xB8, 0x6E, 0x0C), Emblem::Sun},
    {"Quintar", QColor(0x2E, 0x7D, 0x32), Emblem::Quad},
    {"Mavrek", QColor(0x1E, 0x4F, 0x9C), Emblem::Rings},
    {"Tirell", QColor(0xC8, 0x50, 0x14), Emblem::Triangle},
    {"Kessin", QColor(0x6A, 0x3D, 0x9A), Emblem::Hexagon},
    {"Zeph", QColor(0x0E, 0x76, 0x80), Emblem::Waves},
};

const QString kFontFamily = QStringLiteral("DejaVu Sans");
const QColor kInk(0x33, 0x33, 0x33);
constexpr qreal kWidth = artwork::kLogoWidth;
constexpr qreal kHeight = artwork::kLogoHeight;
// Inset by one unit so that the 1.5 wide outline, which reaches 0.75 beyond the path, stays inside
// the picture.
const QRectF kCard(1, 1, kWidth - 2, kHeight - 2);
constexpr qreal kCorner = 10;

// Mixes channel by channel; share runs from 0 (only colour) to 1 (only with). At 0.86 towards
// white a red channel of 176 becomes about 244.
QColor blend(const QColor& colour, const QColor& with, qreal share)
{
    return QColor::fromRgbF(colour.redF() * (1 - share) + with.redF() * share,
                            colour.greenF() * (1 - share) + with.greenF() * share,
                            colour.blueF() * (1 - share) + with.blueF() * share);
}

// Sizes are in pixels, not points, so the lettering follows the painter's units and not the DPI of
// the device. Hinting is off because it would fit the glyphs to one pixel grid and make the two
// resolutions differ.
QFont font(qreal pixelSize, bool bold)
{
    QFont f(kFontFamily);
    f.setPixelSize(qRound(pixelSize));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Letters `text` centred in `box`, shrinking the font until it fits the box's width.
void letter(QPainter& painter, const QRectF& box, const QString& text, qreal pixelSize, bool bold,
            const QColor& colour)
{
    QFont f = font(pixelSize, bold);
    // Measures again after each step of one pixel and stops at 8 at the latest, whatever the width
    // is then.
    while (f.pixelSize() > 8 && QFontMetricsF(f).horizontalAdvance(text) > box.width())
        f.setPixelSize(f.pixelSize() - 1);
    painter.setFont(f);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, text);
}

// The y axis points down, so -90 degrees puts the first corner at the top and growing angles run
// clockwise. Four corners from -90 give top, right, bottom, left: a diamond.
QPolygonF regular(const QPointF& centre, qreal radius, int corners, qreal startDegrees)
{
    QPolygonF polygon;
    for (int i = 0; i < corners; ++i) {
        const qreal angle = qDegreesToRadians(startDegrees + 360.0 * i / corners);
        polygon << centre + QPointF(radius * qCos(angle), radius * qSin(angle));
    }
    return polygon;
}

// Expects a square box, since the radius comes from the width alone. The shapes are fractions of
// that radius; the 34 unit box of drawLogo gives r = 17. Pen and brush are restored at the end, so
// the caller's settings survive.
void drawEmblem(QPainter& painter, Emblem emblem, const QRectF& box, const QColor& colour)
{
    const QPointF c = box.center();
    const qreal r = box.width() / 2;
    painter.save();
    painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (emblem) {
        case Emblem::Chevrons:
            // dy moves the whole chevron. With r = 17 the two tips lie 13.6 and 3.4 above the
            // centre.
            for (qreal dy : {-r * 0.45, r * 0.15}) {
                painter.drawPolyline(QPolygonF{c + QPointF(-r * 0.8, dy + r * 0.35),
                                               c + QPointF(0, dy - r * 0.35),
                                               c + QPointF(r * 0.8, dy + r * 0.35)});
            }
            break;
        case Emblem::Diamond:
            painter.drawPolygon(regular(c, r * 0.9, 4, -90));
            // The brush is set only after the outer shape is drawn, which leaves that one hollow
            // and fills the small one.
            painter.setBrush(colour);
            painter.drawPolygon(regular(c, r * 0.35, 4, -90));
            break;
        case Emblem::Sun:
            painter.setBrush(colour);
            painter.drawEllipse(c, r * 0.38, r * 0.38);
            for (int i = 0; i < 8; ++i) {
                const qreal angle = qDegreesToRadians(45.0 * i);
                const QPointF direction(qCos(angle), qSin(angle));
                // Rays begin at 0.62 r, clear of the disc that ends at 0.38 r plus half the pen.
                painter.drawLine(c + direction * r * 0.62, c + direction * r * 0.92);
            }
            break;
        // The braces give side and gap a scope of their own; without them the later case labels
        // would jump past their initialisation, which C++ rejects.
        case Emblem::Quad: {
            painter.setBrush(colour);
            const qreal side = r * 0.7;
            const qreal gap = r * 0.16;
            // These are the top left corners of the squares relative to the centre, each square
            // half a gap away from both axes.
            for (const QPointF& corner :
                 {QPointF(-side - gap / 2, -side - gap / 2), QPointF(gap / 2, -side - gap / 2),
                  QPointF(-side - gap / 2, gap / 2), QPointF(gap / 2, gap / 2)})
                painter.drawRoundedRect(QRectF(c + corner, QSizeF(side, side)), 2, 2);
            break;
        }
        case Emblem::Rings:
            for (qreal scale : {0.9, 0.6, 0.3}) painter.drawEllipse(c, r * scale, r * scale);
            break;
        case Emblem::Triangle:
            // The centre is moved down because a triangle reaches 0.95 r above its centre but only
            // half of that below. After the shift it spans from 0.83 r above to about 0.6 r below.
            painter.drawPolygon(regular(c + QPointF(0, r * 0.12), r * 0.95, 3, -90));
            painter.setBrush(colour);
            painter.drawPolygon(regular(c + QPointF(0, r * 0.12), r * 0.35, 3, -90));
            break;
        case Emblem::Hexagon:
            painter.drawPolygon(regular(c, r * 0.92, 6, 0));
            // Starting at 30 degrees turns the inner hexagon so that its corners face the sides of
            // the outer one.
            painter.drawPolygon(regular(c, r * 0.5, 6, 30));
            break;
        case Emblem::Waves:
            for (qreal dy : {-r * 0.5, 0.0, r * 0.5}) {
                QPainterPath wave(c + QPointF(-r * 0.9, dy));
                // The control points before and after the joint at 0.2 r lie on one straight line
                // through it, so the two curves meet without a kink. Keep that when changing them.
                wave.cubicTo(c + QPointF(-r * 0.45, dy - r * 0.35), c + QPointF(-r * 0.15, dy + r * 0.35),
                             c + QPointF(r * 0.2, dy));
                wave.cubicTo(c + QPointF(r * 0.5, dy - r * 0.3), c + QPointF(r * 0.7, dy + r * 0.2),
                             c + QPointF(r * 0.9, dy));
                painter.drawPath(wave);
            }
            break;
    }
    painter.restore();
}

QPainterPath cardPath()
{
    QPainterPath path;
    path.addRoundedRect(kCard, kCorner, kCorner);
    return path;
}

// Paints from back to front: fill, colour band, outline, then emblem and lettering. The outline
// follows the band so that the band does not cover its inner half.
void drawLogo(QPainter& painter, const Line& line, const QString& model)
{
    const QPainterPath card = cardPath();
    QLinearGradient fill(kCard.topLeft(), kCard.bottomLeft());
    fill.setColorAt(0, Qt::white);
    fill.setColorAt(1, blend(line.colour, Qt::white, 0.86));
    painter.fillPath(card, fill);

    painter.save();
    // The band is a plain rectangle from y = 99 to 109, and the clip rounds its lower corners to
    // the card. It is undone before the outline, whose outer half it would cut off.
    painter.setClipPath(card);
    painter.fillRect(QRectF(kCard.left(), kHeight - 11, kCard.width(), 10), line.colour);
    painter.restore();
    painter.setPen(QPen(line.colour, 1.5));
    painter.drawPath(card);

    drawEmblem(painter, line.emblem, QRectF(12, 10, 34, 34), line.colour);
    QFont maker = font(12, true);
    maker.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    painter.setFont(maker);
    painter.setPen(kInk);
    painter.drawText(QRectF(52, 12, 86, 18), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("QVR"));
    painter.setPen(QPen(line.colour, 1));
    painter.drawLine(QPointF(60, 34), QPointF(138, 34));

    letter(painter, QRectF(8, 48, kWidth - 16, 30),
           QString::fromUtf8(line.word.data(), qsizetype(line.word.size())), 25, true, line.colour);
    // Names of a single word, such as "Solvex", leave this row blank; the line's name keeps its
    // place.
    if (!model.isEmpty()) letter(painter, QRectF(8, 78, kWidth - 16, 18), model, 13, false, kInk);
}

// Neutral: a grey card with the outline of a chip and no lettering.
void drawNoImage(QPainter& painter)
{
    const QColor grey(0xA6, 0xA6, 0xA6);
    QLinearGradient fill(kCard.topLeft(), kCard.bottomLeft());
    fill.setColorAt(0, QColor(0xF4, 0xF4, 0xF4));
    fill.setColorAt(1, QColor(0xE4, 0xE4, 0xE4));
    painter.fillPath(cardPath(), fill);
    painter.setPen(QPen(grey, 1.5, Qt::DashLine));
    painter.drawPath(cardPath());

    const QRectF chip(kWidth / 2 - 22, kHeight / 2 - 22, 44, 44);
    painter.setPen(QPen(grey, 2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(chip, 4, 4);
    painter.drawRect(chip.adjusted(12, 12, -12, -12));
    for (int i = 0; i < 4; ++i) {
        // Pins at 8, 17.33, 26.66 and 35.99 along a side of 44 leave the same margin of about 8 at
        // both ends.
        const qreal at = chip.left() + 8 + i * 9.33;
        painter.drawLine(QPointF(at, chip.top() - 7), QPointF(at, chip.top() - 1));
        painter.drawLine(QPointF(at, chip.bottom() + 1), QPointF(at, chip.bottom() + 7));
        const qreal down = chip.top() + 8 + i * 9.33;
        painter.drawLine(QPointF(chip.left() - 7, down), QPointF(chip.left() - 1, down));
        painter.drawLine(QPointF(chip.right() + 1, down), QPointF(chip.right() + 7, down));
    }
}

// Returns a reference into kLines, which lives as long as the program, so closures may keep it. An
// unknown word ends the generator with status 1 instead of drawing a card without a style.
const Line& lineOf(std::string_view name)
{
    // Without a blank, find returns npos and substr keeps the whole name.
    const std::string_view word = name.substr(0, name.find(' '));
    for (const Line& line : kLines)
        if (line.word == word) return line;
    std::fprintf(stderr, "telquin_artwork: no style for the product line of \"%.*s\"\n", int(name.size()),
                 name.data());
    std::exit(1);
}

}  // namespace

std::vector<Artwork> brandLogoArt()
{
    std::vector<Artwork> art;
    const QSize size(artwork::kLogoWidth, artwork::kLogoHeight);
    for (const artwork::BrandLogo& logo : artwork::kBrandLogos) {
        const QString key = QString::fromUtf8(logo.key.data(), qsizetype(logo.key.size()));
        // Must come before lineOf: the neutral image has an empty name, which matches no line and
        // would end the program.
        if (logo.key == artwork::kNoImage) {
            art.push_back({key, size, drawNoImage});
            continue;
        }
        const Line& line = lineOf(logo.name);
        // The extra 1 skips the blank: "Varnel 64 FX" gives "64 FX". The size check is needed for
        // names of one word, where substr would start past the end and throw.
        const std::string_view rest =
            logo.name.size() > line.word.size() ? logo.name.substr(line.word.size() + 1) : "";
        const QString model = QString::fromUtf8(rest.data(), qsizetype(rest.size()));
        // line refers to the static table and may be captured by reference; model is local to this
        // pass and has to be copied.
        art.push_back({key, size, [&line, model](QPainter& painter) { drawLogo(painter, line, model); }});
    }
    return art;
}
