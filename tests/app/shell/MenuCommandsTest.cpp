/*
 * Runs the application's own menu commands, mostly by calling App directly, and checks their
 * effects on the log, the preferences, the printer and opened files. Recording doubles take the
 * place of dialogs, services and the opener: a test prepares answers or callbacks, runs the
 * command, then reads what was recorded. Preferences are static state, so the fixture resets them
 * before and after a test. For printing, an installed callback plays the user, changing the
 * QPrinter and returning true to confirm or false to cancel. The set-up check is driven by
 * preference values alone, except where a real device has to be opened.
 */
#include "MenuDoubles.h"

#include "core/CapturedMessages.h"
#include "core/RuntimeException.h"
#include "app/shell/App.h"
#include "app/shell/MenuBar1.h"
#include "platform/print/PrinterSetup.h"
#include "platform/DataPaths.h"
#include "prefs/Preferences.h"
#include "support/HandWrittenPreferences.h"
#include "support/RecordingDialogService.h"
#include "support/TempDataHome.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QSerialPort>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {
// The services are declared before the App and so outlive it. Tests change and read them after the
// App was built, so the App must be working with this object and not with a copy.
class MenuCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the App is built, so that it starts from empty preferences whatever ran
        // earlier in the process.
        Preferences::Reset();
        app.emplace(services);
        app->_ApplicationAddMenuHandlers();
    }
    void TearDown() override {
        // Takes the test's callback out again. Such callbacks capture local variables of the test
        // body by reference, and those no longer exist at this point.
        PrinterSetup::installDialog({});
        Preferences::Reset();
    }

    MenuTestServices services;
    // An optional, so that construction can wait for SetUp, after the reset of the preferences.
    std::optional<App> app;
    RecordingDialogService dialogs;
    RecordingOpener opener;
};

// ---- Clear Log File ----

struct ClearLogCase {
    // The button code the user answers with; expectedClears is how often the log must then have
    // been cleared.
    int answer;
    int expectedClears;
};

class ClearLogTest : public MenuCommandsTest, public ::testing::WithParamInterface<ClearLogCase> {};

// The command returns true whatever the answer: declining the question still counts as handling
// the command. What differs is whether the service is asked to clear.
TEST_P(ClearLogTest, OnlyTheExplicitClearLogAnswerEmptiesTheLog) {
    // Has to be queued before the command runs, since the command asks its question and acts on
    // the answer within the one call.
    dialogs.queueAnswer(GetParam().answer);
    EXPECT_TRUE(app->_UtilityClearLogFile_Action());
    EXPECT_EQ(services.clearLogCalls, GetParam().expectedClears);

    ASSERT_EQ(dialogs.asked.size(), 1);
    const DialogService::Message& m = dialogs.asked.first();
    EXPECT_EQ(m.icon, DialogService::Icon::Question);
    EXPECT_EQ(m.message, QStringLiteral("Clear Log File?"));
    EXPECT_EQ(m.explanation,
              QStringLiteral("Do you really want to clear the error log?  This is an undoable action."));
    // The captions are crossed on purpose of the default: the action button reads "Cancel" and the
    // cancel button "Clear Log", so pressing the default does no harm. Code that handles the
    // answer must go by the caption's place, not by the constant's name.
    EXPECT_EQ(m.actionCaption, QStringLiteral("Cancel")) << "the default button keeps the log";
    EXPECT_EQ(m.cancelCaption, QStringLiteral("Clear Log"));
    EXPECT_TRUE(m.alternateCaption.isEmpty());
    EXPECT_EQ(m.parent, nullptr);
}

// Closing the dialog gives kNoButton and not kCancel, so it does not count as the "Clear Log"
// button. kAlternate has no caption in this question and must keep the log as well.
INSTANTIATE_TEST_SUITE_P(Answers, ClearLogTest,
                         ::testing::Values(ClearLogCase{DialogService::kCancel, 1},   // "Clear Log"
                                           ClearLogCase{DialogService::kAction, 0},   // "Cancel"
                                           ClearLogCase{DialogService::kNoButton, 0}, // Escape, closed
                                           ClearLogCase{DialogService::kAlternate, 0}));

