// The statistics panel, the flash chart and the system settings dialog of the built program
// on a virtual X display: flash keys, mouse clicks on the panels' buttons, a popup row chosen
// with the keyboard. What the program did is read back from its data file; the screenshots
// of each step are saved for a person to look at (the texts on them are not read here).

#include "ProgramOnDisplayTest.h"
#include "support/TempDataHome.h"

#include "datafile/clsT_Settings.h"
#include "datafile/gDataFile.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {
using e2e::kBetweenKeysMs;
using e2e::kWaitMs;
using e2e::pause;
using e2e::VirtualDisplay;
using e2e::waitUntil;
// The statistics panel counts again every 10 s; the margin covers a busy machine.
constexpr int kRecountMs = 12000;
const QString kSettingsTitle = QStringLiteral("^Fulgara Simulator System Settings");

// Centres of the buttons, in the container: the statistics panel's reset button (panel at
// 10,73, button at 531,9, 165 x 19) and the settings summary's EDIT button (panel at
// 500,278, button at 156,8, 49 x 19).
constexpr int kResetX = 10 + 531 + 165 / 2;
constexpr int kResetY = 73 + 9 + 19 / 2;
constexpr int kEditX = 500 + 156 + 49 / 2;
constexpr int kEditY = 278 + 8 + 19 / 2;
// The settings dialog's content (850 x 350) and its distance popup at 209,79, 273 x 20.
constexpr int kDialogHeight = 350;
constexpr int kDistanceX = 209 + 273 / 2;
constexpr int kDistanceY = 79 + 20 / 2;

using e2e::WindowPlace;

class StatisticsUnderXvfbTest : public e2e::ProgramOnDisplayTest {
protected:
    void SetUp() override {
        xvfb = tool("Xvfb");
        xdotool = tool("xdotool");
        import = tool("import");
        if (xvfb.isEmpty() || xdotool.isEmpty() || import.isEmpty())
            GTEST_SKIP() << "Xvfb, xdotool and ImageMagick's import are needed (scripts/install-deps.sh "
                            "installs them)";
        ASSERT_NO_FATAL_FAILURE(startDisplay());
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(FULGARA_SCREENSHOT_DIR)));
    }

    // Demo data (mode 1), distances in miles, nothing else asked of the user at start.
    void presetDemoStation() {
        Preferences::Reset();
        Preferences::setBooleanValue(PreferenceKeys::FirstRun, false);
        Preferences::Save();
        ASSERT_EQ(Preferences::pLastError(), Preferences::kNoError);
        Preferences::Reset();

        gDataFile::ResetForTesting();
        ASSERT_TRUE(gDataFile::dbOpen());
        // The station's settings are kept under the location key, empty in this edition.
        gDataFile::clsT_Settings::setIntegerValue(QStringLiteral("data_mod"), QString(), 1);
        gDataFile::ResetForTesting();
    }

    void startProgram(const QString& dialogAnswers) {
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("FULGARA_DIALOG_ANSWERS"), dialogAnswers);
        ProgramOnDisplayTest::startProgram(env);
    }

    // The first visible window whose title matches, with its size.
    WindowPlace findWindow(const QString& title) {
        WindowPlace place;
        waitUntil([&] {
            programOutput();
            place.id = xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--name"), title})
                           .section(QLatin1Char('\n'), 0, 0);
            return !place.id.isEmpty() || program.state() == QProcess::NotRunning;
        });
        if (place.id.isEmpty())
            return place;
        const QString shell = xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), place.id});
        const auto value = [&shell](const char* name) {
            const QRegularExpression line(QStringLiteral("^%1=(\\d+)$").arg(QLatin1String(name)),
                                          QRegularExpression::MultilineOption);
            return line.match(shell).captured(1).toInt();
        };
        place.width = value("WIDTH");
        place.height = value("HEIGHT");
        return place;
    }

    void pressKey(const WindowPlace& window, const QString& key) {
        giveKeyboardTo(window.id);
        xdo({QStringLiteral("key"), key});
    }

    // A click at a point of the window's content, which lies below the window's menu bar:
    // the window is that much taller than its content.
    void click(const WindowPlace& window, int contentHeight, int x, int y) {
        const int menuBar = window.height - contentHeight;
        giveKeyboardTo(window.id);
        xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QString::number(x),
             QString::number(menuBar + y), QStringLiteral("click"), QStringLiteral("1")});
    }
    void clickInContainer(const WindowPlace& main, int x, int y) {
        click(main, e2e::kDesignHeight, x, y - e2e::kContainerAboveContent);
    }

    // The whole display, saved under the test's output folder; false when no picture came.
    bool screenshot(const QString& name) {
        const QString path = QDir(QStringLiteral(FULGARA_SCREENSHOT_DIR))
                                 .filePath(QStringLiteral("statistics-%1.png").arg(name));
        QFile::remove(path);
        run(import, {QStringLiteral("-window"), QStringLiteral("root"), path});
        const QImage picture(path);
        return picture.width() == 1280 && picture.height() == 1024;
    }

    // Rows of the data file's table, each the listed columns joined by "|", in row order.
    QStringList rows(const QString& table, const QString& columns, const QString& idColumn,
                     const QString& where = QStringLiteral("1")) const {
        auto reader = SQLiteDatabase::Open(dataFilePath(), SQLiteDatabase::Mode::ReadOnly);
        RecordSet rs = PXR_Database::SQLSelectRaiseOnError(
            *reader,
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4").arg(columns, table, where, idColumn));
        QStringList result;
        for (; !rs.AfterLastRow(); rs.MoveNext()) {
            QStringList fields;
            for (int i = 1; i <= rs.FieldCount(); ++i)
                fields << rs.Value(i).toString();
            result << fields.join(QLatin1Char('|'));
        }
        return result;
    }
    QStringList logRows() const {
        return rows(QStringLiteral("t_log"), QStringLiteral("LogMessage"), QStringLiteral("log_id"));
    }
    QStringList markedFlashes() const {
        return rows(QStringLiteral("t_comm"), QStringLiteral("msg"), QStringLiteral("comm_id"),
                    QStringLiteral("IsTest = 1"));
    }

    QString import;
};

