// Drawing in bands gives the pixels of one draw, whatever the transform or clip, puts a
// picture into a painter that does not rasterise (a PDF) once, and ends when no thread can
// be started.
#include "platform/paint/BandedPainting.h"

#include "support/LimitedChild.h"

#include <QBrush>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// A picture of stripes and a ramp, so that smoothing shows at every row.
QImage stripes(int width, int height, QImage::Format format) {
    // Each colour follows from the pixel's place, so a row taken from the wrong height shows.
    // Pixel (10, 20) has red 70, green 100, blue 0 and alpha 64 + 200 % 192 = 72; alpha runs from
    // 64 to 255.
    QImage picture(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y,
                             qRgba((x * 7) % 256, (y * 5) % 256, ((x + y) % 3) * 120, 64 + (x * y) % 192));
    return picture;
}

// What is drawn, once by Qt and once in bands, with what was set on the painter first.
struct Drawing {
    // The set-up runs on a new painter before each draw, so both ways of drawing start from the
    // same state.
    const char* name;
    std::function<void(QPainter&)> setUp;
    std::function<void(QPainter&, bool banded)> draw;
};

// RGB32 keeps no transparency, so the alpha that stripes() computes has no effect here. The
// picture is made at the first call and shared by the cases.
const QImage& opaqueSource() {
    static const QImage picture = stripes(300, 260, QImage::Format_RGB32);
    return picture;
}

const QImage& seeThroughSource() {
    static const QImage picture = stripes(300, 260, QImage::Format_ARGB32);
    return picture;
}

void stretch(QPainter& g, bool banded, const QRectF& target, const QImage& source) {
    if (banded)
        BandedPainting::drawImage(g, target, source);
    else
        g.drawImage(target, source);
}

void fill(QPainter& g, bool banded, const QRectF& area, const QBrush& brush) {
    if (banded)
        BandedPainting::fillRect(g, area, brush);
    else
        g.fillRect(area, brush);
}

const std::vector<Drawing>& drawings() {
    static const std::vector<Drawing> cases = {
        {"a picture shrunk smoothly", [](QPainter& g) { g.setRenderHint(QPainter::SmoothPixmapTransform); },
         [](QPainter& g, bool banded) {
             // 300 × 260 becomes 170 × 149, two slightly different scales (about 0.567 and 0.573),
             // so source rows do not fall on whole target rows.
             stretch(g, banded, QRectF(3, 5, 170, 149), opaqueSource());
         }},
        {"a picture grown smoothly", [](QPainter& g) { g.setRenderHint(QPainter::SmoothPixmapTransform); },
         [](QPainter& g, bool banded) {
             // The area starts at -7 and ends at 413 across a target 400 wide, so both sides are
             // cut off, and its top edge lies half way through a pixel row.
             stretch(g, banded, QRectF(-7, 2.5, 420, 391), opaqueSource());
         }},
        {"a picture with transparency at its size", [](QPainter&) {},
         [](QPainter& g, bool banded) {
             if (banded)
                 BandedPainting::drawImage(g, QPointF(11, 9), seeThroughSource());
             else
                 g.drawImage(QPointF(11, 9), seeThroughSource());
         }},
        {"a picture with transparency under a transform and a clip",
         [](QPainter& g) {
             g.setRenderHint(QPainter::SmoothPixmapTransform);
             // Set before the transform, so the clip is in target pixels. The picture then reaches
             // from y = -4.5 to 351.7, and the clip, rows 30 to 219, cuts it at the top and
             // bottom.
             g.setClipRect(QRect(20, 30, 250, 190));
             g.translate(13.25, -4.5);
             g.scale(0.83, 1.37);
         },
         [](QPainter& g, bool banded) {
             stretch(g, banded, QRectF(0, 0, 300, 260), seeThroughSource());
         }},
        {"a picture under a window and a viewport",
         [](QPainter& g) {
             g.setRenderHint(QPainter::SmoothPixmapTransform);
             // This scales by 1.5 across and 1.65 down without touching the world transform. The
             // area drawn lands at (17.5, 28.25) to (242.5, 308.75); code that looked at the world
             // transform alone would miss it.
             g.setWindow(0, 0, 200, 200);
             g.setViewport(10, 20, 300, 330);
         },
         [](QPainter& g, bool banded) {
             stretch(g, banded, QRectF(5, 5, 150, 170), seeThroughSource());
         }},
        {"a picture with transparency clipped by several rectangles",
         [](QPainter& g) {
             // The gaps between the rectangles must keep the background. Clipping to the bounding
             // rectangle instead would paint them.
             g.setClipRegion(QRegion(0, 0, 60, 400) + QRegion(100, 20, 50, 300) + QRegion(200, 0, 9, 99));
         },
         [](QPainter& g, bool banded) {
             stretch(g, banded, QRectF(5, 5, 320, 370), seeThroughSource());
         }},
        {"a see-through colour", [](QPainter&) {},
         [](QPainter& g, bool banded) {
             // A row blended twice where two bands meet would come out stronger than its
             // neighbours, and the half-pixel left edge must be treated alike in every band.
             fill(g, banded, QRectF(4.5, 7, 290, 330), QColor(200, 30, 60, 101));
         }},
        {"an opaque colour", [](QPainter&) {},
         [](QPainter& g, bool banded) {
             // Here a row left out between bands would show the background.
             fill(g, banded, QRectF(4.5, 7, 290, 330), QColor(200, 30, 60));
         }},
    };
    return cases;
}