// The action lets the exception through instead of reporting it itself. Stopping it is left to the
// menu that called the action.
TEST_F(MenuCommandsTest, AFailedClearLogReachesTheCaller) {
    services.onClearLog = [] {
        throw RuntimeException(QStringLiteral("5: database is locked"));
    };
    dialogs.queueAnswer(DialogService::kCancel);
    EXPECT_THROW(app->_UtilityClearLogFile_Action(), RuntimeException);
}

// ---- User's Guide ----

class UserGuideTest : public MenuCommandsTest {
protected:
    QString manualPath() const {
        return DataPaths::resourcesFolder() + QStringLiteral("/fulgara-7.0-manual.pdf");
    }
    // Removes just what the test put there. rmdir deletes a folder only when it is empty, so a
    // resources folder with other content stays. The base version has to be called as well, or the
    // preferences and the print callback would carry over.
    void TearDown() override {
        if (mCreated) {
            QFile::remove(manualPath());
            QDir().rmdir(DataPaths::resourcesFolder());
        }
        MenuCommandsTest::TearDown();
    }
    // Creates the folder if needed and writes a few bytes under the manual's name; the command is
    // expected to open the file, not to read it. The QFile closes at the end of the function, so
    // the content is written before the test goes on.
    void installManual() {
        ASSERT_TRUE(QDir().mkpath(DataPaths::resourcesFolder()));
        QFile file(manualPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        mCreated = true;
    }

private:
    // Tells TearDown whether there is a manual to remove; the test for a missing manual leaves it
    // false.
    bool mCreated = false;
};

TEST_F(UserGuideTest, AMissingManualIsReportedAndNothingOpens) {
    // Without this check, a manual already lying in the resources folder would make the test fail
    // for the wrong reason.
    ASSERT_FALSE(QFile::exists(manualPath()));
    EXPECT_TRUE(app->_HelpUserGuide_Action());
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked.first().message, QStringLiteral("Error Opening User Guide"));
    EXPECT_EQ(dialogs.asked.first().explanation,
              QStringLiteral("Could not find the User Guide.  Please reinstall Fulgara."));
    EXPECT_EQ(dialogs.asked.first().parent, nullptr);
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(UserGuideTest, TheManualBesideTheProgramOpens) {
    installManual();
    app->ShowHelp();
    EXPECT_TRUE(dialogs.asked.isEmpty());
    ASSERT_EQ(opener.opened.size(), 1);
    // The command hands over a local file URL with an absolute path, so the expected path is made
    // absolute the same way.
    EXPECT_EQ(opener.opened.first(), QUrl::fromLocalFile(QFileInfo(manualPath()).absoluteFilePath()));
}

// ---- Website and Show Data File ----

TEST_F(MenuCommandsTest, WebsiteOpensTheMakersAddress) {
    // No window exists here, and the item can still be chosen because the application itself
    // answers it.
    ASSERT_TRUE(chooseItem(QStringLiteral("HelpWebsite")));
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened.first(), QUrl(QString::fromLatin1(App::kWebsiteAddress)));
    // Comparing with the constant would pass whatever address it held, so the scheme is checked on
    // its own.
    EXPECT_EQ(opener.opened.first().scheme(), QStringLiteral("https"));
}

TEST_F(MenuCommandsTest, ShowDataFileOpensTheFolderOfTheDataFile) {
    // An invented path is enough, as the command works on the text of the path: it drops the file
    // name and opens the folder before it. The spaces in the names must survive the change to a
    // URL.
    services.dbPath = QStringLiteral("/tmp/home/ombrel7/fulgara simulator/Fulgara Data.sqlite");
    EXPECT_TRUE(app->_HelpShowDataFile_Action());
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened.first(),
              QUrl::fromLocalFile(QStringLiteral("/tmp/home/ombrel7/fulgara simulator")));
}

