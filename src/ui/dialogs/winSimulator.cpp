/*
 * Builds the key legend and relays keyboard input. The opener installed at the end of the code
 * gets the window from instance(), then picks the Demo or Simulation text by data mode. A key
 * press that carries text goes from keyPressEvent through Event_KeyDown to the container of each
 * open main window, and the legend itself never interprets it. The window keeps no record of
 * instances: it finds itself, the main windows and the windows to close in the shared list of open
 * windows.
 */
#include "ui/dialogs/winSimulator.h"

#include "app/controls/BufferedCanvas.h"
#include "app/controls/EventGuard.h"
#include "app/shell/AppServices.h"
#include "strings/Localized.h"
#include "strings/mStrings.h"
#include "ui/main/MonitorWindows.h"
#include "ui/main/ccLogo.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace {
constexpr qint64 kDemoDataMode = 1;
constexpr qint64 kSimulationDataMode = 2;
constexpr int kLabelPixelSize = 15;

// Display only: typed keys are never compared with these letters. The order must match kKeyRows,
// since both are read with one index: entry 2, 'C', stands beside the Caution row at top 279.
constexpr std::array<char, winSimulator::kKeyCount> kKeyLetters = {'B', 'P', 'C', 'W', 'A', 'F', 'E', 'X'};

// Texts are held as functions, so they are fetched when the window is built and not during static
// initialization.
struct KeyRow {
    QString (*message)(const QString&);
    QString (*description)(const QString&);
    int top;
    int messageWidth;
    int descriptionWidth;
    bool multiLine;
};
// The two wide descriptions end at 221 + 398 = 619, just left of the key letters at 623.
const std::array<KeyRow, winSimulator::kKeyCount> kKeyRows = {{
    {mStrings::BatteryLow, mStrings::SensorBatteryLow, 235, 147, 305, false},
    {mStrings::PassSelfTest, mStrings::SensorTestPass, 257, 166, 305, false},
    {mStrings::Caution, mStrings::Lightning20Miles, 279, 147, 305, false},
    {mStrings::Warning, mStrings::Lightning10Miles, 300, 147, 305, false},
    {mStrings::Alarm, mStrings::Lightning5Miles, 321, 147, 305, false},
    {mStrings::FailSelfTest, mStrings::SensorTestFail, 342, 147, 305, false},
    {mStrings::Alarm_Mode_Exit, mStrings::Sends_Alarm_Mode_Reset_t, 363, 198, 398, true},
    {mStrings::Caution_Exit, mStrings::Sends_Caution_Exit_To_Receiver, 384, 198, 398, true},
}};

// Plain text keeps markup characters in a translation literal, and a pixel size keeps the text in
// proportion to the fixed pixel geometry. The parent owns the label.
QLabel* label(const QString& text, QWidget* parent, int left, int top, int width, int height) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    QFont font = l->font();
    font.setPixelSize(kLabelPixelSize);
    l->setFont(font);
    l->setGeometry(left, top, width, height);
    return l;
}

// Starts from the font that label() set, so the 15 pixel size survives and only bold and underline
// are added. The headings sit at 213, 22 pixels above the first row.
QLabel* heading(const QString& text, QWidget* parent, int left, int width) {
    QLabel* l = label(text, parent, left, 213, width, 20);
    QFont font = l->font();
    font.setBold(true);
    font.setUnderline(true);
    l->setFont(font);
    return l;
}
} // namespace

winSimulator::winSimulator(QWidget* parent) : WindowMenuWindow(parent) {
    // Needs an instance made with new, and a pointer kept from instance() is dead once the window
    // has closed; ask openInstance() again instead.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(SimulatorWindowTitle());
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    // The window itself takes the keys; its labels take no focus.
    setFocusPolicy(Qt::StrongFocus);
    CreateControls();
    resize(kWidth, kHeight);
}

winSimulator::~winSimulator() = default;

void winSimulator::CreateControls() {
    auto* content = new QWidget(this);
    content->setFocusPolicy(Qt::NoFocus);
    setCentralWidget(content);

    Canvas1 = new BufferedCanvas(content);
    Canvas1->setAttribute(Qt::WA_TranslucentBackground);
    Canvas1->setFocusPolicy(Qt::NoFocus);
    Canvas1->setGeometry(257, 14, 159, 68);
    // The logo is asked for at each paint and drawn unscaled from the top left corner; a null
    // image leaves the canvas empty.
    connect(Canvas1, &BufferedCanvas::Paint, this, [](QPainter& g) {
        const QImage& picture = ccLogo::logo();
        if (!picture.isNull())
            g.drawImage(0, 0, picture);
    });

    stMessage = new QLabel(kMessage(), content);
    stMessage->setTextFormat(Qt::PlainText);
    stMessage->setWordWrap(true);
    stMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    stMessage->setGeometry(20, 85, 666, 127);

    StaticText8 = heading(SensorMessage(), content, 20, 189);
    StaticText9 = heading(mStrings::Description(), content, 222, 190);
    StaticText10 = heading(Key(), content, 617, 69);

    for (int i = 0; i < kKeyCount; ++i) {
        const KeyRow& row = kKeyRows[static_cast<size_t>(i)];
        rowMessages[static_cast<size_t>(i)] =
            label(row.message({}), content, 20, row.top, row.messageWidth, 20);
        QLabel* description = label(row.description({}), content, 221, row.top, row.descriptionWidth, 20);
        description->setWordWrap(row.multiLine);
        rowDescriptions[static_cast<size_t>(i)] = description;
        // The "X" is a placeholder that stKey_Open replaces. The label must be in stKey before
        // that call, which looks it up there.
        QLabel* key = label(QStringLiteral("X"), content, 623, row.top, 23, 20);
        key->setAlignment(Qt::AlignCenter);
        stKey[static_cast<size_t>(i)] = key;
        stKey_Open(i);
    }
}

