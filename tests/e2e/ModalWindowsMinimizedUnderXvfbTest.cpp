// A minimize is no close. A window the program shows modally, or one of its boxes, minimized by
// the window manager's iconify button, by the request a task bar sends it, or by the program's
// own Window > Minimize, keeps what was typed into it, and its caller still waits for its
// answer. It never leaves the screen alone while it holds the windows behind it: they go with
// it, and whichever of them a person brings back, it comes back in front with the keyboard.
// Nothing typed meanwhile becomes a sensor message, and the station takes its keys again once
// the window is answered. Closed while minimized (a task bar's Close), it gives back the windows
// it took, and the one in front takes the keyboard.

#include "WindowManagerRequests.h"
#include "WindowsOnDisplayTest.h"

#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"

#include <QHash>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {
using e2e::kNotificationsButton;
using e2e::kPortChooserTitle;
using e2e::kPreferencesTitle;
using e2e::kTunnelTitle;
using e2e::kWaitMs;
using e2e::Place;
using e2e::waitUntil;

const QString kNotificationsTitle = QStringLiteral("^Email Notifications$");
const QString kAddressEditorTitle = QStringLiteral("^EMail Address Edit$");
// The notification window's content, its add button (20,398, 22 x 22), its OK button (the pair
// at 764,516, OK at 0,4, 80 x 20) and its Export menu button (20,521, 120 x 22).
constexpr int kNotificationsHeight = 553;
const QPoint kAddButton(20 + 11, 398 + 11);
const QPoint kOKButton(764 + 40, 516 + 4 + 10);
const QPoint kExportButton(20 + 60, 521 + 11);

// The boxes the program asks its questions in.
enum class Box { ClearLogFile, PageSetup, SerialPortRequired, NotificationsQuestion, NotificationsSaveFile };

// How a person minimizes a window.
enum class Minimize { IconifyButton, TaskBarRequest, WindowMenu };

const char* wayOf(Minimize how) {
    switch (how) {
    case Minimize::IconifyButton:
        return "the iconify button";
    case Minimize::TaskBarRequest:
        return "a task bar's request";
    case Minimize::WindowMenu:
        return "Window > Minimize";
    }
    return "";
}

// What the window manager does when asked to minimize a window of the program, by its iconify
// button or, where it draws none, by a task bar's request.
enum class Taken {
    // It minimizes the window and the windows the window holds go with it (the window manager
    // takes them, or the program does for a modal window).
    WithWhatItHolds,
    // It minimizes the window alone: the windows below it stay on the screen.
    Alone,
    // It refuses: nothing leaves the screen.
    Refused
};

class ModalWindowsMinimizedTest : public e2e::WindowsOnDisplayTest {
protected:
    // `window` has the keyboard. The iconify button where the frame has one, else the request
    // the window manager would get from it. The places of `window` and of the windows it holds
    // are kept for their coming back.
    void minimize(const QString& window, Minimize how, const QStringList& held) {
        placesBefore.clear();
        for (const QString& id : held + QStringList{window})
            placesBefore.insert(id, screenPlaceOf(id));
        switch (how) {
        case Minimize::IconifyButton:
            if (offersMinimize(window))
                ASSERT_NO_FATAL_FAILURE(clickIconifyButton(window));
            else
                xdo({QStringLiteral("windowminimize"), window});
            break;
        case Minimize::TaskBarRequest:
            xdo({QStringLiteral("windowminimize"), window});
            break;
        case Minimize::WindowMenu:
            keys({QStringLiteral("ctrl+m")});
            break;
        }
    }
    // The minimized window and the windows it holds leave the screen together: none of them is
    // left to look ready for input.
    void expectAwayTogether(const QString& window, const QStringList& held) {
        ASSERT_TRUE(waitUntil([&] { return !shownWindows().contains(window); }))
            << "the window did not leave the screen: " << programOutput().toStdString();
        EXPECT_TRUE(waitUntil([&] {
            const QStringList shown = shownWindows();
            for (const QString& id : held)
                if (shown.contains(id))
                    return false;
            return true;
        })) << "a window it holds stayed on the screen without it";
    }
    // After the request to minimize `window`, the window manager did what `taken` says. Where it
    // minimized the window alone or refused, every window it holds is still on the screen: the
    // program takes nothing away by itself that the window manager left.
    void expectMinimized(const QString& window, Taken taken, const QStringList& held) {
        switch (taken) {
        case Taken::WithWhatItHolds:
            ASSERT_NO_FATAL_FAILURE(expectAwayTogether(window, held));
            return;
        case Taken::Alone:
            ASSERT_NO_FATAL_FAILURE(expectAwayTogether(window, {}));
            break;
        case Taken::Refused:
            // A refusal comes with no report to wait for: the program's own steps after a
            // request come within the second the station takes for a key.
            pause(e2e::kBetweenKeysMs);
            ASSERT_TRUE(shownWindows().contains(window)) << "the window manager minimized the window";
            break;
        }
        const QStringList shown = shownWindows();
        for (const QString& id : held)
            EXPECT_TRUE(shown.contains(id))
                << id.toStdString() << " left the screen without the window in front";
    }
    // A person brings `window` back, as a task bar does: the window manager is asked to activate
    // it. The windows `front` holds come back where they were, and `front`, the window to
    // answer, stands in front of them with the keyboard. The window manager may first activate
    // another of them as it maps it, and draws each growing back into its place: all of it is
    // waited for together.
    void bringBack(const QString& window, const QString& front, const QStringList& held) {
        xdo({QStringLiteral("windowactivate"), window});
        QStringList missing;
        EXPECT_TRUE(waitUntil([&] {
            const QStringList shown = shownWindows();
            missing.clear();
            for (const QString& id : held + QStringList{front}) {
                const Place before = placesBefore.value(id);
                const Place now = shown.contains(id) ? screenPlaceOf(id) : Place{};
                if (!shown.contains(id) || now.x != before.x || now.y != before.y)
                    missing << id;
            }
            return missing.isEmpty() && activeWindow() == front;
        })) << "not back in place: "
            << missing.join(QLatin1Char(',')).toStdString() << "; " << activeWindow().toStdString()
            << " has the keyboard rather than the window to answer: " << programOutput().toStdString();
    }