TEST_F(MenuCommandsTest, ShowDataFileWithoutADataFileDoesNothing) {
    // The path is left as the fixture made it. The command still counts as handled, but it opens
    // nothing and shows no message.
    EXPECT_TRUE(app->_HelpShowDataFile_Action());
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

// ---- Preferences and Report Manager ----

TEST_F(MenuCommandsTest, PreferencesOpenWithTheMainWindowsContainer) {
    // Created before the main window, so that code which simply took the first window would find
    // the wrong one. The pointer comparison below then shows that the container came from the main
    // window.
    FakeBarWindow other;
    FakeMainWindow main;
    EXPECT_TRUE(app->_EditPreferences_Action());
    ASSERT_EQ(services.preferencesControllers.size(), 1);
    EXPECT_EQ(services.preferencesControllers.first(), &main.container);
}

// Takes one preferences window through visible, minimized and closed. The service that would open
// another must stay unused until the window is closed.
TEST_F(MenuCommandsTest, AnOpenPreferencesWindowComesToTheFrontInsteadOfASecond) {
    FakeMainWindow main;
    winPrefs prefs;
    prefs.show();
    main.show();
    app->PreferencesShow();
    EXPECT_TRUE(services.preferencesControllers.isEmpty());
    EXPECT_TRUE(prefs.isVisible());
    prefs.showMinimized();
    app->PreferencesShow();
    EXPECT_FALSE(prefs.isMinimized()) << "a minimized one comes back";
    EXPECT_TRUE(services.preferencesControllers.isEmpty());

    // Closing hides the window, but the object lives until the test ends. The command therefore
    // has to judge by visibility, not by whether such a window exists.
    prefs.close();
    app->PreferencesShow();
    EXPECT_EQ(services.preferencesControllers.size(), 1) << "a closed one does not count";
}

// A window is open, but it is not the main one, so there is no container to hand to the
// preferences and nothing is opened.
TEST_F(MenuCommandsTest, PreferencesWithoutAMainWindowOpenNothing) {
    FakeBarWindow other;
    app->PreferencesShow();
    EXPECT_TRUE(services.preferencesControllers.isEmpty());
}

TEST_F(MenuCommandsTest, ReportManagerShowsTheSharedWindow) {
    FakeBarWindow window;
    EXPECT_TRUE(MenuBar1::instance().Invoke(QStringLiteral("ReportsReportManager"), &window));
    EXPECT_EQ(services.reportManagerShown, 1);
}

// ---- Printer Setup ----

QStringList storedLines() {
    // A missing key yields a list with one empty string and not an empty list, so the size alone
    // does not show that something was stored.
    return Preferences::StringValue(QStringLiteral("kPrintSettings"), QString()).split(QLatin1Char('\n'));
}

// Decodes the stored text without joining its lines first: by default fromBase64 skips characters
// outside its alphabet, line breaks included.
QString storedSetup() {
    return QString::fromUtf8(QByteArray::fromBase64(
        Preferences::StringValue(QStringLiteral("kPrintSettings"), QString()).toLatin1()));
}

// Confirms a layout in one dialog and looks at it in a second, so the values have to pass through
// the stored text in between.
TEST_F(MenuCommandsTest, ConfirmedPageSetupIsStoredAndComesBackNextTime) {
    int shown = 0;
    PrinterSetup::installDialog([&shown](QPrinter& printer) {
        ++shown;
        // Four different margins, so that swapped sides would show up in the comparison.
        QPageLayout layout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(11, 12, 13, 14),
                           QPageLayout::Millimeter);
        layout.setMinimumMargins(QMarginsF());
        printer.setPageLayout(layout);
        return true;
    });
    EXPECT_TRUE(app->_FilePrinterSetup_Action());
    EXPECT_EQ(shown, 1);

    const QStringList lines = storedLines();
    ASSERT_GT(lines.size(), 1) << "long enough to be broken into lines";
    // Full lines have exactly 76 characters and the last may be shorter: a text of 200 characters
    // would give lines of 76, 76 and 48.
    for (int i = 0; i < lines.size(); ++i) {
        if (i + 1 < lines.size())
            EXPECT_EQ(lines[i].size(), 76) << "line " << i;
        else
            EXPECT_LE(lines[i].size(), 76);
    }
    EXPECT_FALSE(storedSetup().isEmpty());

    // Stays empty if the dialog is not run, which the assertion below tells apart from a dialog
    // run with wrong values.
    std::optional<QPageLayout> seen;
    PrinterSetup::installDialog([&seen](QPrinter& printer) {
        seen = printer.pageLayout();
        return false;
    });
    // Taken before the cancelled dialog, so that the comparison at the end shows the stored text
    // untouched.
    const QString before = Preferences::StringValue(QStringLiteral("kPrintSettings"), QString());
    app->Handle_PrintSetup();
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->pageSize().id(), QPageSize::A5);
    EXPECT_EQ(seen->orientation(), QPageLayout::Landscape);
    EXPECT_EQ(seen->units(), QPageLayout::Millimeter);
    EXPECT_EQ(seen->margins(), QMarginsF(11, 12, 13, 14));
    EXPECT_EQ(Preferences::StringValue(QStringLiteral("kPrintSettings"), QString()), before)
        << "cancel stores nothing";
}