QImage drawnOnce(const Drawing& d, bool banded) {
    QImage target(400, 400, QImage::Format_ARGB32_Premultiplied);
    // An opaque, coloured ground, so that see-through pixels have something to blend with.
    target.fill(qRgb(240, 250, 230));
    QPainter g(&target);
    d.setUp(g);
    d.draw(g, banded);
    // The painter must let go of the image before the image is returned.
    g.end();
    return target;
}

TEST(BandedPainting, TheBandsGiveThePixelsOfOneDraw) {
    // The images must be equal in every pixel; no rounding difference is allowed for.
    for (const Drawing& d : drawings())
        EXPECT_TRUE(drawnOnce(d, true) == drawnOnce(d, false)) << d.name;
}

// Counts the pictures drawn on it, as a PDF would hold them.
class CountingEngine : public QPaintEngine {
public:
    // With all features claimed, QPainter hands pictures to the engine rather than imitating what
    // it lacks, so the count follows the draw calls.
    CountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    // Not counted: a picture that arrived as a pixmap would be missing from the total.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
        ++pictures;
    }
    // Any type but Raster serves, as the test is about a painter that makes no pixels.
    Type type() const override { return QPaintEngine::User; }

    int pictures = 0;
};

class CountingDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 1000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

    // Mutable because paintEngine() is const but must hand out an engine that can be changed.
    mutable CountingEngine engine;
};

TEST(BandedPainting, APainterThatDoesNotRasteriseGetsThePictureOnce) {
    CountingDevice device;
    QPainter g(&device);
    BandedPainting::drawImage(g, QRectF(0, 0, 900, 800), opaqueSource());
    BandedPainting::drawImage(g, QPointF(0, 0), seeThroughSource());
    g.end();
    // One for each call above, the first with a rectangle and the second with a point. Drawing in
    // bands would add more.
    EXPECT_EQ(device.engine.pictures, 2);
}

// Environment variable that carries the index of the case from the parent test to its child.
constexpr char kNoThreadCase[] = "FULGARA_BANDED_NO_THREAD_CASE";

// Each call makes another picture of 16 MB and keeps it until the program ends. The vector holds
// pointers, so references handed out earlier stay valid as it grows.
const QImage& largePicture(QImage::Format format, QRgb colour) {
    static std::vector<std::unique_ptr<QImage>> made;
    made.push_back(std::make_unique<QImage>(2000, 2000, format));
    made.back()->fill(colour);
    return *made.back();
}