    // A click at a point of a window's content, below its menu bar.
    void clickIn(const QString& window, int contentHeight, QPoint point) {
        const int menuBar = placeOf(window).height - contentHeight;
        xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(point.x()),
             QString::number(menuBar + point.y()), QStringLiteral("click"), QStringLiteral("1")});
    }
    // The operator's own click on the main window, in its lower left corner.
    void clickMainWindow(const QString& main) {
        const Place place = screenPlaceOf(main);
        xdo({QStringLiteral("mousemove"), QString::number(place.x + 20),
             QString::number(place.y + place.height - 20), QStringLiteral("click"), QStringLiteral("1")});
    }
    // `window`, minimized, is closed as a task bar's Close does it, through the window manager;
    // it and the windows its close ends leave, and the windows it held come back in place.
    void closeWhileMinimized(const QString& window, const QStringList& closing, const QStringList& held) {
        ASSERT_TRUE(e2e::askWindowManagerToClose(display.name(), window.toULong()));
        ASSERT_TRUE(waitUntil([&] {
            const QStringList shown = shownWindows();
            for (const QString& id : closing + QStringList{window})
                if (shown.contains(id))
                    return false;
            // Minimized, it is off the screen closed or not.
            return !iconic(window);
        })) << "the window did not close: "
            << programOutput().toStdString();
        QStringList missing;
        EXPECT_TRUE(waitUntil([&] {
            const QStringList shown = shownWindows();
            missing.clear();
            for (const QString& id : held) {
                const Place before = placesBefore.value(id);
                const Place now = shown.contains(id) ? screenPlaceOf(id) : Place{};
                if (!shown.contains(id) || now.x != before.x || now.y != before.y)
                    missing << id;
            }
            return missing.isEmpty();
        })) << "not back in place: "
            << missing.join(QLatin1Char(',')).toStdString() << "; " << activeWindow().toStdString()
            << " has the keyboard: " << programOutput().toStdString();
    }
    // The windows left open have the keyboard in turn, the front one first, and each closes by
    // Escape; then the main window has it without a click, and "c" typed to it is heard once.
    void expectKeyboardDownTo(const QString& main, const QStringList& staying) {
        const QStringList before = sensorMessages();
        for (const QString& window : staying) {
            ASSERT_TRUE(becomesActive(window)) << "a window left open did not get the keyboard; "
                                               << activeWindow().toStdString() << " has it";
            EXPECT_EQ(sensorMessages(), before);
            keys({QStringLiteral("Escape")});
            ASSERT_TRUE(waitUntil([&] { return !shownWindows().contains(window); }));
        }
        ASSERT_TRUE(becomesActive(main))
            << "the main window did not get the keyboard back; " << activeWindow().toStdString() << " has it";
        EXPECT_EQ(sensorMessages(), before);
        keys({QStringLiteral("c")});
        EXPECT_TRUE(waitUntil([&] { return sensorMessages().size() > before.size(); }));
        EXPECT_EQ(sensorMessagesAfterAWhile(), before + QStringList{QStringLiteral("UC")});
    }

    // The station takes the operator's keys again: a click on the main window, and "c" is heard.
    void expectSensorKeysHeard(const QString& main) {
        clickMainWindow(main);
        ASSERT_TRUE(becomesActive(main)) << "a click on the main window did not give it the keyboard";
        keys({QStringLiteral("c")});
        EXPECT_TRUE(waitUntil([&] { return sensorMessages() == QStringList{QStringLiteral("UC")}; }))
            << sensorMessages().join(QLatin1Char(',')).toStdString();
    }

    // Email Notifications from the main window's panel button, with the keyboard; empty when it
    // did not come so.
    QString openNotifications(const QString& main) {
        clickInMain(main, kNotificationsButton);
        const QString window = findWindow(kNotificationsTitle);
        return becomesActive(window) ? window : QString();
    }
    QString openAddressEditor(const QString& notifications) {
        clickIn(notifications, kNotificationsHeight, kAddButton);
        const QString editor = findWindow(kAddressEditorTitle);
        return becomesActive(editor) ? editor : QString();
    }

    // The windows a box holds besides the main window.
    struct Held {
        // Those that its answer closes.
        QStringList closing;
        // Those that stay, each closed by Escape in turn, the front one first.
        QStringList staying;
        QStringList all() const { return closing + staying; }
    };

    QString openBox(Box box, const QString& main, Held& held) {
        switch (box) {
        case Box::ClearLogFile:
            // Utility, its last row.
            keysTo(main, {QStringLiteral("alt+f"), QStringLiteral("Right"), QStringLiteral("Right"),
                          QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Down"),
                          QStringLiteral("Down"), QStringLiteral("Return")});
            return activeNewWindow({main});
        case Box::PageSetup:
            keysTo(main, {QStringLiteral("ctrl+shift+p")});
            return activeNewWindow({main});
        case Box::SerialPortRequired: {
            keysTo(main, {QStringLiteral("ctrl+h")});
            const QString prefs = activeNewWindow({main});
            if (prefs.isEmpty())
                return {};
            // Simulation asks for the port; the chooser cancelled says that one is required, and
            // closes once that is answered.
            keys({QStringLiteral("Down")});
            const QString chooser = activeNewWindow({main, prefs});
            if (chooser.isEmpty())
                return {};
            keys({QStringLiteral("Escape")});
            held = {{chooser}, {prefs}};
            return activeNewWindow({main, prefs, chooser});
        }
        case Box::NotificationsQuestion:
        case Box::NotificationsSaveFile: {
            const QString window = openNotifications(main);
            if (window.isEmpty())
                return {};
            held = {{}, {window}};
            if (box == Box::NotificationsQuestion) {
                // E-mail is not set up: OK asks whether to save all the same.
                clickIn(window, kNotificationsHeight, kOKButton);
            } else {
                // Export, its first row: the e-mail settings.
                clickIn(window, kNotificationsHeight, kExportButton);
                keys({QStringLiteral("Down"), QStringLiteral("Return")});
            }
            return activeNewWindow({main, window});
        }
        }
        return {};
    }

    QHash<QString, Place> placesBefore;

    QStringList recipients() const {
        return column(QStringLiteral("t_userprofiles"), QStringLiteral("EMail"));
    }
};

