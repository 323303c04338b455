// The program's application object keeps the drawing threads from its start: a large
// see-through fill, which Qt hands to its thread pool, ends when no new thread can start.
#include "support/LimitedChild.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <unistd.h>

TEST(ApplicationDrawing, AFillThePoolDrawsEndsWhenNoNewThreadCanStart) {
    if (!LimitedChild::kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    EXPECT_TRUE(LimitedChild::runCase(QStringLiteral("ApplicationDrawing.DISABLED_Fill"), {}));
}

// The child's side of the test above: its main made the program's application object.
TEST(ApplicationDrawing, DISABLED_Fill) {
    constexpr long kRoom = 100;
    constexpr rlim_t kHangSeconds = 20;
    QImage target(2000, 2000, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    if (!LimitedChild::limitWithoutNewThreads(kRoom, kHangSeconds))
        _exit(2);
    {
        QPainter g(&target);
        g.fillRect(target.rect(), QColor(0, 0, 255, 128));
    }
    const QRgb middle = target.pixel(1000, 1000);
    _exit(qBlue(middle) == 255 && qRed(middle) <= 130 ? LimitedChild::kCaseHeld : 1);
}
