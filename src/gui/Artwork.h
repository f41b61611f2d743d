#pragma once

#include <QPixmap>
#include <QString>

// A picture compiled into the tool, by its name under ":/Telquin/Resources/" without ".png".
// On screens with a device pixel ratio above 1 the NAME@2x.png drawing is taken; the pixmap's
// size in device-independent pixels is the same either way. Null when there is no such
// picture.
QString artworkPath(const QString& name);
QPixmap artworkPixmap(const QString& name, qreal devicePixelRatio);
// A picture by its whole file name under ":/Telquin/Resources/"; null when there is none.
QPixmap artworkFile(const QString& fileName);
