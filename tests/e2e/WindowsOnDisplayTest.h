#pragma once

// The base of the tests of the program's windows as a person meets them: the built program on
// a display of its own under a real window manager, found, clicked and typed into with the
// display's tools, and the station's history read back to see which keys reached it.

#include "ProgramOnDisplayTest.h"

#include "datafile/clsT_Setup.h"
#include "datafile/clsT_UserProfile.h"
#include "prefs/Preferences.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"

#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace e2e {

// Panel buttons of the main window's content, each at its centre: the settings panel lies at
// 500,278 in the container, its system settings button at 156,8 and its notifications button
// at 156,198 (49 x 19).
inline const QPoint kSystemSettingsButton(500 + 156 + 49 / 2, 278 + 8 + 19 / 2 - kContainerAboveContent);
inline const QPoint kNotificationsButton(500 + 156 + 49 / 2, 278 + 198 + 19 / 2 - kContainerAboveContent);

inline const QString kPreferencesTitle = QStringLiteral("^Preferences\\.\\.\\.$");
inline const QString kPortChooserTitle = QStringLiteral("^Select Communications Protocol$");
inline const QString kTunnelTitle = QStringLiteral("^Select TCP/IP Tunnel$");

// A window's place on the display (its content, without the frame).
struct Place {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    QPoint centre() const { return {x + width / 2, y + height / 2}; }
};

class WindowsOnDisplayTest : public ProgramOnDisplayTest {
protected:
    void SetUp() override {
        xvfb = tool("Xvfb");
        xdotool = tool("xdotool");
        xprop = tool("xprop");
        xwininfo = tool("xwininfo");
        if (xvfb.isEmpty() || xdotool.isEmpty() || xprop.isEmpty() || xwininfo.isEmpty())
            GTEST_SKIP()
                << "Xvfb, xdotool, xprop and xwininfo are needed (scripts/install-deps.sh installs them)";
        ASSERT_NO_FATAL_FAILURE(startDisplay());
        ASSERT_NO_FATAL_FAILURE(presetStationInDataMode(1));
    }

    // A window other than the `known` ones that the program opened and the window manager
    // made active, with the keys; empty when none became active.
    QString activeNewWindow(const QStringList& known) {
        QString id;
        const bool found = waitUntil([&] {
            id = activeWindow();
            if (id.isEmpty() || known.contains(id))
                return false;
            return shownWindows().contains(id) && focusedWindow() == id;
        });
        return found ? id : QString();
    }

    Place placeOf(const QString& window) {
        const QString shell = xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        const auto field = [&shell](const char* name) {
            return QRegularExpression(QStringLiteral("^%1=(-?\\d+)$").arg(QLatin1String(name)),
                                      QRegularExpression::MultilineOption)
                .match(shell)
                .captured(1)
                .toInt();
        };
        return {field("X"), field("Y"), field("WIDTH"), field("HEIGHT")};
    }

