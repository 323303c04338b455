// The built program keeps its data file safe from other readers. After System Settings OK
// (which runs the start-up step again), a flash typed into the main window commits its
// message and its Alarm transition; the sqlite3 shell reads the file meanwhile, as a backup
// tool would; then the program is killed outright. A fresh open must find every committed
// row: had the program lost its locks, the shell's read would have deleted the live
// write-ahead log, and all written after it would be gone.

#include "ProgramOnDisplayTest.h"
#include "support/FileLocks.h"

#include "datafile/clsT_Settings.h"
#include "datafile/gDataFile.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>

namespace {
using e2e::kWaitMs;
using e2e::waitUntil;
using e2e::WindowPlace;

const QString kSystemSettingsTitle = QStringLiteral("^Fulgara Simulator System Settings");
const QString kStartupRow = QStringLiteral("System Settings Server Startup");
// The settings summary's EDIT button (panel at 500,278, button at 156,8, 49 x 19), in the
// container.
constexpr int kSummaryEditX = 500 + 156 + 49 / 2;
constexpr int kSummaryEditY = 278 + 8 + 19 / 2;

class DataFileLocksUnderXvfbTest : public e2e::ProgramOnDisplayTest {
protected:
    void SetUp() override {
        xvfb = tool("Xvfb");
        xdotool = tool("xdotool");
        shell = tool("sqlite3");
        if (xvfb.isEmpty() || xdotool.isEmpty() || shell.isEmpty())
            GTEST_SKIP() << "Xvfb, xdotool and the sqlite3 shell are needed (scripts/install-deps.sh "
                            "installs them)";
        ASSERT_NO_FATAL_FAILURE(startDisplay());
    }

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
        const QString geometry =
            xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), place.id});
        place.height =
            QRegularExpression(QStringLiteral("^HEIGHT=(\\d+)$"), QRegularExpression::MultilineOption)
                .match(geometry)
                .captured(1)
                .toInt();
        return place;
    }
    bool windowGone(const QString& title) {
        return waitUntil([&] {
            return xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                        title})
                .isEmpty();
        });
    }

    // A click at a point of the window's content, which lies below its menu bar.
    void click(const WindowPlace& window, int contentHeight, int x, int y) {
        const int menuBar = window.height - contentHeight;
        giveKeyboardTo(window.id);
        xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QString::number(x),
             QString::number(menuBar + y), QStringLiteral("click"), QStringLiteral("1")});
    }
    void pressKey(const WindowPlace& window, const QString& key) {
        giveKeyboardTo(window.id);
        xdo({QStringLiteral("key"), key});
    }

    // One read of the data file by the sqlite3 shell, as any other program of the user's
    // would read it: its answer, rows on lines and columns joined by "|".
    QString shellRead(const QString& sql) {
        QProcess reader;
        reader.start(shell, {QStringLiteral("-batch"), QStringLiteral("-cmd"),
                             QStringLiteral(".timeout 5000"), dataFilePath(), sql});
        reader.waitForFinished(kWaitMs);
        return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
    }
    int startupRows() {
        return shellRead(
                   QStringLiteral("SELECT COUNT(*) FROM t_log WHERE LogMessage = '%1'").arg(kStartupRow))
            .toInt();
    }

    // The first column of each row, joined by ", ", read by a fresh connection of the test's
    // own after the program is gone.
    std::string rows(const QString& sql) const {
        auto reader = SQLiteDatabase::Open(dataFilePath(), SQLiteDatabase::Mode::ReadOnly);
        QStringList result;
        for (RecordSet rs = PXR_Database::SQLSelectRaiseOnError(*reader, sql); !rs.AfterLastRow();
             rs.MoveNext())
            result << rs.Value(1).toString();
        return result.join(QStringLiteral(", ")).toStdString();
    }

    std::vector<std::string> programLocks() {
        return FileLocks::held(program.processId(), FileLocks::withCompanions(dataFilePath()));
    }

    QString shell;
};

TEST_F(DataFileLocksUnderXvfbTest, RowsCommittedAfterSystemSettingsOKSurviveAnOutsideReadAndAKill) {
    ASSERT_NO_FATAL_FAILURE(presetStationInDataMode(1));
    startProgram(environment());
    const WindowPlace main = findWindow(e2e::kMainTitle);
    ASSERT_FALSE(main.id.isEmpty()) << programOutput().toStdString();
    int startups = 0;
    ASSERT_TRUE(waitUntil([&] { return (startups = startupRows()) > 0; })) << programOutput().toStdString();

    // System Settings, confirmed as it is: the station starts again over the data file.
    click(main, e2e::kDesignHeight, kSummaryEditX, kSummaryEditY - e2e::kContainerAboveContent);
    const WindowPlace settings = findWindow(kSystemSettingsTitle);
    ASSERT_FALSE(settings.id.isEmpty()) << programOutput().toStdString();
    // Shown is not yet taking keys: the Return must reach its OK, not the main window.
    ASSERT_TRUE(becomesActive(settings.id)) << "System Settings opened without the keyboard";
    pressKey(settings, QStringLiteral("Return"));
    ASSERT_TRUE(windowGone(kSystemSettingsTitle)) << programOutput().toStdString();
    ASSERT_TRUE(waitUntil([&] { return startupRows() == startups + 1; })) << programOutput().toStdString();
    EXPECT_FALSE(programLocks().empty()) << "the program holds no lock on its data file";

    // An Alarm flash: its message and the Alarm transition are committed at once.
    pressKey(main, QStringLiteral("a"));
    EXPECT_TRUE(waitUntil([&] {
        return shellRead(QStringLiteral("SELECT msg FROM t_comm WHERE IsTest = 1")) == QStringLiteral("UA") &&
               shellRead(QStringLiteral("SELECT description FROM t_transition")) == QStringLiteral("Alarm");
    })) << "the committed rows never showed to another reader"
        << programOutput().toStdString();

    // One more outside read, then the program dies without a chance to close anything.
    EXPECT_EQ(shellRead(QStringLiteral("SELECT COUNT(*) FROM t_comm")).toStdString(), "1");
    EXPECT_TRUE(QFileInfo::exists(dataFilePath() + QStringLiteral("-wal")))
        << "another reader took the live write-ahead log away";
    program.kill();
    ASSERT_TRUE(program.waitForFinished(kWaitMs));

    EXPECT_EQ(rows(QStringLiteral("SELECT msg || '|' || IsTest FROM t_comm ORDER BY comm_id")), "UA|1");
    EXPECT_EQ(rows(QStringLiteral("SELECT description FROM t_transition ORDER BY transition_id")), "Alarm");
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM t_log WHERE LogMessage = 'System Settings Server "
                                  "Startup'")),
              std::to_string(startups + 1));
}
} // namespace
