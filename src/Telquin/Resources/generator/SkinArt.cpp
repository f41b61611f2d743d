#include "Telquin/Resources/generator/SkinArt.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>

#include "Telquin/Resources/Skin.h"

// The frame is a navy bezel around the content: the band above fades from a lighter blue at
// the top into the borders' colour, the band below fades back out, and a thin amber line runs
// along both bands. Every piece shares these profiles, so the pieces meet without seams however
// far the window stretches the bands and borders. The content sits sunken in the bezel: a
// shadow along its top and left edge, a highlight along its bottom and right edge.

namespace {

using namespace artwork::skin;

const QString kFontFamily = QStringLiteral("DejaVu Sans");
const QColor kBorder(0x1F, 0x36, 0x58);
const QColor kBandLight(0x3A, 0x63, 0x95);
const QColor kAmber(0xE3, 0xA2, 0x3B);
const QColor kShadow(0x0B, 0x15, 0x24);
const QColor kHighlight(0x7E, 0x9C, 0xC6);
const QColor kGrooveDark(0x18, 0x2B, 0x47);
const QColor kGrooveLight(0x2A, 0x46, 0x70);
const QColor kTitle(0xF4, 0xF7, 0xFB);
const QColor kSubtitle(0xA9, 0xC1, 0xE0);

constexpr qreal kBand = kBandHeight;
constexpr qreal kSide = kBorderWidth;
constexpr qreal kStretch = 64;  // length of the pieces that the window stretches
constexpr qreal kGroove = 10;   // distance of the border's groove from the window's edge
constexpr qreal kSplashWidth = 440;

// The band above the content, `width` wide; `sunken` draws the shadow of the content's top edge.
void topBand(QPainter& painter, qreal width, bool sunken)
{
    QLinearGradient fade(0, 0, 0, kBand);
    fade.setColorAt(0, kBandLight);
    fade.setColorAt(0.85, kBorder);
    painter.fillRect(QRectF(0, 0, width, kBand), fade);
    painter.fillRect(QRectF(0, 0, width, 1), kHighlight);
    painter.fillRect(QRectF(0, kBand - 6, width, 1), kAmber);
    if (sunken) painter.fillRect(QRectF(0, kBand - 2, width, 2), kShadow);
}

// The band below the content; `raised` draws the highlight of the content's bottom edge.
void bottomBand(QPainter& painter, qreal width, bool raised)
{
    QLinearGradient fade(0, 0, 0, kBand);
    fade.setColorAt(0.15, kBorder);
    fade.setColorAt(1, kBandLight);
    painter.fillRect(QRectF(0, 0, width, kBand), fade);
    painter.fillRect(QRectF(0, 5, width, 1), kAmber);
    if (raised) painter.fillRect(QRectF(0, 0, width, 2), kHighlight);
}

// A border beside the content, `height` tall, with a groove `groove` from the left that ends at
// the bands.
void border(QPainter& painter, qreal height, qreal groove)
{
    painter.fillRect(QRectF(0, 0, kSide, height), kBorder);
    painter.fillRect(QRectF(groove, 0, 1, height), kGrooveDark);
    painter.fillRect(QRectF(groove + 1, 0, 1, height), kGrooveLight);
}

// A chip seen from above: a body with three pins on each side and `letter` on it.
void chip(QPainter& painter, const QRectF& body, const QColor& line, const QString& letter)
{
    const qreal pin = body.width() * 0.18;
    const qreal width = qMax(1.5, body.width() / 14);
    painter.save();
    painter.setPen(QPen(line, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(0xFF, 0xFF, 0xFF, 0x22));
    painter.drawRoundedRect(body, body.width() / 10, body.width() / 10);
    for (int i = 1; i <= 3; ++i) {
        const qreal x = body.left() + body.width() * i / 4;
        const qreal y = body.top() + body.height() * i / 4;
        painter.drawLine(QPointF(x, body.top() - pin), QPointF(x, body.top()));
        painter.drawLine(QPointF(x, body.bottom()), QPointF(x, body.bottom() + pin));
        painter.drawLine(QPointF(body.left() - pin, y), QPointF(body.left(), y));
        painter.drawLine(QPointF(body.right(), y), QPointF(body.right() + pin, y));
    }
    QFont font(kFontFamily);
    font.setBold(true);
    font.setPixelSize(qRound(body.height() * 0.62));
    font.setHintingPreference(QFont::PreferNoHinting);
    painter.setFont(font);
    painter.setPen(kAmber);
    painter.drawText(body, Qt::AlignCenter, letter);
    painter.restore();
}

void drawSplash(QPainter& painter)
{
    topBand(painter, kSplashWidth, true);
    chip(painter, QRectF(22, 14, 30, 30), kTitle, QStringLiteral("T"));

    QFont title(kFontFamily);
    title.setBold(true);
    title.setPixelSize(25);
    title.setHintingPreference(QFont::PreferNoHinting);
    painter.setFont(title);
    painter.setPen(kTitle);
    painter.drawText(QPointF(76, 35), QStringLiteral("QVR Telquin"));

    QFont subtitle(kFontFamily);
    subtitle.setPixelSize(11);
    subtitle.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    subtitle.setHintingPreference(QFont::PreferNoHinting);
    painter.setFont(subtitle);
    painter.setPen(kSubtitle);
    painter.drawText(QPointF(77, 51), QStringLiteral("PROCESSOR INFORMATION"));
}

void drawLeftBorder(QPainter& painter)
{
    border(painter, kStretch, kGroove);
    painter.fillRect(QRectF(kSide - 2, 0, 2, kStretch), kShadow);
}

void drawRightBorder(QPainter& painter)
{
    border(painter, kStretch, kSide - kGroove - 2);
    painter.fillRect(QRectF(0, 0, 2, kStretch), kHighlight);
}

void drawIcon(QPainter& painter)
{
    const QRectF tile(2, 2, kIconSize - 4, kIconSize - 4);
    QLinearGradient fade(tile.topLeft(), tile.bottomLeft());
    fade.setColorAt(0, kBandLight);
    fade.setColorAt(1, kBorder);
    QPainterPath path;
    path.addRoundedRect(tile, 12, 12);
    painter.fillPath(path, fade);
    painter.setPen(QPen(kAmber, 2));
    painter.drawPath(path);
    chip(painter, QRectF(17, 17, 30, 30), kTitle, QStringLiteral("T"));
}

QString text(std::string_view name)
{
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// The icon's file name without its extension, and the extension.
QString stem(std::string_view file)
{
    return text(file.substr(0, file.rfind('.')));
}

}  // namespace

std::vector<Artwork> skinArt()
{
    const int band = kBandHeight;
    const int side = kBorderWidth;
    const int stretch = int(kStretch);
    return {
        {text(kSplash), QSize(int(kSplashWidth), band), drawSplash},
        {text(kTopBorder), QSize(stretch, band), [](QPainter& p) { topBand(p, kStretch, true); }},
        {text(kTopRight), QSize(side, band), [](QPainter& p) { topBand(p, kSide, false); }},
        {text(kLeftBorder), QSize(side, stretch), drawLeftBorder},
        {text(kRightBorder), QSize(side, stretch), drawRightBorder},
        {text(kBottomLeft), QSize(side, band), [](QPainter& p) { bottomBand(p, kSide, false); }},
        {text(kBottomBorder), QSize(stretch, band), [](QPainter& p) { bottomBand(p, kStretch, true); }},
        {text(kBottomRight), QSize(side, band), [](QPainter& p) { bottomBand(p, kSide, false); }},
        {stem(kIconFile), QSize(kIconSize, kIconSize), drawIcon, QStringLiteral(".PNG")},
    };
}