// An index outside 0 to 7 is ignored; index 0 gives "B". Valid only once CreateControls has stored
// the label.
void winSimulator::stKey_Open(int index) {
    if (index < 0 || index >= kKeyCount)
        return;
    stKey[static_cast<size_t>(index)]->setText(QString(QLatin1Char(kKeyLetters[static_cast<size_t>(index)])));
}

winSimulator* winSimulator::openInstance() {
    for (WindowMenuWindow* window : WindowMenuWindow::openWindows()) {
        if (auto* simulator = qobject_cast<winSimulator*>(window))
            return simulator;
    }
    return nullptr;
}

winSimulator* winSimulator::instance() {
    // An open window is reused with its text and position untouched; the caller changes the text
    // if the mode differs.
    if (winSimulator* open = openInstance()) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    auto* window = new winSimulator;
    // Placed before it is shown, so that it does not appear elsewhere first and then jump.
    window->PlaceOverMainWindow();
    window->show();
    window->raise();
    window->activateWindow();
    window->setFocus();
    return window;
}

// Centres on the first main window in the list; with none open, the position is left alone. It
// relies on the size set in the constructor: over a main window centred at (800, 500), 706 by 449
// gives (800 - 353, 500 - 224) = (447, 276).
void winSimulator::PlaceOverMainWindow() {
    for (WindowMenuWindow* window : WindowMenuWindow::openWindows()) {
        if (auto* main = dynamic_cast<IMainWindow*>(window)) {
            const QRect over = main->window()->frameGeometry();
            move(over.center() - QPoint(width() / 2, height() / 2));
            return;
        }
    }
}

void winSimulator::SetDemo() {
    stMessage->setText(DemoModeMessage());
    setWindowTitle(DemoWindowTitle());
    update();
}

void winSimulator::SetSimulator() {
    stMessage->setText(kMessage());
    setWindowTitle(SimulatorWindowTitle());
    update();
}

bool winSimulator::Event_KeyDown(const QString& key) {
    // The list is taken again at each step: a container's key handling may open or close
    // windows.
    for (int i = 0; i < WindowMenuWindow::openWindows().size(); ++i) {
        // Other windows in the list, this one included, fail the cast and are skipped, as is a
        // main window without a container.
        auto* main = dynamic_cast<IMainWindow*>(WindowMenuWindow::openWindows().at(i));
        if (!main)
            continue;
        if (IMonitorContainer* container = main->ccMainSerial1())
            container->HandleKeyDown(key);
    }
    return false;
}

void winSimulator::keyPressEvent(QKeyEvent* event) {
    // A modifier pressed alone carries no character: passed on, it would use up the station's
    // one key a second and swallow the letter typed with it.
    if (!event->text().isEmpty())
        EventGuard::run([this, event] { Event_KeyDown(event->text()); });
    // The base class receives the event in either case, since forwarding a key does not consume it
    // here.
    WindowMenuWindow::keyPressEvent(event);
}

QString winSimulator::DemoModeMessage() {
    return Localized(
        QStringLiteral("winSimulator.DemoModeMessage"),
        QStringLiteral("The Demo Mode setting is intended to help the user evaluate and learn the "
                       "operation of Fulgara.  The Demo Mode uses the same keys for corresponding "
                       "Sensor messages as are used in Simulation Mode."));
}
QString winSimulator::DemoWindowTitle() {
    return Localized(QStringLiteral("winSimulator.DemoWindowTitle"), QStringLiteral("Demo Mode"));
}
QString winSimulator::Key() {
    return Localized(QStringLiteral("winSimulator.Key"), QStringLiteral("Key"));
}
QString winSimulator::kMessage() {
    return Localized(
        QStringLiteral("winSimulator.kMessage"),
        QStringLiteral(
            "Simulation Mode is designed to test the Lightning Data Receiver and Fulgara Software by "
            "simulating Kestrow Sensor messages using the 9-pin serial communications port on a Mac or "
            "PC.\n\nThe Kestrow RS-232 to Fiber-optic Converter connects to the serial port on a Mac or "
            "PC to allow for a fiber-optic connection to either the Lightning Data Receiver or to "
            "another computer equipped with a Fiber-optic Converter running Fulgara Server. "));
}
QString winSimulator::SensorMessage() {
    return Localized(QStringLiteral("winSimulator.SensorMessage"), QStringLiteral("Sensor Message"));
}
QString winSimulator::SimulatorWindowTitle() {
    return Localized(QStringLiteral("winSimulator.SimulatorWindowTitle"), QStringLiteral("Simulation Mode"));
}

void installKeyInstructionsOpener() {
    // Must stay a reference: assigning to a copy would leave the shared openers unchanged.
    MonitorWindows::Openers& openers = MonitorWindows::openers();
    // A mode other than 1 or 2 still opens the window but sets no text: a new one keeps the
    // Simulation text from its constructor, an open one whatever it showed last.
    openers.keyInstructions = [](qint64 dataMode) {
        winSimulator* window = winSimulator::instance();
        if (dataMode == kDemoDataMode)
            window->SetDemo();
        else if (dataMode == kSimulationDataMode)
            window->SetSimulator();
    };
    openers.closeAtShutdown = [] {
        // Works on its own copy of the list, so windows leaving the shared list as they close
        // cannot shift the indexes. Delete-on-close is deferred by Qt, so the pointer is still
        // valid during close().
        const QList<WindowMenuWindow*> windows = WindowMenuWindow::openWindows();
        for (qsizetype i = windows.size() - 1; i >= 0; --i) {
            if (qobject_cast<winSimulator*>(windows.at(i)))
                windows.at(i)->close();
        }
    };
}