// Minimized in each way in turn, brought back by itself or by the main window, Email
// Notifications still holds the recipient added before, and OK stores it.
TEST_F(ModalWindowsMinimizedTest, EmailNotificationsKeepsTheRecipientAddedAndOKStoresIt) {
    // E-mail is not set up: OK asks, and "Save && Close" is the question's first button.
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("FULGARA_DIALOG_ANSWERS"), QStringLiteral("1"));
    startProgram(env);
    const QString main = findWindow(e2e::kMainTitle);
    ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();
    const QString window = openNotifications(main);
    ASSERT_FALSE(window.isEmpty()) << "Email Notifications did not open with the keyboard: "
                                   << programOutput().toStdString();
    const QString editor = openAddressEditor(window);
    ASSERT_FALSE(editor.isEmpty()) << programOutput().toStdString();
    type(QStringLiteral("ann@example.org"));
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(windowGone(kAddressEditorTitle)) << programOutput().toStdString();
    ASSERT_TRUE(becomesActive(window));

    for (const Minimize how : {Minimize::IconifyButton, Minimize::TaskBarRequest, Minimize::WindowMenu}) {
        SCOPED_TRACE(wayOf(how));
        ASSERT_NO_FATAL_FAILURE(minimize(window, how, {main}));
        ASSERT_NO_FATAL_FAILURE(expectAwayTogether(window, {main}));
        ASSERT_NO_FATAL_FAILURE(bringBack(how == Minimize::TaskBarRequest ? main : window, window, {main}));
    }
    EXPECT_EQ(sensorMessages(), QStringList());
    EXPECT_EQ(recipients(), QStringList()) << "stored before OK";

    clickIn(window, kNotificationsHeight, kOKButton);
    EXPECT_TRUE(waitUntil([&] { return recipients() == QStringList{QStringLiteral("ann@example.org")}; }))
        << recipients().join(QLatin1Char(',')).toStdString() << programOutput().toStdString();
    EXPECT_TRUE(windowGone(kNotificationsTitle)) << "OK did not close the window";
    ASSERT_NO_FATAL_FAILURE(expectSensorKeysHeard(main));
    ASSERT_NO_FATAL_FAILURE(quitProgram());
}

// The address editor minimized (the window manager takes Email Notifications with it) keeps
// the address typed into it; Return adds it, and OK stores it.
TEST_F(ModalWindowsMinimizedTest, TheAddressEditorKeepsTheAddressTypedIntoIt) {
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("FULGARA_DIALOG_ANSWERS"), QStringLiteral("1"));
    startProgram(env);
    const QString main = findWindow(e2e::kMainTitle);
    ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();
    const QString window = openNotifications(main);
    ASSERT_FALSE(window.isEmpty()) << programOutput().toStdString();
    const QString editor = openAddressEditor(window);
    ASSERT_FALSE(editor.isEmpty()) << programOutput().toStdString();
    type(QStringLiteral("ann@example.org"));

    for (const Minimize how : {Minimize::IconifyButton, Minimize::TaskBarRequest}) {
        SCOPED_TRACE(wayOf(how));
        ASSERT_NO_FATAL_FAILURE(minimize(editor, how, {window, main}));
        ASSERT_NO_FATAL_FAILURE(expectAwayTogether(editor, {window, main}));
        ASSERT_NO_FATAL_FAILURE(
            bringBack(how == Minimize::IconifyButton ? window : main, editor, {window, main}));
    }
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(windowGone(kAddressEditorTitle)) << programOutput().toStdString();
    ASSERT_TRUE(becomesActive(window));
    clickIn(window, kNotificationsHeight, kOKButton);
    EXPECT_TRUE(waitUntil([&] { return recipients() == QStringList{QStringLiteral("ann@example.org")}; }))
        << recipients().join(QLatin1Char(',')).toStdString() << programOutput().toStdString();
    EXPECT_TRUE(windowGone(kNotificationsTitle)) << "OK did not close the window";
    ASSERT_NO_FATAL_FAILURE(quitProgram());
    EXPECT_EQ(sensorMessages(), QStringList());
}

