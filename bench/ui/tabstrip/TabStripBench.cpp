// The tab strip repaints whole on every change: this measures one paint of the notification
// window's nine tabs at 950 pixels, a resize to 300 pixels and back (layout and the rebuild
// of the tabs whose length changes), and a paint of QTabBar with the same captions.
#include "strings/mStrings.h"
#include "ui/tabstrip/CustomTabPanelTabs.h"
#include "ui/tabstrip/TabStripPictures.h"

#include <QApplication>
#include <QTabBar>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {
QStringList nineCaptions() {
    return {mStrings::Alarm(),
            mStrings::AlarmExit(),
            mStrings::Warning(),
            mStrings::WarningExit(),
            mStrings::Caution(),
            mStrings::CautionExit(),
            mStrings::SystemFailureEnter(),
            mStrings::SystemFailureRecover(),
            mStrings::AlarmState()};
}

struct NineTabStrip {
    NineTabStrip() {
        strip.resize(950, 24);
        QObject::connect(&strip, &CustomTabPanelTabs::Open, [this] {
            for (const QString& caption : nineCaptions())
                strip.appendTab(caption);
        });
        strip.show();
        (void)QTest::qWaitForWindowExposed(&strip);
        strip.repaint();
    }
    CustomTabPanelTabs strip;
};

void BM_StripPaint(benchmark::State& state) {
    NineTabStrip s;
    for (auto _ : state)
        s.strip.repaint();
    benchmark::DoNotOptimize(s.strip.backBuffer().constBits());
}
BENCHMARK(BM_StripPaint)->Unit(benchmark::kMicrosecond);

void BM_StripResizeAndBack(benchmark::State& state) {
    NineTabStrip s;
    for (auto _ : state) {
        s.strip.resize(300, 24);
        s.strip.repaint();
        s.strip.resize(950, 24);
        s.strip.repaint();
    }
}
BENCHMARK(BM_StripResizeAndBack)->Unit(benchmark::kMicrosecond);

void BM_QTabBarPaint(benchmark::State& state) {
    QTabBar bar;
    for (const QString& caption : nineCaptions())
        bar.addTab(caption);
    bar.resize(950, bar.sizeHint().height());
    bar.show();
    (void)QTest::qWaitForWindowExposed(&bar);
    bar.repaint();
    for (auto _ : state)
        bar.repaint();
}
BENCHMARK(BM_QTabBarPaint)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TabStripPictures::setFolder(QStringLiteral(FULGARA_RESOURCES_DIR));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
