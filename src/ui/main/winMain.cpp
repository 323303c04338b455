#include "ui/main/winMain.h"

#include "app/controls/BufferedCanvas.h"
#include "core/RuntimeException.h"
#include "core/UnhandledExceptions.h"
#include "app/shell/MenuBar1.h"
#include "monitor/cSystemSettings.h"
#include "monitor/ccMainSerial.h"
#include "platform/gui/PlatformWindow.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QWindowStateChangeEvent>

namespace {
Q_LOGGING_CATEGORY(lcMainWindow, "fulgara.ui.mainwindow", QtInfoMsg)

// The content area below the menu bar. The container sits two pixels above it and two
// pixels taller, and follows its size on every edge.
class MainContent final : public QWidget {
public:
    explicit MainContent(QWidget* parent) : QWidget(parent) {}
    void setHosted(QWidget* hosted) {
        mHosted = hosted;
        placeHosted();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        placeHosted();
    }

private:
    void placeHosted() {
        if (mHosted)
            mHosted->setGeometry(0, -2, width(), height() + 2);
    }
    QWidget* mHosted = nullptr;
};

// Keys that carry Ctrl, Alt or Meta are commands (menu shortcuts), not simulator keys;
// keys without printable text (arrows, Tab, Return, Escape) keep moving the focus and
// pressing buttons.
bool isShiftOnly(const QKeyEvent& key) {
    return key.text().isEmpty() && (key.key() == Qt::Key_Shift || key.key() == Qt::Key_CapsLock);
}

bool isSimulatorKey(const QKeyEvent& key) {
    constexpr Qt::KeyboardModifiers commandModifiers =
        Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (key.modifiers() & commandModifiers)
        return false;
    const QString text = key.text();
    return !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace();
}
} // namespace

winMain::winMain(bool bForceDemo, QWidget* parent) : WindowMenuWindow(parent) {
    BuildLayout();
    mbForceDemo = bForceDemo;
    mContainer->setBForceDemo(bForceDemo);
    mContainer->Initialize(false);
    if (const cSystemSettings* settings = mContainer->GetSysSettings(); settings && settings->iAutoSize == 0)
        setWindowState(windowState() | Qt::WindowMaximized);
    show();
}

winMain::~winMain() = default;

void winMain::BuildLayout() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Fulgara Simulator"));
    mMenuBar = MenuBar1::instance().installOn(this);
    mMenuBar->setVisible(true);

    auto* content = new MainContent(this);
    mContent = content;
    // The design size is the content's: the menu bar comes on top of it.
    mContent->setMinimumSize(kDesignWidth, kDesignHeight);
    setCentralWidget(mContent);

    mContainer = new ccMainSerial(mContent);
    mContainer->setObjectName(QStringLiteral("ccMainSerial1"));
    mContainer->setAutoFillBackground(false);
    mContainer->setFocusPolicy(Qt::NoFocus);
    content->setHosted(mContainer);

    SetBackground(kBuildBackground);
    setMaximumSize(kMaximumSize, kMaximumSize);
    if (QLayout* frame = layout())
        frame->activate();
    resize(minimumSizeHint().expandedTo(QSize(kDesignWidth, kDesignHeight)));
    PlaceOnMainScreen();

    mTimer1.setSingleShot(true);
    mTimer1.setInterval(kRedrawDelayMs);
    connect(&mTimer1, &QTimer::timeout, this, [this] {
        try {
            Timer1_Action();
        } catch (...) {
            UnhandledExceptions::handleCurrent();
        }
    });
    mTimer1.start();

    mTmrClosing.setInterval(kClosingDelayMs);
    connect(&mTmrClosing, &QTimer::timeout, this, [this] {
        try {
            tmrClosing_Action();
        } catch (...) {
            UnhandledExceptions::handleCurrent();
        }
    });

    AddMenuHandlers();

    // Every key of the application passes here first; only those meant for this window are
    // taken (see eventFilter).
    qApp->installEventFilter(this);
}

