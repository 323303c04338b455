// With the drawing threads kept from start-up, every drawing ends when no thread can be
// started (the address space used up), whatever it draws and at any pixel ratio: Qt hands a
// large blend to its thread pool and waits for it, and the pool never needs a new thread.
#include "platform/paint/PaintThreads.h"
#include "platform/paint/PictureDrawing.h"

#include "support/LimitedChild.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

constexpr char kNoThreadCase[] = "FULGARA_PAINT_NO_THREAD_CASE";
constexpr char kRatio[] = "FULGARA_PAINT_NO_THREAD_RATIO";
constexpr int kSide = 1000;

const QImage& largePicture(QImage::Format format, QRgb colour) {
    static std::vector<std::unique_ptr<QImage>> made;
    made.push_back(std::make_unique<QImage>(2000, 2000, format));
    made.back()->fill(colour);
    return *made.back();
}

// Large enough that one draw goes to the pool: 1000 rows and more of a target whose middle
// (in its own coordinates, 1000 × 1000) each one turns blue.
struct LargeDrawing {
    const char* name;
    std::function<void(QImage& target)> draw;
};

const std::vector<LargeDrawing>& largeDrawings() {
    static const QImage& opaque = largePicture(QImage::Format_RGB32, qRgb(0, 0, 255));
    static const QImage& seeThrough = largePicture(QImage::Format_ARGB32, qRgba(0, 0, 255, 128));
    static const std::vector<LargeDrawing> cases = {
        {"a picture shrunk smoothly",
         [](QImage& target) {
             QPainter g(&target);
             g.setRenderHint(QPainter::SmoothPixmapTransform);
             g.drawImage(QRectF(0, 0, kSide, kSide), opaque);
         }},
        {"a picture with transparency under a transform",
         [](QImage& target) {
             QPainter g(&target);
             g.setRenderHint(QPainter::SmoothPixmapTransform);
             g.scale(0.5, 0.5);
             g.drawImage(QPointF(0, 0), seeThrough);
         }},
        {"an opaque picture at its size off the pixels' grid, clipped by several rectangles",
         [](QImage& target) {
             QPainter g(&target);
             g.setRenderHint(QPainter::SmoothPixmapTransform);
             g.setClipRegion(QRegion(0, 0, 100, kSide) + QRegion(450, 0, 100, kSide));
             g.drawImage(QPointF(-500.5, -500.25), opaque);
         }},
        {"a see-through colour",
         [](QImage& target) {
             QPainter g(&target);
             g.fillRect(QRectF(0, 0, kSide, kSide), QColor(0, 0, 255, 128));
         }},
        {"a gradient, as a chart's bar",
         [](QImage& target) {
             QPainter g(&target);
             QLinearGradient ramp(0, 0, kSide, 0);
             ramp.setColorAt(0, QColor(0, 0, 255));
             ramp.setColorAt(1, QColor(0, 0, 255));
             g.fillRect(QRect(0, 0, kSide, kSide), QBrush(ramp));
         }},
        {"an antialiased oval in a see-through colour",
         [](QImage& target) {
             QPainter g(&target);
             g.setRenderHint(QPainter::Antialiasing);
             g.setPen(Qt::NoPen);
             g.setBrush(QColor(0, 0, 255, 128));
             g.drawEllipse(QRectF(0, 0, kSide, kSide));
         }},
        {"text of 400 points in a see-through colour",
         [](QImage& target) {
             QPainter g(&target);
             QFont font(QStringLiteral("Liberation Sans"));
             font.setPointSizeF(400);
             font.setBold(true);
             g.setFont(font);
             g.setPen(QColor(0, 0, 255, 128));
             g.setRenderHint(QPainter::Antialiasing);
             // The "█" block is drawn as a shape this large, and covers the middle.
             g.drawText(QRectF(0, 0, kSide, kSide), Qt::AlignCenter, QString(QChar(0x2588)));
         }},
        {"a picture with transparency stretched into a picture",
         [](QImage& target) {
             PictureDrawing::drawStretched(target, target.rect(), seeThrough);
         }},
        {"a picture scaled smoothly by itself",
         [](QImage& target) {
             QPainter g(&target);
             g.drawImage(QPointF(0, 0),
                         opaque.scaled(kSide, kSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
         }},
        {"a picture converted to another form",
         [](QImage& target) {
             QPainter g(&target);
             g.drawImage(QPointF(-500, -500), seeThrough.convertToFormat(QImage::Format_RGB888));
         }},
    };
    return cases;
}

TEST(PaintThreads, DrawingEndsWhenNoThreadCanStart) {
    if (!LimitedChild::kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    // At ratio 4 a drawing covers sixteen times the pixels of ratio 1.
    for (const char* ratio : {"1", "4"})
        for (size_t i = 0; i < largeDrawings().size(); ++i)
            EXPECT_TRUE(LimitedChild::runCase(QStringLiteral("PaintThreads.DISABLED_NoThread"),
                                              {{QString::fromLatin1(kNoThreadCase), QString::number(i)},
                                               {QString::fromLatin1(kRatio), QString::fromLatin1(ratio)}}))
                << largeDrawings()[i].name << " at ratio " << ratio;
}

// The child's side of the test above.
TEST(PaintThreads, DISABLED_NoThread) {
    // Room beside the pictures made before; processor seconds against a hang only.
    constexpr long kRoom = 200;
    constexpr rlim_t kHangSeconds = 20;
    const size_t index = qEnvironmentVariable(kNoThreadCase).toULong();
    const int ratio = qEnvironmentVariableIntValue(kRatio);
    if (index >= largeDrawings().size() || ratio < 1)
        _exit(2);
    const LargeDrawing& d = largeDrawings()[index];
    QImage target(kSide * ratio, kSide * ratio, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(ratio);
    target.fill(Qt::white);
    if (!LimitedChild::limitWithoutThreads(kRoom, kHangSeconds))
        _exit(2);
    d.draw(target);
    const QRgb middle = target.pixel(target.width() / 2, target.height() / 2);
    const bool shown = qBlue(middle) == 255 && qRed(middle) <= 130;
    if (!shown)
        fprintf(stderr, "%s: the middle shows #%06x\n", d.name, unsigned(middle & 0xFFFFFF));
    _exit(shown ? LimitedChild::kCaseHeld : 1);
}

} // namespace
