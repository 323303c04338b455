// The notification window of the built program on a virtual X display, tried as a new user
// would: opened from the settings panel, a recipient added by typing its address, OK. The
// data file is read back; the screenshots of each step are saved for a person to look at.

#include "ProgramOnDisplayTest.h"

#include "datafile/clsT_Settings.h"
#include "datafile/gDataFile.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {
using e2e::kWaitMs;
using e2e::pause;
using e2e::waitUntil;

// xdotool matches a name as a regular expression, so the ^ and $ keep a window whose title merely
// contains these words from being taken for this one.
const QString kWindowTitle = QStringLiteral("^Email Notifications$");
const QString kDialogTitle = QStringLiteral("^EMail Address Edit$");
// The settings panel (at 500,278 in the container) and its notifications button (156,198,
// 49 x 19).
constexpr int kNotificationsX = 500 + 156 + 49 / 2;
// Halves are whole-number divisions: x is 500 + 156 + 24 = 680 and y is 278 + 198 + 9 = 485, near
// the middle of the button.
constexpr int kNotificationsY = 278 + 198 + 19 / 2;
// The notification window's content, its add button (20,398, 22 x 22) and its OK button
// (the pair at 764,516, OK at 0,4, 80 x 20).
constexpr int kWindowHeight = 553;
// The middle of the add button is (31, 409); the middle of OK is (804, 530).
constexpr int kAddX = 20 + 11;
constexpr int kAddY = 398 + 11;
constexpr int kOKX = 764 + 40;
constexpr int kOKY = 516 + 4 + 10;

using e2e::WindowPlace;

// Drives the built program through xdotool by window id and content coordinates, and reads the
// result from the data file rather than from the screen.
class NotificationsUnderXvfbTest : public e2e::ProgramOnDisplayTest {
protected:
    void SetUp() override {
        xvfb = tool("Xvfb");
        xdotool = tool("xdotool");
        import = tool("import");
        if (xvfb.isEmpty() || xdotool.isEmpty() || import.isEmpty())
            GTEST_SKIP() << "Xvfb, xdotool and ImageMagick's import are needed (scripts/install-deps.sh "
                            "installs them)";
        // A fatal failure inside a helper returns only from that helper; the wrapper makes SetUp
        // stop too.
        ASSERT_NO_FATAL_FAILURE(startDisplay());
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(FULGARA_SCREENSHOT_DIR)));
        ASSERT_NO_FATAL_FAILURE(presetStationInDataMode(1));
    }

    // Polls until a visible window has the title, and gives up early once the program has ended.
    // The id is empty when none came, so callers check it before they click.
    WindowPlace findWindow(const QString& title) {
        WindowPlace place;
        waitUntil([&] {
            programOutput();
            // The search prints one id per line; the first is taken.
            place.id = xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--name"), title})
                           .section(QLatin1Char('\n'), 0, 0);
            return !place.id.isEmpty() || program.state() == QProcess::NotRunning;
        });
        if (place.id.isEmpty())
            return place;
        const QString shell = xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), place.id});
        // The geometry comes as lines such as HEIGHT=553; the multiline option lets ^ and $ match
        // at each of them. Without a match the height is 0.
        place.height =
            QRegularExpression(QStringLiteral("^HEIGHT=(\\d+)$"), QRegularExpression::MultilineOption)
                .match(shell)
                .captured(1)
                .toInt();
        return place;
    }

    // A click at a point of the window's content, which lies below any menu bar.
    void click(const WindowPlace& window, int contentHeight, int x, int y) {
        // What the window has beyond its content is the menu bar: a window 575 high with content
        // 553 gives 22, so content y 409 is clicked at 431.
        const int menuBar = window.height - contentHeight;
        giveKeyboardTo(window.id);
        xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QString::number(x),
             QString::number(menuBar + y), QStringLiteral("click"), QStringLiteral("1")});
    }

    bool screenshot(const QString& name) {
        const QString path = QDir(QStringLiteral(FULGARA_SCREENSHOT_DIR))
                                 .filePath(QStringLiteral("notifications-%1.png").arg(name));
        // A picture left by an earlier run would otherwise pass for this one if import fails.
        QFile::remove(path);
        run(import, {QStringLiteral("-window"), QStringLiteral("root"), path});
        return !QImage(path).isNull();
    }

    // Each recipient as address|AlarmEnter|SundayEnd, read through a separate read-only
    // connection, so only what the program has written to the file shows up. Columns count from 1.
    QStringList recipients() const {
        auto reader = SQLiteDatabase::Open(dataFilePath(), SQLiteDatabase::Mode::ReadOnly);
        RecordSet rs = PXR_Database::SQLSelectRaiseOnError(
            *reader,
            QStringLiteral("SELECT EMail, AlarmEnter, SundayEnd FROM t_userprofiles ORDER BY EMail"));
        QStringList out;
        for (; !rs.AfterLastRow(); rs.MoveNext())
            out << rs.Value(1).toString() + "|" + rs.Value(2).toString() + "|" + rs.Value(3).toString();
        return out;
    }

    QString import;
};