    // Keys for the main window: it gets the keyboard first, as a person works in it.
    void clickInMain(const QString& main, QPoint point) {
        const int menuBar = placeOf(main).height - kDesignHeight;
        giveKeyboardTo(main);
        xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), main, QString::number(point.x()),
             QString::number(menuBar + point.y()), QStringLiteral("click"), QStringLiteral("1")});
    }
    // Keys and text as the keyboard sends them, to whichever window has it.
    void keys(const QStringList& names) {
        for (const QString& name : names) {
            xdo({QStringLiteral("key"), name});
            pause(150);
        }
    }
    void type(const QString& text) {
        xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text});
        pause(150);
    }

    QStringList column(const QString& table, const QString& column) const {
        auto reader = SQLiteDatabase::Open(dataFilePath(), SQLiteDatabase::Mode::ReadOnly);
        RecordSet rs = PXR_Database::SQLSelectRaiseOnError(
            *reader, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(column, table));
        QStringList texts;
        for (; !rs.AfterLastRow(); rs.MoveNext())
            texts << rs.Value(1).toString();
        return texts;
    }
    // The sensor messages the station took, as its history keeps them.
    QStringList sensorMessages() const { return column(QStringLiteral("t_comm"), QStringLiteral("msg")); }
    // Keys typed into a window reach the station, when they do, within a second.
    QStringList sensorMessagesAfterAWhile() {
        pause(kBetweenKeysMs);
        return sensorMessages();
    }

    void quitProgram() {
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(kWaitMs));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << programOutput().toStdString();
    }

    // A shown window of the program other than the main window, or empty while there is none.
    QString otherVisibleWindow(const QString& main) {
        for (const QString& id : shownWindows())
            if (id != main)
                return id;
        return {};
    }

    QString startAndFindMain() {
        startProgram(environment());
        return findWindow(kMainTitle);
    }
    // The program with its boxes shown as a person sees them, in windows of their own rather
    // than only in the log; the main window's id, empty when it never showed.
    QString startWithShownBoxesAndFindMain() {
        QProcessEnvironment env = environment();
        env.remove(QStringLiteral("FULGARA_DIALOGS"));
        startProgram(env);
        return findWindow(kMainTitle);
    }

    // The edges of the frame the window manager drew round the window: left, right, top
    // (its title bar) and bottom, as it announces them.
    QList<int> frameExtents(const QString& window) {
        const QString line =
            run(xprop, {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")});
        QList<int> edges;
        const QRegularExpression number(QStringLiteral("\\b\\d+\\b"));
        for (auto it = number.globalMatch(line.section(QLatin1Char('='), 1)); it.hasNext();)
            edges << it.next().captured().toInt();
        return edges;
    }
    // The window's content on the screen. xdotool counts the offset of a framed window in its
    // frame twice; xwininfo's absolute place is the real one.
    Place screenPlaceOf(const QString& window) {
        const QString info = run(xwininfo, {QStringLiteral("-id"), window});
        const auto field = [&info](const char* name) {
            return QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name)))
                .match(info)
                .captured(1)
                .toInt();
        };
        return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                field("Height")};
    }
    // A real click on the close button of the window's title bar.
    void clickCloseBox(const QString& window) { clickTitleBarButton(window, TitleBarButton::Close); }

    // What the window manager offers to do with the window, as it announces it.
    QString allowedActions(const QString& window) {
        return run(xprop, {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
    }
    // Whether the window manager offers to minimize the window: its title bar then has an
    // iconify button, and it honours a task bar's request.
    bool offersMinimize(const QString& window) {
        return allowedActions(window).contains(QLatin1String("_NET_WM_ACTION_MINIMIZE"));
    }
    // Minimized, as the window manager announces it: not for a window that has ended.
    bool iconic(const QString& window) {
        return run(xprop, {QStringLiteral("-id"), window, QStringLiteral("WM_STATE")})
            .contains(QLatin1String("Iconic"));
    }
    // The operator puts `window` and the main window out of the way with a task bar's minimize.
    // openbox minimizes a window's owner with it; KWin and xfwm4 leave the main window on the
    // screen (KWin the window too), which the operator then minimizes as well. IceWM minimizes
    // Preferences only with the main window.
    void minimizeWithMain(const QString& window, const QString& main) {
        ASSERT_TRUE(askUntil(
            [&] {
                xdo({QStringLiteral("windowminimize"), window});
                if (display.windowManager() != WindowManager::Openbox)
                    xdo({QStringLiteral("windowminimize"), main});
            },
            [&] {
                const QStringList shown = shownWindows();
                return !shown.contains(window) && !shown.contains(main);
            }))
            << "the window and the main window did not leave the screen: " << programOutput().toStdString();
    }
    // Asks, then waits for `done`, asking again every few seconds meanwhile, as an operator clicks
    // again: a loaded window manager drops a request that reaches it before it has taken the window
    // in hand, and may carry out an activation asked before only after the request. False when
    // `done` never came.
    bool askUntil(const std::function<void()>& ask, const std::function<bool()>& done) {
        ask();
        QElapsedTimer sinceAsked;
        sinceAsked.start();
        return waitUntil([&] {
            if (done())
                return true;
            if (sinceAsked.elapsed() > 3000) {
                ask();
                sinceAsked.restart();
            }
            return false;
        });
    }
    // Whether the window manager offers to close the window: a window drawn with no close box may
    // be one that it will not close on a task bar's request either (KWin).
    bool offersClose(const QString& window) {
        return allowedActions(window).contains(QLatin1String("_NET_WM_ACTION_CLOSE"));
    }
    // A real click on the iconify button of the window's title bar.
    void clickIconifyButton(const QString& window) { clickTitleBarButton(window, TitleBarButton::Iconify); }
    // The same for the maximize button.
    void clickMaximizeButton(const QString& window) { clickTitleBarButton(window, TitleBarButton::Maximize); }
    // Whether the window manager has the window maximized, as it announces it.
    bool isMaximized(const QString& window) {
        const QString states = run(xprop, {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")});
        return states.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT")) &&
               states.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ"));
    }
    QString xprop;
    QString xwininfo;

private:
    enum class TitleBarButton { Close, Maximize, Iconify };

    // A click on one of the buttons at the right end of the window's title bar, found by its
    // place in the window manager's stock layout. openbox draws iconify, maximize and close
    // always, greyed where it does not offer them, each as wide as the bar less 8 pixels and 4
    // apart, the close button a square in the frame's corner. KWin's stock decoration (Breeze)
    // draws minimize, maximize and close, 34 pixels apart with the stock font, the rightmost as
    // far from the corner as half the bar is high; xfwm4's stock theme draws shade, hide
    // (iconify), maximize and close, 21 pixels wide and 2 apart inside the frame's right
    // border. Both leave out the buttons of what they do not offer, and the others move up.
    void clickTitleBarButton(const QString& window, TitleBarButton button) {
        const QList<int> frame = frameExtents(window);
        ASSERT_EQ(frame.size(), 4) << "the window manager did not frame the window";
        const int titleBar = frame[2];
        ASSERT_GT(titleBar, 0) << "the window has no title bar";
        const Place place = screenPlaceOf(window);
        const int frameRight = place.x + place.width + frame[1];
        int rightmostCentre = frameRight - titleBar / 2;
        int pitch = titleBar - 4;
        // The buttons drawn from the right end of the bar leftwards.
        QList<TitleBarButton> buttons;
        if (display.windowManager() == WindowManager::Openbox) {
            buttons = {TitleBarButton::Close, TitleBarButton::Maximize, TitleBarButton::Iconify};
        } else {
            if (display.windowManager() == WindowManager::KWin) {
                pitch = 34;
            } else {
                rightmostCentre = frameRight - frame[1] - 21 / 2;
                pitch = 21 + 2;
            }
            const QString actions = allowedActions(window);
            const auto offers = [&actions](const char* action) {
                return actions.contains(QLatin1String("_NET_WM_ACTION_") + QLatin1String(action));
            };
            if (offers("CLOSE"))
                buttons << TitleBarButton::Close;
            if (offers("MAXIMIZE_HORZ") || offers("MAXIMIZE_VERT"))
                buttons << TitleBarButton::Maximize;
            if (offers("MINIMIZE"))
                buttons << TitleBarButton::Iconify;
        }
        const auto index = buttons.indexOf(button);
        ASSERT_GE(index, 0) << "the window manager draws no such button on this window";
        xdo({QStringLiteral("mousemove"), QString::number(rightmostCentre - static_cast<int>(index) * pitch),
             QString::number(place.y - titleBar / 2), QStringLiteral("click"), QStringLiteral("1")});
    }
};

// Preferences stored before the program starts, on top of presetStationInDataMode's.
inline void presetPreferences(const std::function<void()>& set) {
    Preferences::Reset();
    Preferences::Load();
    set();
    Preferences::Save();
    ASSERT_EQ(Preferences::pLastError(), Preferences::kNoError);
    Preferences::Reset();
}

// E-mail on with its server missing and one recipient, in the data file opened before the start:
// the Alarm's e-mail then brings the station's self-closing notice.
inline void presetMailWithNoServer() {
    auto setup = gDataFile::clsT_Setup::Get();
    setup->sEMailServer.clear();
    setup->sEMailFromAddress = QStringLiteral("station@x.com");
    setup->bEMailEnabled = true;
    setup->Save();
    gDataFile::clsT_UserProfile recipient;
    recipient.sEmail = QStringLiteral("duty@x.com");
    recipient.Save();
}

} // namespace e2e
