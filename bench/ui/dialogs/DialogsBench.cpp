// What opening each of the small connection and output windows costs the main thread, offscreen:
// built, filled from the preferences (or the data file), shown and closed again, its deletion
// included. The goal is 50 ms a window; the figures go into the benchmark's output.
//   The key-instruction window in demo mode.
//   The output connection chooser over four listed ports whose availability test answers at
//     once, through its real modal path (closed as soon as its loop runs).
//   The tunnel address dialog, through its real modal path.
//   The serial custom-output editor and the custom TCP output window, through their shared
//     accessors.
//   The system settings dialog on a fresh data file.

#include "app/controls/ccOKCancel.h"
#include "datafile/gDataFile.h"
#include "monitor/cSystemSettings.h"
#include "monitor/itrMain.h"
#include "platform/ProcessEnvironment.h"
#include "prefs/Preferences.h"
#include "ui/dialogs/SerialPortList.h"
#include "ui/dialogs/winCustomOuputSetup.h"
#include "ui/dialogs/winPrefs.h"
#include "ui/dialogs/winSelectCOMPort.h"
#include "ui/dialogs/winSelectTCPIPAddress.h"
#include "ui/dialogs/winSerialTransitionSetup.h"
#include "ui/dialogs/winSimulator.h"
#include "ui/dialogs/winSystemSettings.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

QString ShmRoot() {
    const QDir shm(QStringLiteral("/dev/shm"));
    return shm.exists() ? shm.path() : QDir::tempPath();
}

// Four ports that are always there: the cost measured is the window's, not the hardware's.
class FourPorts final : public SerialPortList {
public:
    QStringList ports() const override {
        return {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1"), QStringLiteral("/dev/ttyUSB0"),
                QStringLiteral("/dev/ttyUSB1")};
    }
    bool isAvailable(const QString&) const override { return true; }
};

// The settings dialog's view of the monitor container.
class Host final : public itrMain {
public:
    Host() {
        settings = std::make_unique<cSystemSettings>(*this, [] { return QStringLiteral("10.0.0.57"); });
        settings->LoadPrefs();
    }
    QString Location() const override { return {}; }
    cSystemSettings* GetSysSettings() const override { return settings.get(); }

    std::unique_ptr<cSystemSettings> settings;
};

// A closed window deletes itself later; the deletion belongs to the cost of closing it.
void finishClosing() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A window left behind by each round would make the later rounds slower and the figure wrong.
void checkNothingLeft(benchmark::State& state, qsizetype before) {
    if (QApplication::topLevelWidgets().size() > before)
        state.SkipWithError("windows were left behind");
}

// Closes the modal window as soon as its loop runs, as a user's close box would.
void closeModalWhenShown() {
    QTimer::singleShot(0, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
}

void BM_OpenKeyInstructions(benchmark::State& state) {
    const qsizetype before = QApplication::topLevelWidgets().size();
    for (auto _ : state) {
        winSimulator* window = winSimulator::instance();
        window->SetDemo();
        window->close();
        finishClosing();
    }
    checkNothingLeft(state, before);
}
BENCHMARK(BM_OpenKeyInstructions)->Unit(benchmark::kMillisecond);

void BM_OpenConnectionChooser(benchmark::State& state) {
    FourPorts ports;
    SerialPortList::install(&ports);
    const qsizetype before = QApplication::topLevelWidgets().size();
    for (auto _ : state) {
        auto window = std::make_unique<winSelectCOMPort>();
        closeModalWhenShown();
        benchmark::DoNotOptimize(window->AskForCOMPort());
        window.reset();
        finishClosing();
    }
    checkNothingLeft(state, before);
    SerialPortList::install(nullptr);
}
BENCHMARK(BM_OpenConnectionChooser)->Unit(benchmark::kMillisecond);

void BM_OpenTunnelAddress(benchmark::State& state) {
    const qsizetype before = QApplication::topLevelWidgets().size();
    for (auto _ : state) {
        auto window = std::make_unique<winSelectTCPIPAddress>();
        closeModalWhenShown();
        benchmark::DoNotOptimize(window->AskForTunnelAddress());
        window.reset();
        finishClosing();
    }
    checkNothingLeft(state, before);
}
BENCHMARK(BM_OpenTunnelAddress)->Unit(benchmark::kMillisecond);

void BM_OpenSerialTransitionSetup(benchmark::State& state) {
    const qsizetype before = QApplication::topLevelWidgets().size();
    for (auto _ : state) {
        winSerialTransitionSetup* window = winSerialTransitionSetup::instance();
        window->ccTakeTimes_CancelClicked();
        finishClosing();
    }
    checkNothingLeft(state, before);
}
BENCHMARK(BM_OpenSerialTransitionSetup)->Unit(benchmark::kMillisecond);

void BM_OpenCustomOutputSetup(benchmark::State& state) {
    const qsizetype before = QApplication::topLevelWidgets().size();
    for (auto _ : state) {
        winCustomOuputSetup* window = winCustomOuputSetup::instance();
        window->ccTakeTimes_CancelClicked();
        finishClosing();
    }
    checkNothingLeft(state, before);
}
BENCHMARK(BM_OpenCustomOutputSetup)->Unit(benchmark::kMillisecond);

void BM_OpenSystemSettings(benchmark::State& state) {
    Host host;
    const qsizetype before = QApplication::topLevelWidgets().size();
    for (auto _ : state) {
        QPointer<winSystemSettings> window = new winSystemSettings(host);
        window->ccOKCancel1->pbRight()->click();
        finishClosing();
        if (!window.isNull())
            throw std::runtime_error("the settings dialog did not close");
    }
    checkNothingLeft(state, before);
}
BENCHMARK(BM_OpenSystemSettings)->Unit(benchmark::kMillisecond);

void BM_OpenPreferences(benchmark::State& state) {
    Host host;
    const qsizetype before = QApplication::topLevelWidgets().size();
    for (auto _ : state) {
        QPointer<winPrefs> window = new winPrefs(&host);
        window->ccOKCancel1_CancelClicked();
        finishClosing();
        if (!window.isNull())
            throw std::runtime_error("the preferences window did not close");
    }
    checkNothingLeft(state, before);
}
BENCHMARK(BM_OpenPreferences)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    ProcessEnvironment::init();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The offscreen platform warns at every raise(); writing that out is no cost of a window.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir home(ShmRoot() + QStringLiteral("/fulgara-dialogs-bench-XXXXXX"));
    qputenv("FULGARA_DATA_HOME", home.path().toUtf8());
    Preferences::Reset();
    gDataFile::ResetForTesting();
    if (!gDataFile::dbOpen())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gDataFile::ResetForTesting();
    return 0;
}
