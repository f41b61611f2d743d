/*
 * Paints a scaled picture straight into the contents rectangle, inside the frame, and leaves other
 * labels to QLabel.
 */
#include "gui/StretchedPicture.h"

#include <QPainter>

void StretchedPicture::paintEvent(QPaintEvent* event)
{
    const QPixmap picture = pixmap();
    if (!hasScaledContents() || picture.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    painter.drawPixmap(contentsRect(), picture);
}
