/*
 * Runs the application's start-up, restart and shutdown against doubles that write each service
 * call to a log, so the order of steps can be compared as a list. The normal path opens the data
 * file, creates the main window and then initializes its container; the failure tests stop it at
 * the guard against a second instance, the data folder or the data file. Preferences, the opening
 * time and the quit-on-last-window flag belong to the whole process, so fixtures reset what they
 * touch. Dialogs are recorded instead of shown, and their number is part of what is checked.
 */
#include "StartupDoubles.h"

#include "app/shell/App.h"
#include "app/shell/PXR_clsBugReporter.h"
#include "app/shell/Win32Mutex.h"
#include "app/shell/modGlobals_startup.h"
#include "platform/DesktopServices.h"
#include "platform/DialogService.h"
#include "prefs/Preferences.h"
#include "support/FakeClock.h"
#include "support/RecordingDialogService.h"
#include "support/TempDataHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {
// Puts the process-wide state back both before and after each test, since a failed start-up can
// leave the quit flag off and preferences loaded.
class AppStartupTest : public ::testing::Test {
protected:
    AppStartupTest() {
        Preferences::Reset();
        modGlobals::dtmAppOpened = {};
        QGuiApplication::setQuitOnLastWindowClosed(true);
    }
    ~AppStartupTest() override {
        Preferences::Reset();
        clearPendingQuit();
        QGuiApplication::setQuitOnLastWindowClosed(true);
    }