// The tunnel and port choosers over Preferences, each minimized in every way and brought back,
// are still waiting for their answer: no word of a port being required, and what they are
// given is stored.
TEST_F(ModalWindowsMinimizedTest, TheConnectionChoosersComeBackAndStoreTheirChoice) {
    const quint16 port = e2e::freePort();
    ASSERT_NE(port, 0);
    const QString main = startAndFindMain();
    ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();
    keysTo(main, {QStringLiteral("ctrl+h")});
    const QString prefs = findWindow(kPreferencesTitle);
    ASSERT_FALSE(prefs.isEmpty()) << programOutput().toStdString();
    ASSERT_TRUE(becomesActive(prefs));
    const Minimize ways[] = {Minimize::IconifyButton, Minimize::TaskBarRequest, Minimize::WindowMenu};

    // The data-mode popup has the keyboard: its last row asks for the tunnel.
    keys({QStringLiteral("End")});
    const QString tunnel = findWindow(kTunnelTitle);
    ASSERT_FALSE(tunnel.isEmpty()) << programOutput().toStdString();
    ASSERT_TRUE(becomesActive(tunnel));
    for (const Minimize how : ways) {
        SCOPED_TRACE(std::string("tunnel, ") + wayOf(how));
        ASSERT_NO_FATAL_FAILURE(minimize(tunnel, how, {prefs, main}));
        ASSERT_NO_FATAL_FAILURE(expectAwayTogether(tunnel, {prefs, main}));
        ASSERT_NO_FATAL_FAILURE(
            bringBack(how == Minimize::IconifyButton ? prefs : tunnel, tunnel, {prefs, main}));
    }
    // Its port field has the keyboard; the address follows it.
    keys({QStringLiteral("ctrl+a")});
    type(QStringLiteral("7001"));
    keys({QStringLiteral("Tab")});
    type(QStringLiteral("127.0.0.1"));
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(windowGone(kTunnelTitle)) << programOutput().toStdString();
    ASSERT_TRUE(becomesActive(prefs));

    // Its middle row asks for the port.
    keys({QStringLiteral("Up")});
    const QString chooser = findWindow(kPortChooserTitle);
    ASSERT_FALSE(chooser.isEmpty()) << programOutput().toStdString();
    ASSERT_TRUE(becomesActive(chooser));
    for (const Minimize how : ways) {
        SCOPED_TRACE(std::string("port, ") + wayOf(how));
        ASSERT_NO_FATAL_FAILURE(minimize(chooser, how, {prefs, main}));
        ASSERT_NO_FATAL_FAILURE(expectAwayTogether(chooser, {prefs, main}));
        ASSERT_NO_FATAL_FAILURE(
            bringBack(how == Minimize::IconifyButton ? main : chooser, chooser, {prefs, main}));
    }
    // Its last row is the TCP connection, whose port field follows it.
    keys({QStringLiteral("End"), QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    type(QString::number(port));
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(windowGone(kPortChooserTitle)) << programOutput().toStdString();
    ASSERT_TRUE(becomesActive(prefs));
    keys({QStringLiteral("Escape")});
    EXPECT_TRUE(windowGone(kPreferencesTitle));
    ASSERT_NO_FATAL_FAILURE(quitProgram());

    EXPECT_FALSE(programOutput().contains(QStringLiteral("Serial Port Required")))
        << programOutput().toStdString();
    Preferences::Reset();
    Preferences::Load();
    EXPECT_EQ(Preferences::StringValue(PreferenceKeys::TunnelAddress, QString()),
              QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Preferences::IntegerValue(PreferenceKeys::TunnelPort, 0), 7001);
    EXPECT_EQ(Preferences::IntegerValue(PreferenceKeys::SIMPORT, 0), port);
    EXPECT_EQ(sensorMessages(), QStringList());
}

// ---- closed while minimized ----

// A modal window the program shows, minimized and then closed by a close request while it is
// minimized, gives back the windows it took: the one in front (the window it stood over, when
// that is still open) has the keyboard, and the main window, once that is closed, takes the
// station's keys.
enum class ModalWindow { EmailNotifications, AddressEditor, PortChooser };

struct ModalWindowCase {
    const char* name;
    ModalWindow window;
};
void PrintTo(const ModalWindowCase& c, std::ostream* out) {
    *out << c.name;
}

class ModalWindowsClosedWhileMinimized : public ModalWindowsMinimizedTest,
                                         public ::testing::WithParamInterface<ModalWindowCase> {
protected:
    // The window, with the keyboard, and in `staying` the windows besides the main window that
    // it holds, the front one first; empty when it did not come so.
    QString openWindow(ModalWindow which, const QString& main, QStringList& staying) {
        switch (which) {
        case ModalWindow::EmailNotifications:
            return openNotifications(main);
        case ModalWindow::AddressEditor: {
            const QString notifications = openNotifications(main);
            if (notifications.isEmpty())
                return {};
            staying = {notifications};
            return openAddressEditor(notifications);
        }
        case ModalWindow::PortChooser: {
            keysTo(main, {QStringLiteral("ctrl+h")});
            const QString prefs = findWindow(kPreferencesTitle);
            if (prefs.isEmpty() || !becomesActive(prefs))
                return {};
            staying = {prefs};
            // The data-mode popup has the keyboard: Simulation asks for the port.
            keys({QStringLiteral("Down")});
            const QString chooser = findWindow(kPortChooserTitle);
            return becomesActive(chooser) ? chooser : QString();
        }
        }
        return {};
    }
};

TEST_P(ModalWindowsClosedWhileMinimized, GiveBackTheWindowsTheyTook) {
    const QString main = startAndFindMain();
    ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();
    QStringList staying;
    const QString window = openWindow(GetParam().window, main, staying);
    ASSERT_FALSE(window.isEmpty()) << "the window did not open with the keyboard: "
                                   << programOutput().toStdString();

    ASSERT_NO_FATAL_FAILURE(minimize(window, Minimize::IconifyButton, staying + QStringList{main}));
    ASSERT_NO_FATAL_FAILURE(expectAwayTogether(window, staying + QStringList{main}));
    ASSERT_NO_FATAL_FAILURE(closeWhileMinimized(window, {}, staying + QStringList{main}));
    ASSERT_NO_FATAL_FAILURE(expectKeyboardDownTo(main, staying));
    ASSERT_NO_FATAL_FAILURE(quitProgram());
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ModalWindowsClosedWhileMinimized,
    ::testing::Values(ModalWindowCase{"EmailNotifications", ModalWindow::EmailNotifications},
                      ModalWindowCase{"AddressEditorOverEmailNotifications", ModalWindow::AddressEditor},
                      ModalWindowCase{"PortChooserOverPreferences", ModalWindow::PortChooser}),
    [](const ::testing::TestParamInfo<ModalWindowCase>& param) { return std::string(param.param.name); });

// ---- the boxes ----

struct BoxCase {
    std::string name;
    e2e::WindowManager manager;
    Taken taken;
    Box box;
    // The key that answers the box, safely.
    QString answer;
};
void PrintTo(const BoxCase& c, std::ostream* out) {
    *out << c.name;
}

class BoxesMinimized : public ModalWindowsMinimizedTest, public ::testing::WithParamInterface<BoxCase> {
protected:
    e2e::WindowManager windowManager() const override { return GetParam().manager; }

    // The program started with its boxes shown, the box opened with the keyboard and minimized
    // by its iconify button (a task bar's request where the window manager draws none): it and
    // the windows it holds go away together, unless the window manager refuses.
    void openAndMinimize(Box which, QString& main, QString& box, Held& held) {
        main = startWithShownBoxesAndFindMain();
        ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();
        box = openBox(which, main, held);
        ASSERT_FALSE(box.isEmpty()) << "the box did not open with the keyboard: "
                                    << programOutput().toStdString();
        ASSERT_NO_FATAL_FAILURE(minimize(box, Minimize::IconifyButton, held.all() + QStringList{main}));
        ASSERT_NO_FATAL_FAILURE(expectMinimized(box, GetParam().taken, held.all() + QStringList{main}));
    }
};

// The box minimized by the window manager takes the windows it holds with it; brought back by
// the main window, as a person does from a task bar, it is in front with the keyboard and
// answers its key. Then the windows it held close by theirs, and the station hears its keys.
TEST_P(BoxesMinimized, GoWithTheWindowsTheyHoldAndComeBackWithThem) {
    const BoxCase& c = GetParam();
    QString main;
    QString box;
    Held held;
    ASSERT_NO_FATAL_FAILURE(openAndMinimize(c.box, main, box, held));
    if (c.taken == Taken::Refused)
        ASSERT_TRUE(becomesActive(box))
            << "the box lost the keyboard; " << activeWindow().toStdString() << " has it";
    else
        ASSERT_NO_FATAL_FAILURE(bringBack(main, box, held.all() + QStringList{main}));
    EXPECT_EQ(sensorMessages(), QStringList());

    keys({c.answer});
    ASSERT_TRUE(waitUntil([&] {
        const QStringList shown = shownWindows();
        for (const QString& id : held.closing + QStringList{box})
            if (shown.contains(id))
                return false;
        return true;
    })) << "the box did not take its answer";
    for (const QString& window : std::as_const(held.staying)) {
        ASSERT_TRUE(becomesActive(window)) << "a window the box held did not get the keyboard back; "
                                           << activeWindow().toStdString() << " has it";
        keys({QStringLiteral("Escape")});
        ASSERT_TRUE(waitUntil([&] { return !shownWindows().contains(window); }));
    }
    ASSERT_NO_FATAL_FAILURE(expectSensorKeysHeard(main));
    ASSERT_NO_FATAL_FAILURE(quitProgram());
}

// The box minimized, then closed by a close request while minimized, takes the safe answer and
// gives back the windows it took: those left open have the keyboard in turn, and then the main
// window, whose "c" is a sensor message.
TEST_P(BoxesMinimized, ClosedWhileMinimizedGiveBackTheWindowsTheyHold) {
    const BoxCase& c = GetParam();
    QString main;
    QString box;
    Held held;
    ASSERT_NO_FATAL_FAILURE(openAndMinimize(c.box, main, box, held));
    ASSERT_NO_FATAL_FAILURE(closeWhileMinimized(box, held.closing, held.staying + QStringList{main}));
    ASSERT_NO_FATAL_FAILURE(expectKeyboardDownTo(main, held.staying));
    ASSERT_NO_FATAL_FAILURE(quitProgram());
}

// Each box under openbox. Under KWin, which minimizes a box with the windows it holds and
// reports the box and the main window in one batch: a box over the main window alone, and one
// over a chooser over Preferences (a window KWin hides while the program has no window with the
// keyboard). Under xfwm4, which refuses to minimize a modal window, the last. Under metacity,
// which announces no minimize for a box but carries out the request, the first three.
std::vector<BoxCase> boxCases() {
    struct Kind {
        const char* name;
        Box box;
        QString answer;
    };
    const Kind kinds[] = {
        {"ClearLogFileQuestion", Box::ClearLogFile, QStringLiteral("Escape")},
        {"PageSetup", Box::PageSetup, QStringLiteral("Escape")},
        // Its one button, OK: the chooser then closes by itself.
        {"SerialPortRequired", Box::SerialPortRequired, QStringLiteral("Return")},
        {"EmailNotificationsQuestion", Box::NotificationsQuestion, QStringLiteral("Escape")},
        {"EmailNotificationsSaveFile", Box::NotificationsSaveFile, QStringLiteral("Escape")}};
    std::vector<BoxCase> cases;
    for (const Kind& kind : kinds)
        cases.push_back({std::string("openbox_") + kind.name, e2e::WindowManager::Openbox,
                         Taken::WithWhatItHolds, kind.box, kind.answer});
    for (const Kind& kind : {kinds[0], kinds[2]})
        cases.push_back({std::string("KWin_") + kind.name, e2e::WindowManager::KWin, Taken::WithWhatItHolds,
                         kind.box, kind.answer});
    cases.push_back({std::string("xfwm4_") + kinds[2].name, e2e::WindowManager::Xfwm4, Taken::Refused,
                     kinds[2].box, kinds[2].answer});
    // metacity offers no minimize of a box, yet carries out a task bar's request, and minimizes
    // the box alone: the program takes what it holds.
    for (const Kind& kind : {kinds[0], kinds[1], kinds[2]})
        cases.push_back({std::string("metacity_") + kind.name, e2e::WindowManager::Metacity,
                         Taken::WithWhatItHolds, kind.box, kind.answer});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Boxes, BoxesMinimized, ::testing::ValuesIn(boxCases()),
                         [](const ::testing::TestParamInfo<BoxCase>& param) { return param.param.name; });

// ---- the main window comes back ----

// A window of the program minimized takes the main window with it where the window manager
// minimizes a window's owner along with it (openbox), or where the window is modal. However that
// window then ends (answered once brought back, closed by a request while minimized, or by its
// own timer), the main window comes back as it was, maximized or not, in its place, and takes
// the station's keys once nothing else is open. The same holds where the window manager
// minimizes the window alone or refuses to minimize it: the main window is never left away.
enum class MainState { Normal, Maximized };
enum class Away {
    ClearLogFile,
    PageSetup,
    EmailNotifications,
    AddressEditor,
    Preferences,
    SystemSettings,
    Notice
};
enum class Ending { Answered, CloseRequest, OwnTimer };

struct Round {
    Minimize how;
    Ending end;
};

struct AwayCase {
    std::string name;
    e2e::WindowManager manager;
    Taken taken;
    MainState main;
    Away window;
    // One run of the program takes the rounds in turn, each opening the window anew.
    std::vector<Round> rounds;
};
void PrintTo(const AwayCase& c, std::ostream* out) {
    *out << c.name;
}

const char* nameOf(Ending end) {
    switch (end) {
    case Ending::Answered:
        return "answered";
    case Ending::CloseRequest:
        return "a close request";
    case Ending::OwnTimer:
        return "its own timer";
    }
    return "";
}

class MainWindowComesBack : public ModalWindowsMinimizedTest, public ::testing::WithParamInterface<AwayCase> {
protected:
    e2e::WindowManager windowManager() const override { return GetParam().manager; }

    void SetUp() override {
        ModalWindowsMinimizedTest::SetUp();
        if (IsSkipped() || HasFatalFailure() || GetParam().window != Away::Notice)
            return;
        // Live data from a serial port that is not there: the station says so in its notice.
        ASSERT_NO_FATAL_FAILURE(presetStationInDataMode(0));
        ASSERT_NO_FATAL_FAILURE(e2e::presetPreferences([] {
            Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kSerialPort);
            Preferences::setStringValue(PreferenceKeys::SerialPortName, QStringLiteral("/dev/ttyNOPE0"));
        }));
    }

    // The program with its boxes shown, the main window in the state the case asks for; for the
    // notice, `notice` is the notice. Empty when the main window did not come so.
    QString startMain(QString& notice) {
        QProcessEnvironment env = environment();
        env.remove(QStringLiteral("FULGARA_DIALOGS"));
        for (const Round& round : GetParam().rounds) {
            // Long enough for the notice to be minimized first.
            if (round.end == Ending::OwnTimer)
                env.insert(QStringLiteral("FULGARA_NOTICE_SECONDS"), QStringLiteral("8"));
        }
        startProgram(env);
        QString main;
        if (GetParam().window == Away::Notice) {
            // The notice bears the program's name too: the main window is the tall one.
            waitUntil([&] {
                const QStringList named = xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                               QStringLiteral("--name"), e2e::kMainTitle})
                                              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                for (const QString& id : named)
                    (placeOf(id).height >= e2e::kDesignHeight ? main : notice) = id;
                return (!main.isEmpty() && !notice.isEmpty()) || program.state() == QProcess::NotRunning;
            });
            if (notice.isEmpty())
                return {};
        } else {
            main = findWindow(e2e::kMainTitle);
        }
        if (main.isEmpty() || !becomesActive(main))
            return {};
        ownSize = placeOf(main);
        if (GetParam().main == MainState::Maximized && !opensByAClickInMain()) {
            // metacity's buttons are not where the stock layouts put them: maximized as a pager
            // asks.
            if (GetParam().manager == e2e::WindowManager::Metacity)
                return maximize(main, true) ? main : QString();
            clickMaximizeButton(main);
            if (!waitUntil([&] { return isMaximized(main); }))
                return {};
        }
        return main;
    }

    // Its panel buttons are where a click finds them only in the main window's own size: the
    // main window is maximized once the window is open.
    bool opensByAClickInMain() const {
        switch (GetParam().window) {
        case Away::EmailNotifications:
        case Away::AddressEditor:
        case Away::SystemSettings:
            return true;
        default:
            return false;
        }
    }
    // Back in its own size, the main window is laid out as designed once it has that size again.
    bool maximize(const QString& main, bool maximized) {
        return e2e::askWindowManagerToMaximize(display.name(), main.toULong(), maximized) && waitUntil([&] {
                   if (isMaximized(main) != maximized)
                       return false;
                   const Place now = placeOf(main);
                   return maximized || (now.width == ownSize.width && now.height == ownSize.height);
               });
    }
    Place ownSize;
    // `window`, opened from the main window in its own size, is open over it maximized and has
    // the keyboard again.
    QString overMaximized(const QString& main, const QString& window) {
        if (window.isEmpty() || GetParam().main != MainState::Maximized)
            return window;
        if (!maximize(main, true))
            return {};
        xdo({QStringLiteral("windowactivate"), window});
        return becomesActive(window) ? window : QString();
    }

    // The window the round minimizes, with the keyboard (the notice leaves it with the main
    // window), and the windows it holds; empty when it did not come so.
    QString open(const QString& main, const QString& notice, Held& held) {
        held = {};
        switch (GetParam().window) {
        case Away::ClearLogFile:
            return openBox(Box::ClearLogFile, main, held);
        case Away::PageSetup:
            return openBox(Box::PageSetup, main, held);
        case Away::EmailNotifications:
            return overMaximized(main, openNotifications(main));
        case Away::AddressEditor: {
            const QString notifications = overMaximized(main, openNotifications(main));
            if (notifications.isEmpty())
                return {};
            held.staying = {notifications};
            return openAddressEditor(notifications);
        }
        case Away::Preferences:
            keysTo(main, {QStringLiteral("ctrl+h")});
            return activeNewWindow({main});
        case Away::SystemSettings:
            clickInMain(main, e2e::kSystemSettingsButton);
            return overMaximized(main, activeNewWindow({main}));
        case Away::Notice:
            return notice;
        }
        return {};
    }

    // The window, brought back as a person does from a task bar (or still on the screen, where
    // the window manager refused), comes back in front of the windows it went with, and its
    // answer (Escape, or the notice's OK) ends it.
    void answer(const QString& window, const QStringList& with) {
        ASSERT_NO_FATAL_FAILURE(bringBack(window, window, with));
        if (GetParam().window == Away::Notice)
            xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(203 + 40),
                 QString::number(185 + 10), QStringLiteral("click"), QStringLiteral("1")});
        else
            keys({QStringLiteral("Escape")});
    }

    // The main window is on the screen in its place and state; once the windows left open are
    // closed in turn, it has the keyboard without a click, and its keys reach the station.
    void expectMainBack(const QString& main, const QStringList& staying) {
        const Place before = placesBefore.value(main);
        EXPECT_TRUE(waitUntil([&] {
            if (!shownWindows().contains(main))
                return false;
            const Place now = screenPlaceOf(main);
            return now.x == before.x && now.y == before.y;
        })) << "the main window is not back in its place: "
            << programOutput().toStdString();
        EXPECT_EQ(isMaximized(main), GetParam().main == MainState::Maximized) << "not back as it was";
        if (GetParam().window != Away::Notice) {
            ASSERT_NO_FATAL_FAILURE(expectKeyboardDownTo(main, staying));
            return;
        }
        // Live data takes no sensor keys from the keyboard: the main window's own shortcut
        // shows that it has it.
        ASSERT_TRUE(becomesActive(main))
            << "the main window did not get the keyboard back; " << activeWindow().toStdString() << " has it";
        keys({QStringLiteral("ctrl+h")});
        EXPECT_FALSE(findWindow(kPreferencesTitle).isEmpty()) << "the main window did not take its key";
    }
};

