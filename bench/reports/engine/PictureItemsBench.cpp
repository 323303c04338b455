// A report page of a large photograph stretched into its box, a picture with transparency
// and a half-transparent rectangle over them, drawn by the screen and printer renderer at
// the preview's 50 %, at scale 1 and at 300 dpi: the time per page. Each of them blends more
// rows than Qt blends on the calling thread in one go.

#include "reports/engine/model/ImageItem.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/render/GraphicsRenderer.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using namespace PXR_Pagrin;

std::shared_ptr<QImage> photograph() {
    auto picture = std::make_shared<QImage>(2400, 1800, QImage::Format_RGB32);
    for (int y = 0; y < picture->height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture->scanLine(y));
        for (int x = 0; x < picture->width(); ++x)
            row[x] = qRgb(x % 256, y % 256, (x * y) % 256);
    }
    return picture;
}

std::shared_ptr<QImage> seeThroughPicture() {
    auto picture = std::make_shared<QImage>(600, 600, QImage::Format_ARGB32);
    for (int y = 0; y < picture->height(); ++y)
        for (int x = 0; x < picture->width(); ++x)
            picture->setPixel(x, y, qRgba(200, x % 256, y % 256, (x + y) % 256));
    return picture;
}

std::shared_ptr<Page> picturePage() {
    auto page = std::make_shared<Page>(612, 792);
    page->Append(std::make_shared<ImageItem>(photograph(), 36, 36, 540, 405));
    page->Append(std::make_shared<ImageItem>(seeThroughPicture(), 36, 460, 300, 300));
    auto veil = std::make_shared<RectItem>(36, 36, 540, 720);
    // The alpha byte counts transparency: 0x7F of 255 lets half of what lies below through.
    veil->Style()->FillColor(Colour{0x7F3060C0});
    page->Append(veil);
    return page;
}

void drawPicturePage(benchmark::State& state, double scale) {
    const auto page = picturePage();
    QImage picture(int(612 * scale), int(792 * scale), QImage::Format_ARGB32_Premultiplied);
    View view;
    view.Scale = scale;
    for (auto _ : state) {
        QPainter g(&picture);
        GraphicsRenderer renderer(&g);
        page->Render(&renderer, view);
    }
}

void BM_PictureItemsInPreviewAtHalf(benchmark::State& state) {
    drawPicturePage(state, 0.5);
}
void BM_PictureItemsOnScreen(benchmark::State& state) {
    drawPicturePage(state, 1.0);
}
void BM_PictureItemsPrinted300dpi(benchmark::State& state) {
    drawPicturePage(state, 300.0 / 72.0);
}

} // namespace

BENCHMARK(BM_PictureItemsInPreviewAtHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureItemsOnScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureItemsPrinted300dpi)->Unit(benchmark::kMillisecond);