    // Hidden files are listed too, so that a dot file written by a refused start would also be
    // noticed.
    QStringList dataFolderFiles() const {
        return QDir(home.dataFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // The order matters: the temporary data home, the fixed clock and the recording dialogs are in
    // place before the App is built, and they outlast it because members are destroyed in reverse
    // order.
    TempDataHome home;
    FakeClock clock{QDateTime(QDate(2024, 6, 3), QTime(12, 0, 0))};
    RecordingDialogService dialogs;
    StartupServices services;
    App app{services};
};

TEST_F(AppStartupTest, FirstStartOpensDataFileThenCreatesMainWindowForcedToDemo) {
    ASSERT_EQ(app.Event_Open(), App::StartupResult::Ok);

    // The log gives the calls in order: the data file comes before the window, and the container
    // is initialized only after the window exists.
    EXPECT_EQ(services.log, (QStringList{"dbOpen", "createMainWindow(true)", "Initialize(false)"}));
    ASSERT_EQ(services.windows.size(), 1u);
    EXPECT_TRUE(services.windows[0]->isVisible());
    EXPECT_EQ(app.findMainWindow(), services.windows[0].get());
    // The fixed clock makes an exact comparison possible; the stored moment is in local time.
    EXPECT_EQ(modGlobals::dtmAppOpened, clock.now().toLocalTime());
    ASSERT_NE(app.Mutex(), nullptr);
    EXPECT_NE(app.Mutex()->Handle(), 0);
    EXPECT_TRUE(QFileInfo(home.dataFolder()).isDir());
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_TRUE(dialogs.plain.isEmpty());
    // Turned off for start-up, back on once the container is initialized.
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
}

// The data file takes over settings from the preferences when it opens, so they must be
// loaded by then.
TEST_F(AppStartupTest, PreferencesAreLoadedBeforeTheDataFileOpens) {
    // The value is saved and then dropped from memory, so start-up can only get the 3 from the
    // file. The fallback of 1 in the hook would show that the preferences had not been loaded yet.
    Preferences::setIntegerValue(QStringLiteral("ConnectionMethod"), 3);
    Preferences::Save();
    Preferences::Reset();
    qint64 seenByDataFile = 0;
    services.onDbOpen = [&seenByDataFile] {
        seenByDataFile = Preferences::IntegerValue(QStringLiteral("ConnectionMethod"), 1);
    };

    ASSERT_EQ(app.Event_Open(), App::StartupResult::Ok);

    EXPECT_EQ(seenByDataFile, 3);
}

TEST_F(AppStartupTest, CloseSavesThePreferencesLoadedAtStart) {
    ASSERT_EQ(app.Event_Open(), App::StartupResult::Ok);
    Preferences::setIntegerValue(QStringLiteral("ConnectionMethod"), 2);
    // Setting a value changes it only in memory; the file must first appear with Event_Close.
    EXPECT_FALSE(QFile::exists(Preferences::GetPreferenceFile()));

    app.Event_Close();

    EXPECT_TRUE(QFile::exists(Preferences::GetPreferenceFile()));
    // Clears the memory before loading, so the 2 read below must come from the file and not from
    // the value set earlier.
    Preferences::Reset();
    Preferences::Load();
    EXPECT_EQ(Preferences::IntegerValue(QStringLiteral("ConnectionMethod"), 1), 2);
}

TEST_F(AppStartupTest, SecondInstanceIsRefusedBeforeAnyFileIsTouched) {
    // Stands in for the running program by holding the guard under the same identifier before the
    // App tries to get it.
    Win32Mutex running(App::SingleInstanceIdentifier(), false);
    ASSERT_TRUE(running.Obtain());
    const QStringList before = dataFolderFiles();

    EXPECT_EQ(app.Event_Open(), App::StartupResult::Quit);
    // Closing is called even though the start was refused, and it must not write the preferences
    // either: the folder listing is compared after both calls.
    app.Event_Close();

    EXPECT_EQ(dialogs.plain, QStringList{"You can only run one instance of Fulgara Simulator at a time"});
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_TRUE(services.log.isEmpty());
    EXPECT_EQ(app.Mutex(), nullptr);
    EXPECT_FALSE(modGlobals::dtmAppOpened.isValid());
    EXPECT_EQ(dataFolderFiles(), before);
    // The running instance still holds the guard.
    Win32Mutex third(App::SingleInstanceIdentifier(), false);
    EXPECT_FALSE(third.Obtain());
}

TEST_F(AppStartupTest, DataFileThatCannotBeOpenedStopsStartUpWithItsMessage) {
    services.nextDbOpen = AppServices::DbOpenResult::Failed;

    EXPECT_EQ(app.Event_Open(), App::StartupResult::Quit);

    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, "Startup Error");
    EXPECT_EQ(dialogs.asked[0].explanation, "Error Opening Datafile.  Cannot continue.");
    // The log ends at the data file, so neither a window nor a container was attempted after the
    // failure.
    EXPECT_EQ(services.log, QStringList{"dbOpen"});
    EXPECT_EQ(app.findMainWindow(), nullptr);
    // Nothing turned it back on: a program without a window would otherwise linger.
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
}

TEST_F(AppStartupTest, ExceptionBeforeTheMainWindowIsReportedAndEndsStartUp) {
    QStringList opened;
    // Captures the file that would be opened in a desktop program, so the test can see that the
    // report's log file is shown to the user.
    DesktopServices::installOpener([&opened](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    services.dbOpenThrows = true;

    const App::StartupResult result = app.Event_Open();
    // Removed before the checks: the opener refers to a local list and must not stay installed if
    // an ASSERT leaves the test early.
    DesktopServices::installOpener({});

    EXPECT_EQ(result, App::StartupResult::Quit);
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, "An Unknown Error Occurred");
    EXPECT_EQ(dialogs.asked[0].explanation,
              "RuntimeException occurred in UnhandledException\n1: table t_log could not be made");
    EXPECT_EQ(opened, QStringList{PXR_clsBugReporter::LogFilePath()});
    EXPECT_EQ(app.findMainWindow(), nullptr);
}

TEST_F(AppStartupTest, ReadOnlyDataFileQuitsWithoutStartupErrorMessage) {
    // A requested quit ends start-up like a failure does, but the result is kept apart so that no
    // "Startup Error" is added to it.
    services.nextDbOpen = AppServices::DbOpenResult::QuitRequested;

    EXPECT_EQ(app.Event_Open(), App::StartupResult::Quit);

    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_EQ(services.log, QStringList{"dbOpen"});
    EXPECT_EQ(app.findMainWindow(), nullptr);
}

TEST_F(AppStartupTest, SecondRunKeepsOpenMainWindowAndReinitializesItsContainer) {
    ASSERT_EQ(app.Event_Open(), App::StartupResult::Ok);
    StartupMainWindow* main = services.windows.at(0).get();
    main->hide();
    main->show();
    services.log.clear();

    // Runs the initialization again with a main window present. The log then has
    // setBForceDemo(true) where the first start had createMainWindow(true), and the container is
    // initialized a second time.
    EXPECT_TRUE(app.AppInit_InDemo());

    EXPECT_EQ(services.log, (QStringList{"dbOpen", "setBForceDemo(true)", "Initialize(false)"}));
    EXPECT_EQ(services.windows.size(), 1u);
    EXPECT_TRUE(main->isVisible());
}

TEST_F(AppStartupTest, LaterRunWhoseDataFileFailsLeavesTheMainWindowAlone) {
    ASSERT_EQ(app.Event_Open(), App::StartupResult::Ok);
    services.log.clear();
    services.nextDbOpen = AppServices::DbOpenResult::Failed;

    EXPECT_FALSE(app.AppInit_InDemo());

    // A failed run stops after the data file, so the window that is already open gets no further
    // call.
    EXPECT_EQ(services.log, QStringList{"dbOpen"});
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, "Startup Error");
}

TEST_F(AppStartupTest, RestoreMainActsOnEveryMainWindowByAutoSize) {
    services.openMainWindow();
    services.openMainWindow();
    // Two windows are open, so each call appears twice. The value 2 does nothing, 0 passes true,
    // and both 1 and the otherwise unused 7 pass false, which shows that other values are treated
    // like 1.
    const struct {
        int autoSize;
        QStringList expected;
    } cases[] = {
        {2, {}},
        {0, {"RestoreAndBringToFront(true)", "RestoreAndBringToFront(true)"}},
        {1, {"RestoreAndBringToFront(false)", "RestoreAndBringToFront(false)"}},
        {7, {"RestoreAndBringToFront(false)", "RestoreAndBringToFront(false)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.autoSize);
        services.log.clear();
        app.RestoreMain(c.autoSize);
        EXPECT_EQ(services.log, c.expected);
    }
}

TEST_F(AppStartupTest, RestartCommitsClosesMainWindowAndOpensANewOne) {
    ASSERT_EQ(app.Event_Open(), App::StartupResult::Ok);
    StartupMainWindow* old = services.windows.at(0).get();
    services.log.clear();

    app.Restart();

    // The commit has to come before the data file is opened again. The rest equals a first start,
    // including a newly created window, because the old one was closed and is not reused.
    EXPECT_EQ(services.log,
              (QStringList{"commitDatabase", "dbOpen", "createMainWindow(true)", "Initialize(false)"}));
    // The pointer is still valid because the services keep the old window in their list; that is
    // also why the list has two entries.
    EXPECT_FALSE(old->isVisible());
    ASSERT_EQ(services.windows.size(), 2u);
    EXPECT_EQ(app.findMainWindow(), services.windows[1].get());
    // The flag must be on again after a restart, or closing the new window would not end the
    // program.
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
}

TEST(StandardInitializeTest, ReturnsTrueWhateverItsArgument) {
    for (bool argument : {false, true}) {
        TempDataHome home;
        RecordingDialogService dialogs;
        StartupServices services;
        App app(services);
        Preferences::Reset();
        // The function is given no App, so the "dbOpen" entry in the log shows that it reached the
        // one built just above.
        EXPECT_TRUE(modGlobals::StandardInitialize(argument));
        EXPECT_EQ(services.log.first(), "dbOpen");
    }
    Preferences::Reset();
}

// The data folder under a data home that is a plain file: it cannot be made.
class DataFolderBlockedTest : public ::testing::Test {
protected:
    DataFolderBlockedTest() {
        // The variables are recorded before any of them is changed, so the destructor can restore
        // the environment of the whole process.
        saveEnv("FULGARA_DATA_HOME");
        saveEnv("XDG_DATA_HOME");
        saveEnv("XDG_RUNTIME_DIR");
        qunsetenv("FULGARA_DATA_HOME");
        QDir(dir.path()).mkdir("run");
        // This line only names the path; the file is created by the open call further down, which
        // needs the data directory made in between.
        QFile blocker(dir.path() + "/data/ombrel7");
        QDir(dir.path()).mkdir("data");
        // A plain file now occupies the name ombrel7 under XDG_DATA_HOME, so no folder can be
        // created with that name or below it. This works for every user, unlike taking away write
        // permission, which root would bypass.
        blocker.open(QIODevice::WriteOnly);
        qputenv("XDG_DATA_HOME", (dir.path() + "/data").toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", (dir.path() + "/run").toLocal8Bit());
        Preferences::Reset();
    }
    ~DataFolderBlockedTest() override {
        // A null value means that the variable was not set, so it is removed again instead of
        // being set to an empty text.
        for (const auto& [name, value] : saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        Preferences::Reset();
        clearPendingQuit();
    }
    // Keeps the name as a bare pointer, so it must outlive the fixture, as the string literals
    // passed here do.
    void saveEnv(const char* name) {
        saved.push_back({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
    }

    QTemporaryDir dir;
    std::vector<std::pair<const char*, QByteArray>> saved;
};

TEST_F(DataFolderBlockedTest, StartUpEndsWithPreferencesLocationMessageBeforeReadingAnything) {
    RecordingDialogService dialogs;
    StartupServices services;
    App app(services);

    EXPECT_EQ(app.Event_Open(), App::StartupResult::Quit);
    app.Event_Close();

    // Counted after both calls, so closing after the failed start must not bring up a second
    // message.
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, "Error Creating Preferences Location");
    EXPECT_EQ(dialogs.asked[0].explanation, "There was an error creating the data folder.  Cannot continue.");
    // Without a data folder, start-up has to end before the data file is even tried.
    EXPECT_TRUE(services.log.isEmpty());
    EXPECT_EQ(app.findMainWindow(), nullptr);
}
} // namespace