TEST_P(MainWindowComesBack, AsItWasWhenTheWindowThatTookItEnds) {
    QString notice;
    const QString main = startMain(notice);
    ASSERT_FALSE(main.isEmpty()) << "the main window did not come as asked: "
                                 << programOutput().toStdString();
    for (const Round& round : GetParam().rounds) {
        SCOPED_TRACE(std::string(wayOf(round.how)) + ", " + nameOf(round.end));
        Held held;
        const QString window = open(main, notice, held);
        ASSERT_FALSE(window.isEmpty()) << "the window did not open: " << programOutput().toStdString();
        const QStringList under = held.all() + QStringList{main};
        ASSERT_NO_FATAL_FAILURE(minimize(window, round.how, under));
        ASSERT_NO_FATAL_FAILURE(expectMinimized(window, GetParam().taken, under));
        const QStringList with = GetParam().taken == Taken::WithWhatItHolds ? under : QStringList{};
        switch (round.end) {
        case Ending::Answered:
            ASSERT_NO_FATAL_FAILURE(answer(window, with));
            break;
        case Ending::CloseRequest:
            if (!offersClose(window)) {
                // A window with no close box, which the window manager will not close (KWin, the
                // address editor): the request changes nothing, and the window comes back from
                // the task bar with the windows it took, to be answered.
                ASSERT_TRUE(e2e::askWindowManagerToClose(display.name(), window.toULong()));
                ASSERT_NO_FATAL_FAILURE(answer(window, with));
                break;
            }
            ASSERT_NO_FATAL_FAILURE(
                closeWhileMinimized(window, held.closing, held.staying + QStringList{main}));
            break;
        case Ending::OwnTimer:
            EXPECT_TRUE(waitUntil([&] { return !shownWindows().contains(window); }));
            break;
        }
        ASSERT_TRUE(waitUntil([&] { return !shownWindows().contains(window); })) << "the window did not end";
        ASSERT_NO_FATAL_FAILURE(expectMainBack(main, held.staying));
        if (opensByAClickInMain() && GetParam().main == MainState::Maximized) {
            ASSERT_TRUE(maximize(main, false));
        }
    }
    ASSERT_NO_FATAL_FAILURE(quitProgram());
}