TEST_F(MenuCommandsTest, TheStoredPageSetupSurvivesThePreferencesFile) {
    TempDataHome home;
    // Save needs a folder to write into, so it is made first, inside the temporary home.
    ASSERT_TRUE(QDir().mkpath(home.dataFolder()));
    PrinterSetup::installDialog([](QPrinter& printer) {
        printer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::Legal), QPageLayout::Landscape, QMarginsF(), QPageLayout::Inch));
        return true;
    });
    app->Handle_PrintSetup();
    const QString stored = Preferences::StringValue(QStringLiteral("kPrintSettings"), QString());
    // The line breaks are what the file could damage. The test would prove little if the stored
    // text had none.
    ASSERT_TRUE(stored.contains(QLatin1Char('\n')));
    Preferences::Save();
    // Empties the values in memory, so that what is read after Load can have come from the file
    // alone.
    Preferences::Reset();
    Preferences::Load();
    EXPECT_EQ(Preferences::StringValue(QStringLiteral("kPrintSettings"), QString()), stored);

    std::optional<QPageLayout> seen;
    PrinterSetup::installDialog([&seen](QPrinter& printer) {
        seen = printer.pageLayout();
        return false;
    });
    app->Handle_PrintSetup();
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->pageSize().id(), QPageSize::Legal);
    EXPECT_EQ(seen->orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

// The default "absent" tells a key that was not stored from one stored as an empty text.
TEST_F(MenuCommandsTest, CancelledFirstPageSetupStoresNothing) {
    PrinterSetup::installDialog([](QPrinter&) { return false; });
    app->Handle_PrintSetup();
    EXPECT_EQ(Preferences::StringValue(QStringLiteral("kPrintSettings"), QStringLiteral("absent")),
              QStringLiteral("absent"));
}

// The second call applies the stored text to a printer and encodes it again. Equal results show
// that nothing is lost or rounded on the way, so repeated confirmation does not let the setup
// drift.
TEST_F(MenuCommandsTest, ConfirmingWithoutChangesStoresTheSameSetupAgain) {
    PrinterSetup::installDialog([](QPrinter&) { return true; });
    app->Handle_PrintSetup();
    const QString first = Preferences::StringValue(QStringLiteral("kPrintSettings"), QString());
    ASSERT_FALSE(first.isEmpty());
    app->Handle_PrintSetup();
    EXPECT_EQ(Preferences::StringValue(QStringLiteral("kPrintSettings"), QString()), first);
}

TEST(PrinterSetupString, CustomPageSizeRoundTrips) {
    QPrinter source;
    // A size that matches no standard format has to be stored by its measures, since an identifier
    // alone would not bring it back. The fractions .5 and .25 are exact in binary, so they add no
    // rounding of their own.
    QPageLayout layout(QPageSize(QSizeF(101.5, 203.25), QPageSize::Millimeter), QPageLayout::Portrait,
                       QMarginsF(1, 2, 3, 4), QPageLayout::Millimeter);
    layout.setMinimumMargins(QMarginsF());
    ASSERT_TRUE(source.setPageLayout(layout));
    QPrinter target;
    PrinterSetup::ApplySetupString(target, PrinterSetup::SetupString(source));
    // Compares the measures of the two sizes and not their names.
    EXPECT_TRUE(target.pageLayout().pageSize().isEquivalentTo(source.pageLayout().pageSize()));
    EXPECT_EQ(target.pageLayout().margins(), QMarginsF(1, 2, 3, 4));
    EXPECT_EQ(PrinterSetup::SetupString(target), PrinterSetup::SetupString(source));
}

// One printer takes the texts in turn and is compared with its first state each time, so a change
// made by any text would show from then on.
TEST(PrinterSetupString, UnreadableTextLeavesThePrintersValues) {
    QPrinter printer;
    const QString before = PrinterSetup::SetupString(printer);
    // Names a custom size but gives it a width of -1, so there is no usable size and the printer
    // has to keep its own.
    const QString customWithoutSize =
        QStringLiteral("pageSizeId=%1\npageSize=-1x5\npageSizeUnits=0").arg(QPageSize::Custom);
    for (const QString& text :
         {QString(), QStringLiteral("garbage"),
          QStringLiteral("pageSizeId=9999\norientation=7\nmargins=a,b,c,d\nunits=-1"), customWithoutSize}) {
        PrinterSetup::ApplySetupString(printer, text);
        EXPECT_EQ(PrinterSetup::SetupString(printer), before) << text.toStdString();
    }
}

// ---- Set-up check ----

struct SetupCase {
    // Becomes the last part of the test's name, where googletest accepts letters, digits and
    // underscores.
    const char* label;
    qint64 method;
    qint64 tunnelPort;
    const char* tunnelAddress;
    const char* serialPort;
    bool expected;
};

class IsSetupValidTest : public MenuCommandsTest, public ::testing::WithParamInterface<SetupCase> {};

// The log must stay empty for the false cases too: here a setting is missing or the port is
// unknown, and neither is reported as a failed opening.
TEST_P(IsSetupValidTest, FollowsTheConnectionSettings) {
    const SetupCase& c = GetParam();
    Preferences::setIntegerValue(QStringLiteral("ConnectionMethod"), c.method);
    Preferences::setIntegerValue(QStringLiteral("TunnelPort"), c.tunnelPort);
    Preferences::setStringValue(QStringLiteral("TunnelAddress"), QString::fromLatin1(c.tunnelAddress));
    Preferences::setStringValue(QStringLiteral("SerialPortName"), QString::fromLatin1(c.serialPort));
    EXPECT_EQ(app->IsSetupValid(), c.expected);
    EXPECT_TRUE(services.logMessages.isEmpty());
}

// Method 3 needs both a port other than 0 and an address. Methods 1 and 2 look at the serial port
// instead: the rows that give them complete tunnel values still expect false, so those values
// cannot make up for an empty port name.
INSTANTIATE_TEST_SUITE_P(
    Settings, IsSetupValidTest,
    ::testing::Values(SetupCase{"tunnel", 3, 6784, "10.0.0.5", "", true},
                      SetupCase{"tunnelWithoutPort", 3, 0, "10.0.0.5", "", false},
                      SetupCase{"tunnelWithoutAddress", 3, 6784, "", "", false},
                      SetupCase{"serialWithoutPort", 1, 6784, "10.0.0.5", "", false},
                      SetupCase{"serialPortUnknown", 1, 0, "", "NoSuchPort42", false},
                      SetupCase{"simulatorChecksTheSerialPort", 2, 6784, "10.0.0.5", "", false}),
    [](const ::testing::TestParamInfo<SetupCase>& p) { return std::string(p.param.label); });

// A tunnel port written by hand counts only when it is wholly a number: "7001x" is no port,
// as "abc" is not.
TEST_F(MenuCommandsTest, AHandWrittenTunnelPortCountsOnlyWhenItIsWhollyANumber) {
    // Surrounding spaces are accepted, but the rest must be a whole number: "7001.5" is refused
    // and not cut down to 7001.
    const struct {
        const char* element;
        bool expected;
    } cases[] = {
        {"<integer>7001</integer>", true},
        {"<integer> 7001 </integer>", true},
        {"<integer>7001x</integer>", false},
        {"<integer>7001.5</integer>", false},
        {"<integer>abc</integer>", false},
    };
    const TempDataHome home;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        // Loaded first in each round; the other two settings are written afterwards, so they hold
        // whatever the load did to the values in memory.
        loadHandWrittenPreference(QStringLiteral("TunnelPort"), c.element);
        Preferences::setIntegerValue(QStringLiteral("ConnectionMethod"), 3);
        Preferences::setStringValue(QStringLiteral("TunnelAddress"), QStringLiteral("10.0.0.5"));
        EXPECT_EQ(app->IsSetupValid(), c.expected);
    }
}

