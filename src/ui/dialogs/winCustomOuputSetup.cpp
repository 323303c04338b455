/*
 * Shows a fixed notice with OK and Cancel in a window that is found through the shared window list
 * rather than a pointer of its own. instance looks there first, builds and places a window if none
 * is open, then brings it to the front; the first show event runs Load. Both buttons close the
 * window, which deletes it, so a pointer from instance or openInstance is good only until then.
 */
#include "ui/dialogs/winCustomOuputSetup.h"

#include "app/controls/EventGuard.h"
#include "app/controls/ccOKCancel.h"
#include "app/shell/MenuBar1.h"
#include "platform/gui/PlatformWindow.h"
#include "strings/mStrings.h"
#include "ui/dialogs/MainWindowNeighbour.h"
#include "ui/main/MonitorWindows.h"

#include <QLabel>

namespace {
constexpr int kCustomOKCancelLeft = 167;
constexpr int kCustomOKCancelTop = 371;
constexpr int kNoticePointSize = 19;
const QColor kCustomNoticeColour(0, 0, 255);

} // namespace

winCustomOuputSetup::winCustomOuputSetup(QWidget* parent) : WindowMenuWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setWindowTitle(mStrings::CustomOutputSetup());
    MenuBar1::instance().installOn(this);
    CreateControls();
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    // The menu bar takes its height from the window, so it is added to leave the content its
    // design height; this needs installOn to have run.
    resize(kWidth, kHeight + (menuWidget() ? menuWidget()->sizeHint().height() : 0));
}

winCustomOuputSetup::~winCustomOuputSetup() = default;

void winCustomOuputSetup::CreateControls() {
    mContent = new QWidget(this);
    mContent->setMinimumSize(0, 0);
    setCentralWidget(mContent);

    Label1 = new QLabel(mStrings::Custom_TCP_IP_Messages_N(), mContent);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setTextInteractionFlags(Qt::NoTextInteraction);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignCenter);
    QFont font = Label1->font();
    font.setBold(true);
    font.setPointSize(kNoticePointSize);
    Label1->setFont(font);
    QPalette palette = Label1->palette();
    palette.setColor(QPalette::WindowText, kCustomNoticeColour);
    Label1->setPalette(palette);
    Label1->setGeometry(0, 76, 350, 85);

    ccTakeTimes = new ccOKCancel(mContent);
    ccTakeTimes->setGeometry(kCustomOKCancelLeft, kCustomOKCancelTop, 172, 27);
    connect(ccTakeTimes, &ccOKCancel::OKClicked, this,
            [this] { EventGuard::run([this] { ccTakeTimes_OKClicked(); }); });
    connect(ccTakeTimes, &ccOKCancel::CancelClicked, this,
            [this] { EventGuard::run([this] { ccTakeTimes_CancelClicked(); }); });
    // Installed last: the filter moves ccTakeTimes at each resize of the content, so the buttons
    // must exist by then.
    mContent->installEventFilter(this);
}

winCustomOuputSetup* winCustomOuputSetup::openInstance() {
    for (WindowMenuWindow* window : WindowMenuWindow::openWindows()) {
        if (auto* setup = qobject_cast<winCustomOuputSetup*>(window))
            return setup;
    }
    return nullptr;
}

winCustomOuputSetup* winCustomOuputSetup::instance() {
    winCustomOuputSetup* window = openInstance();
    if (!window) {
        window = new winCustomOuputSetup;
        // Placed once the constructor has set the size, which the centring reads; a window already
        // open stays where the user put it.
        window->PlaceOnMainWindowScreen();
    }
    // A minimized window comes back too.
    PlatformWindow::bringToFront(window);
    return window;
}

void winCustomOuputSetup::PlaceOnMainWindowScreen() {
    MainWindowNeighbour::centreOnMainWindowScreen(this);
}

void winCustomOuputSetup::showEvent(QShowEvent* event) {
    WindowMenuWindow::showEvent(event);
    // A window hidden and shown again gets another show event; the flag keeps Load to the first.
    if (!mOpened) {
        mOpened = true;
        Load();
    }
}

void winCustomOuputSetup::ccTakeTimes_OKClicked() {
    close();
}

void winCustomOuputSetup::ccTakeTimes_CancelClicked() {
    close();
}

// The offsets come from the design size: at a content width of 454 the buttons go to 454 - (354 -
// 167) = 267, still 187 from the right edge. The event is passed on, not consumed.
bool winCustomOuputSetup::eventFilter(QObject* watched, QEvent* event) {
    // The buttons keep their distance from the bottom right corner.
    if (watched == mContent && event->type() == QEvent::Resize)
        ccTakeTimes->move(mContent->width() - (kWidth - kCustomOKCancelLeft),
                          mContent->height() - (kHeight - kCustomOKCancelTop));
    return WindowMenuWindow::eventFilter(watched, event);
}

void installCustomOutputSetupOpener() {
    MonitorWindows::openers().customOutputSetup = [] {
        winCustomOuputSetup::instance();
    };
}