// The main window minimized by the operator, with nothing else open, stays so: nothing of the
// program brings it back.
TEST_F(ModalWindowsMinimizedTest, TheMainWindowMinimizedAloneStaysMinimized) {
    const QString main = startAndFindMain();
    ASSERT_FALSE(main.isEmpty()) << programOutput().toStdString();
    ASSERT_TRUE(becomesActive(main));
    ASSERT_NO_FATAL_FAILURE(minimize(main, Minimize::IconifyButton, {}));
    ASSERT_TRUE(waitUntil([&] { return !shownWindows().contains(main); })) << programOutput().toStdString();
    EXPECT_EQ(shownWindows(), QStringList());
    pause(e2e::kBetweenKeysMs);
    EXPECT_EQ(shownWindows(), QStringList()) << "the main window came back by itself";
    ASSERT_NO_FATAL_FAILURE(quitProgram());
}

// Under openbox every window, in each way and with each ending. Under the others the windows
// whose fate differs. KWin minimizes a box together with the main window and reports both in
// one batch, Email Notifications (modal, owned by no window) alone, the program then taking the
// main window after it, and the address editor with Email Notifications; Preferences, System
// Settings and the notice it does not minimize at all. xfwm4 refuses to minimize a modal window
// and minimizes Preferences and the notice alone: a box, Email Notifications (by the program's
// own Window > Minimize too), Preferences and the notice. metacity carries out a task bar's
// request to minimize a box or Email Notifications, though it announces no minimize for them, and
// minimizes them alone: a box, Page Setup and Email Notifications. IceWM keeps a modal window
// that floats over another on the screen at a task bar's request: a box and Email Notifications.
std::vector<AwayCase> awayCases() {
    using e2e::WindowManager;
    const std::pair<const char*, Away> windows[] = {{"ClearLogFile", Away::ClearLogFile},
                                                    {"PageSetup", Away::PageSetup},
                                                    {"EmailNotifications", Away::EmailNotifications},
                                                    {"AddressEditor", Away::AddressEditor},
                                                    {"Preferences", Away::Preferences},
                                                    {"SystemSettings", Away::SystemSettings}};
    const std::pair<const char*, Minimize> ways[] = {{"IconifyButton", Minimize::IconifyButton},
                                                     {"TaskBarRequest", Minimize::TaskBarRequest}};
    const auto bothEndings = [](std::initializer_list<Minimize> hows) {
        std::vector<Round> rounds;
        for (const Minimize how : hows) {
            for (const Ending end : {Ending::CloseRequest, Ending::Answered})
                rounds.push_back({how, end});
        }
        return rounds;
    };
    std::vector<AwayCase> cases;
    for (const auto& [stateName, state] :
         {std::pair{"Normal", MainState::Normal}, std::pair{"Maximized", MainState::Maximized}}) {
        const std::string prefix = std::string("openbox_") + stateName;
        // Each window in one run: every way to minimize it, each ending.
        for (const auto& [windowName, window] : windows) {
            cases.push_back({prefix + "_" + windowName, WindowManager::Openbox, Taken::WithWhatItHolds, state,
                             window, bothEndings({Minimize::IconifyButton, Minimize::TaskBarRequest})});
        }
        // The notice shows once, at start: a run for each.
        for (const auto& [wayName, way] : ways) {
            for (const auto& [endName, end] :
                 {std::pair{"CloseRequest", Ending::CloseRequest}, std::pair{"Answered", Ending::Answered},
                  std::pair{"OwnTimer", Ending::OwnTimer}})
                cases.push_back({prefix + "_Notice_" + wayName + "_" + endName,
                                 WindowManager::Openbox,
                                 Taken::WithWhatItHolds,
                                 state,
                                 Away::Notice,
                                 {{way, end}}});
        }
    }
    const auto both = bothEndings({Minimize::IconifyButton, Minimize::TaskBarRequest});
    const auto byButton = bothEndings({Minimize::IconifyButton});
    // Where the window manager draws no iconify button, a task bar's request is the one way.
    const auto byRequest = bothEndings({Minimize::TaskBarRequest});
    const AwayCase others[] = {
        {"KWin_Normal_ClearLogFile", WindowManager::KWin, Taken::WithWhatItHolds, MainState::Normal,
         Away::ClearLogFile, both},
        {"KWin_Maximized_ClearLogFile", WindowManager::KWin, Taken::WithWhatItHolds, MainState::Maximized,
         Away::ClearLogFile, byButton},
        {"KWin_Normal_PageSetup", WindowManager::KWin, Taken::WithWhatItHolds, MainState::Normal,
         Away::PageSetup, byButton},
        {"KWin_Maximized_EmailNotifications", WindowManager::KWin, Taken::WithWhatItHolds,
         MainState::Maximized, Away::EmailNotifications, byButton},
        {"KWin_Normal_AddressEditor", WindowManager::KWin, Taken::WithWhatItHolds, MainState::Normal,
         Away::AddressEditor, byButton},
        {"xfwm4_Normal_ClearLogFile", WindowManager::Xfwm4, Taken::Refused, MainState::Normal,
         Away::ClearLogFile, byRequest},
        // The program's own Window > Minimize asks the window manager too.
        {"xfwm4_Normal_EmailNotifications",
         WindowManager::Xfwm4,
         Taken::Refused,
         MainState::Normal,
         Away::EmailNotifications,
         {{Minimize::TaskBarRequest, Ending::CloseRequest}, {Minimize::WindowMenu, Ending::Answered}}},
        {"xfwm4_Maximized_EmailNotifications",
         WindowManager::Xfwm4,
         Taken::Refused,
         MainState::Maximized,
         Away::EmailNotifications,
         {{Minimize::WindowMenu, Ending::CloseRequest}}},
        {"xfwm4_Maximized_Preferences", WindowManager::Xfwm4, Taken::Alone, MainState::Maximized,
         Away::Preferences, byRequest},
        {"xfwm4_Normal_Notice_TaskBarRequest_OwnTimer",
         WindowManager::Xfwm4,
         Taken::Alone,
         MainState::Normal,
         Away::Notice,
         {{Minimize::TaskBarRequest, Ending::OwnTimer}}},
        {"metacity_Normal_ClearLogFile", WindowManager::Metacity, Taken::WithWhatItHolds, MainState::Normal,
         Away::ClearLogFile, byRequest},
        {"metacity_Maximized_ClearLogFile", WindowManager::Metacity, Taken::WithWhatItHolds,
         MainState::Maximized, Away::ClearLogFile, byRequest},
        {"metacity_Normal_PageSetup", WindowManager::Metacity, Taken::WithWhatItHolds, MainState::Normal,
         Away::PageSetup, byRequest},
        {"metacity_Normal_EmailNotifications", WindowManager::Metacity, Taken::WithWhatItHolds,
         MainState::Normal, Away::EmailNotifications, byRequest},
        {"IceWM_Normal_ClearLogFile", WindowManager::Icewm, Taken::Refused, MainState::Normal,
         Away::ClearLogFile, byRequest},
        {"IceWM_Normal_EmailNotifications", WindowManager::Icewm, Taken::Refused, MainState::Normal,
         Away::EmailNotifications, byRequest},
    };
    cases.insert(cases.end(), std::begin(others), std::end(others));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Windows, MainWindowComesBack, ::testing::ValuesIn(awayCases()),
                         [](const ::testing::TestParamInfo<AwayCase>& param) { return param.param.name; });
} // namespace