// A serial device without hardware: the far end of a pseudo-terminal.
class PseudoTerminal {
public:
    // Opens the master side, then grants and unlocks the other end, which has to happen before
    // anyone can open it. O_NOCTTY keeps the terminal from becoming the process's controlling one.
    // If a step fails, the device name stays empty and the test is skipped. The name is copied
    // because ptsname returns a buffer it reuses.
    PseudoTerminal() : mMaster(posix_openpt(O_RDWR | O_NOCTTY)) {
        if (mMaster >= 0 && grantpt(mMaster) == 0 && unlockpt(mMaster) == 0) {
            if (const char* name = ptsname(mMaster))
                mDevice = QString::fromLocal8Bit(name);
        }
    }
    ~PseudoTerminal() {
        if (mMaster >= 0)
            ::close(mMaster);
    }
    // The object owns its descriptor; a copy would close the same number a second time.
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    QString device() const { return mDevice; }

private:
    // Negative when opening failed. It stays open as long as the object lives, because the device
    // at the far end is usable only while its master is.
    int mMaster;
    QString mDevice;
};

// Covers the step after the name check, opening the port: one free device, one already held, and
// one existing file that is no serial device. A failure must leave exactly one log entry.
TEST_F(MenuCommandsTest, AnExistingSerialPortIsCheckedAndAFailureLogged) {
    PseudoTerminal terminal;
    if (terminal.device().isEmpty())
        GTEST_SKIP() << "no pseudo-terminal";
    QTemporaryDir dir;
    const QString notAPort = dir.filePath(QStringLiteral("not-a-port"));
    QFile file(notAPort);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    struct Case {
        const char* label;
        QString port;
        bool inUse;
        bool expected;
    };
    const Case cases[] = {
        {"free", terminal.device(), false, true},
        {"inUse", terminal.device(), true, false},
        {"notASerialDevice", notAPort, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The services are shared by the three rounds, so entries of the previous one have to go
        // before the exact comparison below.
        services.logMessages.clear();
        services.logLocations.clear();
        Preferences::setIntegerValue(QStringLiteral("ConnectionMethod"), 1);
        Preferences::setStringValue(QStringLiteral("SerialPortName"), c.port);
        // Local to the round: when it is destroyed, the port it held is closed before the next
        // case begins. It is opened just for the "inUse" case, where the check must then fail to
        // open the device.
        QSerialPort holder(c.port);
        if (c.inUse) {
            ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << holder.errorString().toStdString();
        }
        // Starts right before the check, so that it catches the messages of this call and not
        // those of the preparation.
        CapturedMessages debugLog;
        EXPECT_EQ(app->IsSetupValid(), c.expected);
        if (c.expected) {
            EXPECT_TRUE(services.logMessages.isEmpty());
            EXPECT_TRUE(debugLog.contains(QStringLiteral("Serial Port Being Used: ") + c.port));
        } else {
            EXPECT_EQ(services.logMessages, QStringList{QStringLiteral("The Serial Port '") + c.port +
                                                        QStringLiteral("' could not be opened.")});
            // One entry with an empty text: the failure is logged once, with no location given.
            EXPECT_EQ(services.logLocations, QStringList{QString()});
            EXPECT_FALSE(debugLog.contains(QStringLiteral("Serial Port Being Used")));
        }
    }
}

// Method and port are those of the valid "tunnel" case above. The address is present too, but
// under another key, so a true result would mean that key had been read.
TEST_F(MenuCommandsTest, TheUnusedTunnelIPAddressKeyIsNotRead) {
    Preferences::setIntegerValue(QStringLiteral("ConnectionMethod"), 3);
    Preferences::setIntegerValue(QStringLiteral("TunnelPort"), 6784);
    Preferences::setStringValue(QStringLiteral("TunnelIPAddress"), QStringLiteral("10.0.0.5"));
    EXPECT_FALSE(app->IsSetupValid());
}
} // namespace
