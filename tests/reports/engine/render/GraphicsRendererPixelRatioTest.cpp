// The page's items drawn on a target of a high pixel ratio (a high-density screen) land where,
// and as large as, one plain draw of the same thing puts them there: the ratio is applied
// once, by the painter, whatever the item.
#include "reports/engine/model/ImageItem.h"
#include "reports/engine/model/OvalItem.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/render/GraphicsRenderer.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace PXR_Pagrin;

// Named: the test programs are built in unity batches.
namespace renderer_pixel_ratio {

constexpr int kSide = 420;
// Fills and outlines that the page shows through, so that Qt blends them.
constexpr quint32 kSeeThroughRed = 0x7FFF0000;
constexpr quint32 kNoLine = 0xFF000000;

// Stripes and a ramp with transparency, so that smoothing and blending show at every pixel.
QImage stripes(int width, int height) {
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgba((x * 7) % 256, (y * 5) % 256, ((x + y) % 3) * 120, 64 + (x * y) % 192));
    return picture;
}

const QImage& picture() {
    static const QImage p = stripes(300, 250);
    return p;
}

struct DrawKind {
    const char* name;
    std::function<ItemPtr()> item;
    // The same thing drawn once, plainly.
    std::function<void(QPainter&)> plain;
};

const std::vector<DrawKind>& kinds() {
    static const std::vector<DrawKind> cases = {
        {"a picture at its size",
         [] { return std::make_shared<ImageItem>(std::make_shared<QImage>(picture()), 10, 10, 300, 250); },
         [](QPainter& g) {
             g.setRenderHint(QPainter::SmoothPixmapTransform);
             g.drawImage(QRectF(10, 10, 300, 250), picture());
         }},
        {"a picture stretched into a rectangle",
         [] { return std::make_shared<ImageItem>(std::make_shared<QImage>(picture()), 7, 12, 401, 377); },
         [](QPainter& g) {
             g.setRenderHint(QPainter::SmoothPixmapTransform);
             g.drawImage(QRectF(7, 12, 401, 377), picture());
         }},
        {"a picture shrunk",
         [] { return std::make_shared<ImageItem>(std::make_shared<QImage>(picture()), 20, 30, 151, 97); },
         [](QPainter& g) {
             g.setRenderHint(QPainter::SmoothPixmapTransform);
             g.drawImage(QRectF(20, 30, 151, 97), picture());
         }},
        {"a see-through fill",
         [] {
             auto r = std::make_shared<RectItem>(5, 9, 390, 370);
             r->Style()->FillColor(Colour{kSeeThroughRed});
             r->Style()->LineColor(Colour{kNoLine});
             return r;
         },
         [](QPainter& g) { g.fillRect(QRectF(5, 9, 390, 370), QColor(255, 0, 0, 128)); }},
        {"a see-through oval",
         [] {
             auto o = std::make_shared<OvalItem>(15, 25, 380, 330);
             o->Style()->FillColor(Colour{kSeeThroughRed});
             o->Style()->LineColor(Colour{kNoLine});
             return o;
         },
         [](QPainter& g) {
             g.setPen(Qt::NoPen);
             g.setBrush(QColor(255, 0, 0, 128));
             g.drawEllipse(QRectF(15, 25, 380, 330));
         }},
    };
    return cases;
}

QImage target(double ratio) {
    QImage t(int(std::ceil(kSide * ratio)), int(std::ceil(kSide * ratio)), QImage::Format_ARGB32_Premultiplied);
    t.setDevicePixelRatio(ratio);
    t.fill(Qt::white);
    return t;
}

// How many pixels differ, and the first of them.
std::string differences(const QImage& drawn, const QImage& plain) {
    int count = 0;
    QPoint first;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixel(x, y) != plain.pixel(x, y) && count++ == 0)
                first = QPoint(x, y);
    return std::to_string(count) + " pixels differ, the first at " + std::to_string(first.x()) + "," +
           std::to_string(first.y());
}

class GraphicsRendererPixelRatio : public ::testing::TestWithParam<double> {};

TEST_P(GraphicsRendererPixelRatio, EachItemGivesThePixelsOfOnePlainDraw) {
    const double ratio = GetParam();
    for (const DrawKind& kind : kinds()) {
        QImage drawn = target(ratio);
        {
            Page page(kSide, kSide, std::make_shared<StyleSet>());
            page.Append(kind.item());
            QPainter g(&drawn);
            GraphicsRenderer renderer(&g);
            View view;
            view.Scale = 1;
            page.Render(&renderer, view);
        }
        QImage plain = target(ratio);
        {
            QPainter g(&plain);
            kind.plain(g);
        }
        EXPECT_TRUE(drawn == plain) << kind.name << " at ratio " << ratio << ": " << differences(drawn, plain);
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, GraphicsRendererPixelRatio, ::testing::Values(1.0, 1.25, 1.5, 2.0, 3.0));

} // namespace renderer_pixel_ratio
