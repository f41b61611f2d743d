#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

// A picture compiled into the tool, by its name under ":/Telquin/Resources/" without ".png".
// On screens with a device pixel ratio above 1 the NAME@2x.png drawing is taken; the pixmap's
// size in device-independent pixels is the same either way. Null when there is no such
// picture.
QString artworkPath(const QString& name);
QPixmap artworkPixmap(const QString& name, qreal devicePixelRatio);
// A picture by its whole file name under ":/Telquin/Resources/"; null when there is none.
QPixmap artworkFile(const QString& fileName);
// The picture of that file decoded, in the format pixmaps keep; null when there is none. Safe on
// any thread.
QImage decodeArtwork(const QString& fileName);

// The file names of the pictures the main window shows at `devicePixelRatio`: those its frame
// needs first (the skin and both sizes of the icon), and the brand logos the system panel
// chooses from.
QStringList framePictureFiles(qreal devicePixelRatio);
QStringList logoPictureFiles(qreal devicePixelRatio);
