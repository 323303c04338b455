/*
 * Renders the canvas into an image and checks that a Paint handler's drawing ends up on top.
 */
#include "app/controls/ApplicationIconCanvas.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {
TEST(ApplicationIconCanvas, HostDrawsOverTheIconInPaint) {
    ApplicationIconCanvas canvas;
    canvas.resize(canvas.sizeHint());
    int paints = 0;
    QObject::connect(&canvas, &ApplicationIconCanvas::Paint, [&](QPainter& g) {
        ++paints;
        g.fillRect(0, 0, 4, 4, Qt::red);
    });
    QImage target(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::magenta);
    // The flags leave out the window background, so magenta survives wherever neither the canvas
    // nor the handler draws.
    canvas.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(canvas.sizeHint(), QSize(64, 64));
    EXPECT_EQ(target.pixelColor(1, 1), QColor(Qt::red));
    // Without the icon file nothing else is drawn.
    if (ApplicationIconCanvas::AppIcon64().isNull()) {
        EXPECT_EQ(target.pixelColor(32, 32), QColor(Qt::magenta));
    }
}
} // namespace