TEST_F(NotificationsUnderXvfbTest, ARecipientAddedByTypingIsStoredOnOK) {
    // E-mail is not set up yet: OK asks, and "Save && Close" is the question's first button.
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("FULGARA_DIALOG_ANSWERS"), QStringLiteral("1"));
    startProgram(env);
    const WindowPlace main = findWindow(e2e::kMainTitle);
    ASSERT_FALSE(main.id.isEmpty()) << programOutput().toStdString();
    ASSERT_TRUE(screenshot(QStringLiteral("1-started")));

    // The constants count from the container's top but click() counts from the content's, so the
    // part of the container above the content comes off.
    click(main, e2e::kDesignHeight, kNotificationsX, kNotificationsY - e2e::kContainerAboveContent);
    const WindowPlace window = findWindow(kWindowTitle);
    ASSERT_FALSE(window.id.isEmpty()) << programOutput().toStdString();
    // A lower window would make the menu bar in click() negative and shift every click upwards.
    ASSERT_GE(window.height, kWindowHeight);
    pause(500);
    EXPECT_TRUE(screenshot(QStringLiteral("2-window")));

    click(window, kWindowHeight, kAddX, kAddY);
    const WindowPlace dialog = findWindow(kDialogTitle);
    ASSERT_FALSE(dialog.id.isEmpty()) << programOutput().toStdString();
    giveKeyboardTo(dialog.id);
    // The blanks around the address are typed on purpose: the stored address must come out without
    // them.
    xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"),
         QStringLiteral(" new@x.com ")});
    pause(300);
    EXPECT_TRUE(screenshot(QStringLiteral("3-address-typed")));
    xdo({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(waitUntil([&] {
        return xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    kDialogTitle})
            .isEmpty();
    })) << "the address dialog stayed open";
    pause(300);
    EXPECT_TRUE(screenshot(QStringLiteral("4-recipient-listed")));
    // Closing the address dialog must not write yet; the recipient reaches the data file only with
    // the window's OK.
    EXPECT_TRUE(recipients().isEmpty());

    click(window, kWindowHeight, kOKX, kOKY);
    ASSERT_TRUE(waitUntil([&] { return !recipients().isEmpty(); })) << programOutput().toStdString();
    // The test never enters 1 and 23: they are the values a new recipient is stored with.
    EXPECT_EQ(recipients(), QStringList{QStringLiteral("new@x.com|1|23")});
    EXPECT_TRUE(waitUntil([&] {
        return xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    kWindowTitle})
            .isEmpty();
    })) << "the window stayed open";
    pause(500);
    EXPECT_TRUE(screenshot(QStringLiteral("5-saved")));

    // terminate() sends SIGTERM; a program that died of the signal would report CrashExit, so
    // NormalExit shows that it handled the request and quit by itself.
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(kWaitMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << programOutput().toStdString();
}
} // namespace