void winMain::AddMenuHandlers() {
    // Close, Minimize and Zoom are bound by the base window; the Utility commands of the
    // station belong to the container.
    MenuBar1& bar = MenuBar1::instance();
    bar.addWindowHandler(this, QStringLiteral("UtilityShowSimulatorInstructions"),
                         [this] { return mContainer->_UtilityShowSimulatorInstructions_Action(); });
    bar.addWindowHandler(this, QStringLiteral("UtilityCustomTCPIPMessagesSetup"),
                         [this] { return mContainer->_UtilityCustomTCPIPMessagesSetup_Action(); });
}

void winMain::EnableMenuItems() {
    MenuBar1& bar = MenuBar1::instance();
    for (QAction* command : {bar.UtilityShowSimulatorInstructions(), bar.UtilityCustomTCPIPMessagesSetup()}) {
        if (command)
            command->setEnabled(true);
    }
}

void winMain::PlaceOnMainScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect place(QPoint(0, 0), size());
    place.moveCenter(screen->availableGeometry().center());
    move(place.topLeft());
}

void winMain::SetBackground(const QColor& colour) {
    for (QWidget* surface : {static_cast<QWidget*>(this), mContent}) {
        QPalette palette = surface->palette();
        palette.setColor(QPalette::Window, colour);
        surface->setPalette(palette);
        surface->setAutoFillBackground(true);
    }
}

IMonitorContainer* winMain::ccMainSerial1() {
    return mContainer;
}

qint64 winMain::GetDataMode() const {
    return checked(mContainer->GetSysSettings(), "ccMainSerial1.GetSysSettings")->iDataMode;
}

QString winMain::GetSerialName() const {
    return mContainer->Name();
}

void winMain::RestoreAndBringToFront(bool maximize) {
    qCDebug(lcMainWindow) << "winMain.RestoreAndBringToFront";
    // A change of mode comes from the station's own work: while the operator works in another
    // program or in another window of the station (Preferences over this one, say), the window
    // comes forward without the keyboard, or the keys typed there would become sensor messages.
    ensurePolished();
    PlatformWindow::showInFrontByItself(this, maximize ? Qt::WindowMaximized : Qt::WindowNoState);
    Redraw(false);
}

// ---- events ----

void winMain::showEvent(QShowEvent* event) {
    WindowMenuWindow::showEvent(event);
    if (!mOpened) {
        mOpened = true;
        Event_Open();
    }
}

void winMain::Event_Open() {
    SetBackground(kOpenBackground);
}

void winMain::changeEvent(QEvent* event) {
    WindowMenuWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    try {
        const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        const Qt::WindowStates now = windowState();
        const auto minimized = [](Qt::WindowStates s) {
            return s.testFlag(Qt::WindowMinimized);
        };
        const auto maximized = [](Qt::WindowStates s) {
            return s.testFlag(Qt::WindowMaximized) && !s.testFlag(Qt::WindowMinimized);
        };
        if (minimized(now) && !minimized(before))
            Event_Minimize();
        if (maximized(now) && !maximized(before))
            Event_Maximize();
        if (!minimized(now) && (minimized(before) || maximized(before)) && !maximized(now))
            Event_Restored();
        else if (!minimized(now) && minimized(before))
            mbMinimized = false;
    } catch (...) {
        UnhandledExceptions::handleCurrent();
    }
}

void winMain::Event_Maximize() {
    qCDebug(lcMainWindow) << "winMain.Maximize";
    Preferences::setBooleanValue(PreferenceKeys::WindowMaximized, true);
}

void winMain::Event_Minimize() {
    qCDebug(lcMainWindow) << "winMain.Minimize";
    mbMinimized = true;
}

// Without this, a window once minimized or maximized would never save its place again.
void winMain::Event_Restored() {
    mbMinimized = false;
    Preferences::setBooleanValue(PreferenceKeys::WindowMaximized, false);
}