TEST_F(StatisticsUnderXvfbTest, FlashesCountedUnitChangedAndHistoryReset) {
    presetDemoStation();
    // The only box of the run is the reset's confirmation: "Reset" is its second button.
    startProgram(QStringLiteral("2"));
    const WindowPlace main = findWindow(e2e::kMainTitle);
    ASSERT_FALSE(main.id.isEmpty()) << programOutput().toStdString();
    ASSERT_GE(main.height, e2e::kDesignHeight);
    ASSERT_TRUE(screenshot(QStringLiteral("1-started")));

    // Caution, Warning and Alarm flashes: the panel's counts 3, 2, 1 and 3, the chart's newest
    // group with three bars.
    qsizetype typed = 0;
    for (const QString& key : {QStringLiteral("c"), QStringLiteral("w"), QStringLiteral("a")}) {
        pressKey(main, key);
        ++typed;
        ASSERT_TRUE(waitUntil([&] { return markedFlashes().size() == typed; }))
            << key.toStdString() << programOutput().toStdString();
        pause(kBetweenKeysMs);
    }
    ASSERT_TRUE(waitUntil([&] { return markedFlashes().size() == 3; })) << programOutput().toStdString();
    EXPECT_EQ(markedFlashes(),
              QStringList({QStringLiteral("UC"), QStringLiteral("UW"), QStringLiteral("UA")}));
    pause(kRecountMs);
    EXPECT_TRUE(screenshot(QStringLiteral("2-three-flashes")));

    // Kilometers chosen in the dialog that the settings summary opens, then OK (Return).
    clickInContainer(main, kEditX, kEditY);
    const WindowPlace dialog = findWindow(kSettingsTitle);
    ASSERT_FALSE(dialog.id.isEmpty()) << programOutput().toStdString();
    ASSERT_GE(dialog.height, kDialogHeight);
    ASSERT_TRUE(becomesActive(dialog.id)) << "the dialog opened without the keyboard";
    EXPECT_TRUE(screenshot(QStringLiteral("3-settings-dialog")));
    const QStringList beforePopup = shownWindows();
    click(dialog, kDialogHeight, kDistanceX, kDistanceY);
    // Down and Return pick a row only once the popup's rows are open; before, they would go
    // to the dialog, whose Return is OK.
    const QString popup = newShownWindow(beforePopup);
    ASSERT_FALSE(popup.isEmpty()) << "the distance popup did not open: " << programOutput().toStdString();
    xdo({QStringLiteral("key"), QStringLiteral("Down")});
    xdo({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(waitUntil([&] { return !shownWindows().contains(popup); }))
        << "the distance popup stayed open";
    EXPECT_TRUE(screenshot(QStringLiteral("4-kilometers-chosen")));
    pressKey(dialog, QStringLiteral("Return"));
    const QString unitRow = QStringLiteral("System Settings Demo: Unit of Distance:  Kilometers");
    ASSERT_TRUE(waitUntil([&] { return logRows().contains(unitRow); }))
        << logRows().join(", ").toStdString() << programOutput().toStdString();
    EXPECT_TRUE(waitUntil([&] {
        return xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    kSettingsTitle})
            .isEmpty();
    })) << "the dialog stayed open";
    EXPECT_EQ(rows(QStringLiteral("t_settings"), QStringLiteral("VarValue"), QStringLiteral("settings_id"),
                   QStringLiteral("VarName = 'kilometers'")),
              QStringList({QStringLiteral("True")}));
    // The range labels show "32 km", "16 km" and "8 km" within a second.
    pause(1500);
    EXPECT_TRUE(screenshot(QStringLiteral("5-kilometers")));

    // The reset button, answered "Reset": the marked flashes go, the counts read 0 at the
    // next recount.
    const int startups = logRows().count(QStringLiteral("System Settings Server Startup"));
    clickInContainer(main, kResetX, kResetY);
    ASSERT_TRUE(waitUntil([&] { return markedFlashes().isEmpty(); })) << programOutput().toStdString();
    // The confirmation was answered from the list, once.
    EXPECT_TRUE(waitUntil([&] { return programOutput().contains(QStringLiteral("dialog answered: 2")); }))
        << programOutput().toStdString();
    EXPECT_EQ(programOutput().count(QStringLiteral("dialog:")), 1) << programOutput().toStdString();
    EXPECT_TRUE(waitUntil([&] {
        return logRows().count(QStringLiteral("System Settings Server Startup")) == startups + 1;
    })) << logRows().join(", ").toStdString();
    pause(kRecountMs);
    EXPECT_TRUE(screenshot(QStringLiteral("6-reset")));

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(kWaitMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << programOutput().toStdString();
    EXPECT_TRUE(markedFlashes().isEmpty());
}
} // namespace
