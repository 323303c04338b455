// Large blends drawn the way the program draws them now, in one draw that Qt shares out among
// the global pool's threads kept since start-up, beside the way it drew them before: in bands
// of 32 rows on the calling thread, each small enough for Qt to blend itself. The time per
// drawing: a report page's photograph shrunk to the preview's 50 %, the same stretched to a
// page at 300 dpi, a half-transparent fill, and a chart's gradient.

#include "platform/paint/PaintThreads.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTransform>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace {

constexpr int kBandRows = 32;

// The earlier way, kept here only to be measured against: `draw` once per band of device
// rows that `area` covers, the painter clipped to the band.
void inBands(QPainter& g, const QRectF& area, const std::function<void()>& draw) {
    const QTransform toDevice = g.combinedTransform();
    const QRect rows =
        toDevice.mapRect(area).toAlignedRect().adjusted(0, -1, 0, 1) & QRect(0, 0, g.device()->width(), g.device()->height());
    for (int top = rows.top(); top <= rows.bottom(); top += kBandRows) {
        g.save();
        g.resetTransform();
        g.setClipRect(QRect(rows.left(), top, rows.width(), std::min(kBandRows, rows.bottom() - top + 1)),
                      Qt::IntersectClip);
        g.setTransform(toDevice);
        draw();
        g.restore();
    }
}

const QImage& photograph() {
    static const QImage picture = [] {
        QImage p(2400, 1800, QImage::Format_RGB32);
        for (int y = 0; y < p.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(p.scanLine(y));
            for (int x = 0; x < p.width(); ++x)
                row[x] = qRgb(x % 256, y % 256, (x * y) % 256);
        }
        return p;
    }();
    return picture;
}

struct Drawing {
    QSize target;
    QRectF area;
    std::function<void(QPainter&)> draw;
};

Drawing photographAtHalf() {
    return {QSize(1240, 1754), QRectF(0, 0, 1200, 900), [](QPainter& g) {
                g.setRenderHint(QPainter::SmoothPixmapTransform);
                g.drawImage(QRectF(0, 0, 1200, 900), photograph());
            }};
}

Drawing photographAt300Dpi() {
    return {QSize(2480, 3508), QRectF(0, 0, 2400, 3000), [](QPainter& g) {
                g.setRenderHint(QPainter::SmoothPixmapTransform);
                g.drawImage(QRectF(0, 0, 2400, 3000), photograph());
            }};
}

Drawing seeThroughFill() {
    return {QSize(1240, 1754), QRectF(0, 0, 1240, 1754),
            [](QPainter& g) { g.fillRect(QRectF(0, 0, 1240, 1754), QColor(255, 0, 0, 127)); }};
}

Drawing gradientBar() {
    return {QSize(1600, 1200), QRectF(0, 0, 1600, 1200), [](QPainter& g) {
                QLinearGradient ramp(0, 0, 0, 1200);
                ramp.setColorAt(0, Qt::white);
                ramp.setColorAt(1, QColor(0xE8, 0xE4, 0xD4));
                g.fillRect(QRect(0, 0, 1600, 1200), QBrush(ramp));
            }};
}

void runDrawing(benchmark::State& state, const Drawing& d, bool banded) {
    QImage target(d.target, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    for (auto _ : state) {
        QPainter g(&target);
        if (banded)
            inBands(g, d.area, [&] { d.draw(g); });
        else
            d.draw(g);
        g.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_PhotographAtHalfOnKeptThreads(benchmark::State& s) { runDrawing(s, photographAtHalf(), false); }
void BM_PhotographAtHalfInBandsBefore(benchmark::State& s) { runDrawing(s, photographAtHalf(), true); }
void BM_PhotographAt300DpiOnKeptThreads(benchmark::State& s) { runDrawing(s, photographAt300Dpi(), false); }
void BM_PhotographAt300DpiInBandsBefore(benchmark::State& s) { runDrawing(s, photographAt300Dpi(), true); }
void BM_SeeThroughFillOnKeptThreads(benchmark::State& s) { runDrawing(s, seeThroughFill(), false); }
void BM_SeeThroughFillInBandsBefore(benchmark::State& s) { runDrawing(s, seeThroughFill(), true); }
void BM_GradientBarOnKeptThreads(benchmark::State& s) { runDrawing(s, gradientBar(), false); }
void BM_GradientBarInBandsBefore(benchmark::State& s) { runDrawing(s, gradientBar(), true); }

// The price at start-up: the pool's threads started and kept (here they are already kept, so
// this is what a second call costs; the first is one thread start per core).
void BM_KeepStarted(benchmark::State& s) {
    for (auto _ : s)
        benchmark::DoNotOptimize(PaintThreads::keepStarted());
}

} // namespace

BENCHMARK(BM_PhotographAtHalfOnKeptThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PhotographAtHalfInBandsBefore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PhotographAt300DpiOnKeptThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PhotographAt300DpiInBandsBefore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SeeThroughFillOnKeptThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SeeThroughFillInBandsBefore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GradientBarOnKeptThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GradientBarInBandsBefore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeepStarted)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
    // As the program's start-up does, before anything is drawn.
    PaintThreads::keepStarted();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