void winMain::moveEvent(QMoveEvent* event) {
    WindowMenuWindow::moveEvent(event);
    try {
        Event_Moved();
    } catch (...) {
        UnhandledExceptions::handleCurrent();
    }
}

void winMain::Event_Moved() {
    if (mbMinimized)
        return;
    if (PlatformWindow::isMinimized(this))
        return;
    if (Preferences::BooleanValue(PreferenceKeys::WindowMaximized, false))
        return;
    SaveWindowPrefs();
}

void winMain::resizeEvent(QResizeEvent* event) {
    WindowMenuWindow::resizeEvent(event);
    try {
        Event_Resized();
    } catch (...) {
        UnhandledExceptions::handleCurrent();
    }
}

int winMain::ContentHeight() const {
    return mContent ? mContent->height() : height();
}

void winMain::Event_Resized() {
    mTimer1.start();
    if (ContentHeight() < kDesignHeight)
        return;
    const PlatformWindow::WindowPlace place = PlatformWindow::placeOf(*this);
    if (place.left == kMinimizedPosition || place.top == kMinimizedPosition)
        return;
    SaveWindowPrefs();
}

void winMain::Redraw(bool eraseBackground) {
    // A canvas repaints from its picture, which may have been rendered before the window was
    // first shown (blank then): a redraw of the window renders every canvas in it again.
    const QList<BufferedCanvas*> canvases = findChildren<BufferedCanvas*>();
    for (BufferedCanvas* canvas : canvases)
        canvas->Refresh(eraseBackground);
    update();
}

void winMain::Timer1_Action() {
    Redraw(true);
    mTimer1.stop();
}

void winMain::tmrClosing_Action() {
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    close();
}

void winMain::closeEvent(QCloseEvent* event) {
    try {
        mContainer->Event_Close();
    } catch (...) {
        UnhandledExceptions::handleCurrent();
    }
    WindowMenuWindow::closeEvent(event);
}

// ---- keys ----

bool winMain::KeepsTypedText(const QWidget* focus) {
    if (!focus)
        return false;
    // A field placed outside what anyone can see (the container's own key catcher) is
    // nobody's typing.
    if (focus->visibleRegion().isEmpty())
        return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(focus))
        return !line->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(focus))
        return !rich->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(focus))
        return !plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(focus))
        return !spin->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(focus))
        return combo->isEditable();
    return false;
}

bool winMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return WindowMenuWindow::eventFilter(watched, event);
    try {
        return ForwardKey(watched, static_cast<QKeyEvent*>(event));
    } catch (...) {
        UnhandledExceptions::handleCurrent();
        return true;
    }
}

bool winMain::ForwardKey(QObject* watched, QKeyEvent* key) {
    if (!watched->isWidgetType() || !mContainer || isClosed())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this)
        return false;
    // Only what a person types into this window, while it is the one with the keyboard, is
    // a sensor message. A key can still arrive here while another window of the program is
    // open modal or active: one the window manager did not activate, so that its keys came
    // to the window behind it.
    if (!isActiveWindow() || QApplication::activeModalWidget())
        return false;
    // A key that no widget takes travels up to the window; only its first receiver (the
    // widget with the focus, or the window without one) passes it on, so it reaches the
    // container once.
    QWidget* first = QWidget::keyboardGrabber();
    if (!first)
        first = focusWidget() ? focusWidget() : this;
    if (widget != first)
        return false;
    if (KeepsTypedText(widget))
        return false;
    // Shift held for a capital letter is no key of its own: passed on, it would reach the
    // container's key handling and use up the one key a second the station takes.
    if (isShiftOnly(*key))
        return true;
    if (!isSimulatorKey(*key))
        return false;
    // Taken whatever the container answers: a letter must not also move a list's selection
    // or reach the container a second time through its own key handling.
    mContainer->HandleKeyDown(key->text());
    return true;
}
