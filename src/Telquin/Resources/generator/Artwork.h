#pragma once

#include <QPainter>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

// One picture the generator draws: its file name under the resource prefix (without the
// extension), its size in device-independent pixels, and how to draw it into a painter whose
// coordinates are device-independent pixels. Each picture is written twice: NAME.png and, at
// twice the resolution, NAME@2x.png, which Qt takes on high-DPI screens.
struct Artwork {
    QString name;
    QSize size;
    std::function<void(QPainter&)> draw;
    QString extension = QStringLiteral(".png");
};