// Large enough that one draw would go to the pool: 1000 rows and more, into a target of
// 1000 × 1000 whose middle each one covers.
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
             BandedPainting::drawImage(g, QRectF(0, 0, 1000, 1000), opaque);
         }},
        {"a picture with transparency under a transform",
         [](QImage& target) {
             QPainter g(&target);
             g.setRenderHint(QPainter::SmoothPixmapTransform);
             g.scale(0.5, 0.5);
             BandedPainting::drawImage(g, QPointF(0, 0), seeThrough);
         }},
        {"an opaque picture at its size",
         [](QImage& target) {
             QPainter g(&target);
             // Puts source pixels 500 to 1499 over the whole target.
             BandedPainting::drawImage(g, QPointF(-500, -500), opaque);
         }},
        {"an opaque picture at its size, clipped by several rectangles",
         [](QImage& target) {
             QPainter g(&target);
             // The third rectangle covers columns 450 to 549, so the middle pixel that the child
             // reads, (500, 500), is inside the clip.
             g.setClipRegion(QRegion(0, 0, 100, 1000) + QRegion(300, 0, 100, 1000) +
                             QRegion(450, 0, 100, 1000));
             BandedPainting::drawImage(g, QPointF(-500, -500), opaque);
         }},
        {"an opaque picture at its size off the pixels' grid",
         [](QImage& target) {
             QPainter g(&target);
             g.setRenderHint(QPainter::SmoothPixmapTransform);
             BandedPainting::drawImage(g, QPointF(-500.5, -500.25), opaque);
         }},
        {"a see-through colour",
         [](QImage& target) {
             QPainter g(&target);
             BandedPainting::fillRect(g, QRectF(0, 0, 1000, 1000), QColor(0, 0, 255, 128));
         }},
        {"a picture with transparency stretched into a picture",
         [](QImage& target) {
             // No painter here: the image itself is the target.
             BandedPainting::drawStretched(target, target.rect(), seeThrough);
         }},
    };
    return cases;
}

TEST(BandedPainting, DrawingEndsWhenNoThreadCanStart) {
    if (!LimitedChild::kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    // Each case has its own child, since the limits and the exit would end the run for the others.
    // Only the index is passed, so both sides must build the same list in the same order.
    for (size_t i = 0; i < largeDrawings().size(); ++i)
        EXPECT_TRUE(LimitedChild::runCase(QStringLiteral("BandedPainting.DISABLED_NoThread"),
                                          {{QString::fromLatin1(kNoThreadCase), QString::number(i)}}))
            << largeDrawings()[i].name;
}

// The child's side of the test above.
TEST(BandedPainting, DISABLED_NoThread) {
    // Room beside the pictures made before; processor seconds against a hang only.
    constexpr long kRoom = 100;
    constexpr rlim_t kHangSeconds = 20;
    // A missing or unreadable value gives 0, which is the first case.
    const size_t index = qEnvironmentVariable(kNoThreadCase).toULong();
    // Asking for the list also makes the two large pictures, so their memory is taken before the
    // limit is set.
    if (index >= largeDrawings().size())
        _exit(2);
    const LargeDrawing& d = largeDrawings()[index];
    QImage target(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    // Comes after the target is made and before the draw, so that only the drawing runs under the
    // limits.
    if (!LimitedChild::limitWithoutThreads(kRoom, kHangSeconds))
        _exit(2);
    d.draw(target);
    const QRgb middle = target.pixel(500, 500);
    // White also has full blue, so red tells whether anything was drawn: it is 255 on the
    // untouched ground, 0 under opaque blue and about 127 under blue of alpha 128. The bound of
    // 130 leaves room for rounding.
    if (qBlue(middle) != 255 || qRed(middle) > 130)
        fprintf(stderr, "%s: the middle shows #%06x\n", d.name, unsigned(middle & 0xFFFFFF));
    // Leaves at once, without GoogleTest's own result, so the exit code is the answer: kCaseHeld
    // for the right pixel, 1 for a wrong one, 2 when the case could not be set up.
    _exit(qBlue(middle) == 255 && qRed(middle) <= 130 ? LimitedChild::kCaseHeld : 1);
}

} // namespace
