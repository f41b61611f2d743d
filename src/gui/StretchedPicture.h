#pragma once

#include <QLabel>

// A label whose scaled picture is drawn stretched pixel by pixel. The skin's bands and borders
// do not change along the direction the window stretches them, so this draws exactly what
// smooth scaling would, without the smoothly scaled copy a label makes at its first paint.
// Without scaled contents it paints as any label.
class StretchedPicture : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};
