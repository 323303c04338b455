/*
 * Runs the application's start-up and shutdown inside the test process, against a real SQLite file
 * in a temporary data home, with doubles for windows and dialogs. The fixture's `run` opens the
 * application, lets a callback act on it, closes it and resets the data-file state, so a test can
 * then read the file through other connections, compare its bytes or start again. The log of
 * service calls shows how far start-up came, and the recorded dialogs show what the user was told.
 * The cases go from new and older files to foreign, full and read-only ones, and to writes that
 * SQLite refuses while the program runs.
 */
#include "program/DataFileServices.h"
#include "shell/StartupDoubles.h"

#include "app/shell/App.h"
#include "app/shell/PXR_clsBugReporter.h"
#include "core/EventGuard.h"
#include "datafile/clsT_Comm.h"
#include "datafile/clsT_EMail.h"
#include "datafile/gDataFile.h"
#include "platform/Clock.h"
#include "platform/DesktopServices.h"
#include "prefs/Preferences.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"
#include "support/FakeClock.h"
#include "support/FileLocks.h"
#include "support/RecordingDialogService.h"
#include "support/TempDataHome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// The program's services with the real data file behind them and doubles for the windows.
class RealDataFileServices final : public AppServices {
public:
    // Logged before the call is passed on, so a failed open leaves its entry too. A log of just
    // "dbOpen" therefore means that start-up reached the data file and stopped there, without
    // making a window.
    DbOpenResult dbOpen() override {
        log << QStringLiteral("dbOpen");
        return data.dbOpen();
    }
    void commitDatabase() override { data.commitDatabase(); }
    QString databaseFilePath() const override { return data.databaseFilePath(); }
    void dbLog_Insert(const QString& message, const QString& location) override {
        data.dbLog_Insert(message, location);
    }
    void ClearLog() override { data.ClearLog(); }
    // The window writes to the same log, which is why "Initialize(false)" follows
    // "createMainWindow" there. The caller gets a plain pointer while `windows` keeps ownership;
    // holding each window by unique_ptr keeps that pointer valid when the vector grows.
    IMainWindow* createMainWindow(bool) override {
        log << QStringLiteral("createMainWindow");
        windows.push_back(std::make_unique<StartupMainWindow>(log));
        windows.back()->container.Initialize(false);
        windows.back()->show();
        return windows.back().get();
    }
    void showPreferences(IMonitorContainer*) override {}
    void showReportManager() override {}

    DataFileServices data;
    // Declared before `windows`, so it is destroyed after the windows that write to it.
    QStringList log;
    std::vector<std::unique_ptr<StartupMainWindow>> windows;
};

class DataFileStartupTest : public ::testing::Test {
protected:
    // Preferences, the data-file state, the quit flag and the opener are shared by the whole
    // process, so each test begins by putting them in a known state. The members are built before
    // this body runs, so the temporary data home is already in place.
    DataFileStartupTest() {
        Preferences::Reset();
        gDataFile::ResetForTesting();
        QGuiApplication::setQuitOnLastWindowClosed(true);
        // Records the path and reports success without opening anything on the desktop. The lambda
        // holds `this`, so the destructor has to take it out again before the fixture is gone.
        DesktopServices::installOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
    }
    // This body runs before the members are destroyed, so the shared state is reset while the
    // temporary home, the clock and the dialog double still exist.
    ~DataFileStartupTest() override {
        DesktopServices::installOpener({});
        gDataFile::ResetForTesting();
        Preferences::Reset();
        clearPendingQuit();
        QGuiApplication::setQuitOnLastWindowClosed(true);
    }

    // One run of the program, from start-up to its end.
    App::StartupResult run(const std::function<void(RealDataFileServices&)>& whileRunning = {}) {
        // Declared before `app`, which refers to it, so the services outlive the application.
        RealDataFileServices services;
        App app(services);
        const App::StartupResult result = app.Event_Open();
        // Copied before the callback and the shutdown, so it holds the calls of start-up alone.
        lastLog = services.log;
        // A start-up that ended in Quit skips the callback but still goes through the close and
        // the reset below. A fatal assertion inside the callback leaves just the callback, so the
        // shutdown follows in that case too.
        if (result == App::StartupResult::Ok && whileRunning)
            whileRunning(services);
        app.Event_Close();
        // Lets the next `run` of the same test open the file afresh, as a new program would.
        gDataFile::ResetForTesting();
        return result;
    }

    QString dataFilePath() const {
        return QDir(home.dataFolder()).filePath(QString::fromUtf8(gDataFile::kDataFileName));
    }
    // Read through a connection of its own.
    QVariant cell(const QString& sql, const QVariantList& values = {}) const {
        // A separate connection sees what has been committed, not what the station's own
        // connection still holds in an open transaction.
        auto reader = SQLiteDatabase::Open(dataFilePath(), SQLiteDatabase::Mode::ReadOnly);
        RecordSet rs = PXR_Database::SQLSelectRaiseOnError(*reader, sql, values);
        // Columns count from 1. No row at all gives an invalid QVariant, which toInt() turns into
        // 0.
        return rs.AfterLastRow() ? QVariant() : rs.Value(1);
    }
    // The first column of each row, in the order of the query. Callers that need several columns
    // join them with || in the SQL, so one string stands for one row.
    QStringList column(const QString& sql) const {
        auto reader = SQLiteDatabase::Open(dataFilePath(), SQLiteDatabase::Mode::ReadOnly);
        QStringList values;
        for (RecordSet rs = PXR_Database::SQLSelectRaiseOnError(*reader, sql); !rs.AfterLastRow();
             rs.MoveNext())
            values << rs.StringValue(1);
        return values;
    }
    // The main file alone, without SQLite's companion files: changes still waiting in a
    // write-ahead log would not show. Empty when the file cannot be opened.
    QByteArray fileBytes() const {
        QFile file(dataFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Empty when there is no log file to open.
    QString errorLog() const {
        QFile file(PXR_clsBugReporter::LogFilePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The first member, so it is set up before the others and removed after them.
    TempDataHome home;
    // Time stands still at 12:00:00 unless a test advances it, so stored dates can be compared to
    // the second.
    FakeClock clock{QDateTime(QDate(2024, 6, 3), QTime(12, 0, 0))};
    RecordingDialogService dialogs;
    QStringList opened;
    QStringList lastLog;
};

TEST_F(DataFileStartupTest, FirstStartCreatesTheDataFileAndStoresLogRows) {
    ASSERT_FALSE(QFileInfo::exists(dataFilePath()));

    const App::StartupResult result = run([this](RealDataFileServices& services) {
        EXPECT_EQ(services.databaseFilePath(), dataFilePath());
        services.dbLog_Insert(QStringLiteral("Program started"), QString());
        services.commitDatabase();
    });

    ASSERT_EQ(result, App::StartupResult::Ok);
    EXPECT_EQ(lastLog, (QStringList{"dbOpen", "createMainWindow", "Initialize(false)"}));
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_TRUE(QFileInfo(dataFilePath()).isFile());
    // The nine tables of the program plus sqlite_sequence, which SQLite itself adds as soon as a
    // table uses AUTOINCREMENT.
    EXPECT_EQ(cell(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'")).toInt(), 10);
    // In SQLite, || gives NULL as soon as one part is NULL. A complete line therefore also shows
    // that the location was stored as text and that isTest was filled in.
    EXPECT_EQ(column(QStringLiteral("SELECT logmessage || '|' || logdate || '|' || location || '|' || isTest "
                                    "FROM t_log")),
              QStringList{"Program started|2024-06-03 12:00:00||0"});
}

TEST_F(DataFileStartupTest, RestartKeepsEverythingStoredAndAddsNothingOfItsOwn) {
    // Neither callback commits, unlike the one in the first-start test: the insert or the shutdown
    // must see to it that the row is kept.
    ASSERT_EQ(run([](RealDataFileServices& s) { s.dbLog_Insert(QStringLiteral("first run"), QString()); }),
              App::StartupResult::Ok);
    // The stored CREATE statements, sorted by name, serve as a fingerprint of the layout: a column
    // or index added by the second start would alter it.
    const QStringList schema = column(QStringLiteral("SELECT sql FROM sqlite_master ORDER BY name"));
    clock.advance(3600);

    ASSERT_EQ(run([](RealDataFileServices& s) { s.dbLog_Insert(QStringLiteral("second run"), QString()); }),
              App::StartupResult::Ok);

    EXPECT_EQ(column(QStringLiteral("SELECT sql FROM sqlite_master ORDER BY name")), schema);
    EXPECT_EQ(column(QStringLiteral("SELECT logmessage || '|' || logdate FROM t_log ORDER BY log_id")),
              (QStringList{"first run|2024-06-03 12:00:00", "second run|2024-06-03 13:00:00"}));
    // The whole table is compared, so a second start that stored its version again as another row
    // would fail here.
    EXPECT_EQ(column(QStringLiteral("SELECT VarName || '=' || VarValue FROM t_sysvar")),
              QStringList{"table_version=4"});
}

// A file an older version left: its rows stay, the missing columns and indexes are added,
// and the next start changes nothing more.
TEST_F(DataFileStartupTest, StartOnAnOlderLayoutUpgradesItInPlace) {
    // No start-up has run yet, so the folder has to be made before SQLite can create a file in it.
    ASSERT_TRUE(QDir().mkpath(home.dataFolder()));
    {
        // The inner block ends this connection before start-up opens the same file.
        auto old = SQLiteDatabase::Open(dataFilePath());
        for (const char* sql : {
                 "PRAGMA journal_mode=DELETE",
                 "CREATE TABLE t_log(log_id integer PRIMARY KEY AUTOINCREMENT, logdate DateTime NOT NULL, "
                 "logmessage text)",
                 "INSERT INTO t_log (logdate, logmessage) VALUES ('2019-03-01 10:00:00', 'one')",
                 "INSERT INTO t_log (logdate, logmessage) VALUES ('2019-03-01 10:05:00', 'two')",
                 "CREATE TABLE t_userprofiles (userprofile_ID INTEGER PRIMARY KEY AUTOINCREMENT, EMail TEXT, "
                 "AlarmEnter Boolean, AlarmExit Boolean, WarningEnter Boolean, WarningExit Boolean, "
                 "CautionEnter Boolean, CautionExit Boolean, FailureEnter Boolean, FailureExit Boolean, "
                 "AlarmStatusFrequency INTEGER, Sunday Boolean, SundayBegin INTEGER, SundayEnd INTEGER, "
                 "Monday Boolean, MondayBegin INTEGER, MondayEnd INTEGER, Tuesday Boolean, TuesdayBegin "
                 "INTEGER, TuesdayEnd INTEGER, Wednesday Boolean, WednesdayBegin INTEGER, WednesdayEnd "
                 "INTEGER, Thursday Boolean, ThursdayBegin INTEGER, ThursdayEnd INTEGER, Friday Boolean, "
                 "FridayBegin INTEGER, FridayEnd INTEGER, Saturday Boolean, SaturdayBegin INTEGER, "
                 "SaturdayEnd INTEGER)",
                 "INSERT INTO t_userprofiles (EMail) VALUES ('a@x.com')",
                 "CREATE TABLE t_email (email_id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,fromAddress "
                 "TEXT, "
                 "recipient TEXT,generated DATETIME,sent DATETIME,subject TEXT,textbody TEXT,HTMLbody TEXT,"
                 "servercode INTEGER,servermessage TEXT, wassent BOOLEAN,count INTEGER);",
             }) {
            // A refused statement is noted in Error() and the loop would go on, so each one is
            // checked. Otherwise a slip in this old layout would surface later as a puzzling
            // upgrade failure.
            old->SQLExecute(QString::fromLatin1(sql));
            ASSERT_FALSE(old->Error()) << sql;
        }
    }

    ASSERT_EQ(run(), App::StartupResult::Ok);

    // Old rows get 0 in the new isTest column and NULL in the new location. quote() turns that
    // NULL into the word NULL; joined as it is, it would make the whole string NULL. Row 1 with
    // the message "one" thus reads "1one0NULL".
    EXPECT_EQ(column(QStringLiteral("SELECT log_id || logmessage || isTest || quote(location) FROM t_log")),
              (QStringList{"1one0NULL", "2two0NULL"}));
    // The table was created above with 32 columns, so the upgrade has to add 17.
    EXPECT_EQ(
        column(QStringLiteral("SELECT name FROM pragma_table_info('t_userprofiles') ORDER BY cid")).size(),
        49);
    EXPECT_EQ(column(QStringLiteral("SELECT EMail || quote(TestEmail) FROM t_userprofiles")),
              QStringList{"a@x.comNULL"});
    // Up from 12 columns in the table created above.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('t_email')")), QStringList{"17"});
    EXPECT_EQ(
        cell(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'commLocMsgOccIDX'")).toInt(),
        1);
    // Taken after the upgrade, not before it: the second start must find nothing left to add.
    const QStringList schema = column(QStringLiteral("SELECT sql FROM sqlite_master ORDER BY name"));

    ASSERT_EQ(run(), App::StartupResult::Ok);
    EXPECT_EQ(column(QStringLiteral("SELECT sql FROM sqlite_master ORDER BY name")), schema);
    EXPECT_EQ(cell(QStringLiteral("SELECT COUNT(*) FROM t_log")).toInt(), 2);
}

// Confirming the system settings runs the start-up step again: the file is opened anew and
// rows written before and after it are all kept.
TEST_F(DataFileStartupTest, RunningStartUpAgainReopensTheFileAndKeepsWriting) {
    // Built by hand instead of through `run`, because the start-up step has to be repeated while
    // the application is still open.
    RealDataFileServices services;
    App app(services);
    ASSERT_EQ(app.Event_Open(), App::StartupResult::Ok);
    services.dbLog_Insert(QStringLiteral("before"), QString());
    const auto first = gDataFile::gDB();

    ASSERT_TRUE(app.AppInit_InDemo());
    services.dbLog_Insert(QStringLiteral("after"), QString());

    EXPECT_NE(gDataFile::gDB(), first);
    // The second pass opens the file again but makes no second window: the existing one is
    // switched and initialized anew. The services' own log is read because `run`, which fills
    // lastLog, is not used here.
    EXPECT_EQ(services.log, (QStringList{"dbOpen", "createMainWindow", "Initialize(false)", "dbOpen",
                                         "setBForceDemo(true)", "Initialize(false)"}));
    // Read while the application is still open, so both rows must have been committed without the
    // help of a shutdown.
    EXPECT_EQ(column(QStringLiteral("SELECT logmessage FROM t_log ORDER BY log_id")),
              (QStringList{"before", "after"}));
    app.Event_Close();
}

// What the kernel holds for the station stays while the step runs again: a lock dropped
// under SQLite's feet would let any other reader of the file delete its live journal.
TEST_F(DataFileStartupTest, RunningStartUpAgainKeepsTheLocksOnTheOpenDataFile) {
    // POSIX record locks belong to the process, and closing any descriptor of a file releases all
    // the locks the process has on it. A start-up step that opened and closed the data file as a
    // plain file would silently drop SQLite's locks, although the connection itself would go on
    // working.
    RealDataFileServices services;
    App app(services);
    ASSERT_EQ(app.Event_Open(), App::StartupResult::Ok);
    services.dbLog_Insert(QStringLiteral("before"), QString());
    const QStringList files = FileLocks::withCompanions(dataFilePath());
    const std::vector<std::string> before = FileLocks::held(::getpid(), files);
    // Guards the comparison below: with no locks held to begin with, two empty lists would be
    // equal and prove nothing.
    ASSERT_GE(before.size(), 2u);

    ASSERT_TRUE(app.AppInit_InDemo());

    // Compared before Event_Close, while the locks are still needed. The reading helpers are left
    // out up to here, so the station's own work is what is measured.
    EXPECT_EQ(FileLocks::held(::getpid(), files), before);
    app.Event_Close();
}

TEST_F(DataFileStartupTest, ClearLogEmptiesTheApplicationLog) {
    ASSERT_EQ(run([](RealDataFileServices& s) {
                  s.dbLog_Insert(QStringLiteral("one"), QString());
                  s.dbLog_Insert(QStringLiteral("two"), QString());
                  s.ClearLog();
              }),
              App::StartupResult::Ok);
    EXPECT_EQ(cell(QStringLiteral("SELECT COUNT(*) FROM t_log")).toInt(), 0);
}

// The data folder, and with it the single-instance lock when the data home is named by
// FULGARA_DATA_HOME, cannot be made: start-up says so, not that another instance runs.
TEST_F(DataFileStartupTest, DataFolderThatCannotBeMadeEndsStartUpWithItsMessage) {
    // A plain file takes the name of a folder on the way to the data folder, so creating the path
    // has to fail, whatever rights the user has.
    QFile blocker(home.path() + QStringLiteral("/ombrel7"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_EQ(run(), App::StartupResult::Quit);

    EXPECT_TRUE(dialogs.plain.isEmpty()) << dialogs.plain.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, "Error Creating Preferences Location");
    EXPECT_EQ(dialogs.asked[0].explanation, "There was an error creating the data folder.  Cannot continue.");
    // The failure comes before the data file's turn: not even "dbOpen" was logged.
    EXPECT_TRUE(lastLog.isEmpty());
}

// A file that is not a data file: start-up ends with its message, the error log tells why,
// and not one byte of the file changes.
TEST_F(DataFileStartupTest, FileThatIsNotADataFileEndsStartUpAndStaysUntouched) {
    ASSERT_TRUE(QDir().mkpath(home.dataFolder()));
    // 31 bytes repeated 200 times make 6200, well beyond SQLite's 100-byte header, so the file is
    // refused for its content and not for being too short.
    const QByteArray notes = QByteArrayLiteral("Station notes, not a database.\n").repeated(200);
    {
        // The block closes the file, which writes out what is still buffered before start-up reads
        // it.
        QFile file(dataFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(notes);
    }

    EXPECT_EQ(run(), App::StartupResult::Quit);

    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, "Startup Error");
    EXPECT_EQ(dialogs.asked[0].explanation, "Error Opening Datafile.  Cannot continue.");
    EXPECT_EQ(fileBytes(), notes);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("not an SQLite database"))) << errorLog().toStdString();
    EXPECT_EQ(lastLog, QStringList{"dbOpen"});
    // Opened for the user to read or send in, as every error-log entry is.
    EXPECT_EQ(opened, QStringList{PXR_clsBugReporter::LogFilePath()});
}

// A file of the data file's name whose tables under the program's names are not the
// program's: start-up ends with its message before anything is written, even the switch of
// an older journal form, and the error log names what does not fit.
struct ForeignLayout {
    const char* name;
    // Run on a file of the current layout, or on an empty one when `alone` is set.
    std::vector<const char*> statements;
    // What the error log names.
    const char* reason;
    bool alone = false;
};

// GoogleTest finds this through the type's namespace and prints the case name; without it, a
// failure would show the raw bytes of the struct.
void PrintTo(const ForeignLayout& layoutCase, std::ostream* out) {
    *out << layoutCase.name;
}

// Keeps failures readable: a mismatch prints two short hex strings instead of two whole database
// files.
QString Sha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

class ForeignLayoutStartupTest : public DataFileStartupTest,
                                 public ::testing::WithParamInterface<ForeignLayout> {};

TEST_P(ForeignLayoutStartupTest, EndsStartUpWithItsMessageAndLeavesEveryByte) {
    // A case that stands alone needs just the folder, and its statements then create the file. The
    // others first let a normal start-up build the current layout, which the statements alter.
    if (GetParam().alone)
        ASSERT_TRUE(QDir().mkpath(home.dataFolder()));
    else
        ASSERT_EQ(run(), App::StartupResult::Ok);
    {
        auto file = SQLiteDatabase::Open(dataFilePath());
        for (const char* sql : GetParam().statements) {
            file->SQLExecute(QString::fromLatin1(sql));
            ASSERT_FALSE(file->Error()) << sql << ": " << file->ErrorMessage().toStdString();
        }
        // Leaving write-ahead logging moves all changes into the main file, so the hash below
        // covers them. It also sets a trap: a start-up that switched the journal form before
        // checking the tables would rewrite the file header and change the hash.
        file->SQLExecute(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    const QString before = Sha256(fileBytes());
    // Dialogs of the preparing run must not count toward the single one expected below.
    dialogs.asked.clear();

    EXPECT_EQ(run(), App::StartupResult::Quit);

    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, "Startup Error");
    EXPECT_EQ(dialogs.asked[0].explanation, "Error Opening Datafile.  Cannot continue.");
    EXPECT_EQ(lastLog, QStringList{"dbOpen"});
    EXPECT_EQ(Sha256(fileBytes()), before);
    EXPECT_TRUE(errorLog().contains(QString::fromLatin1(GetParam().reason))) << errorLog().toStdString();
}

// The first cases replace whole tables; the later ones differ in a detail that would break the
// program's writes or reads. An id that is not the primary key stays NULL when a row is inserted
// without it, and a WITHOUT ROWID table does not number its rows by itself, so such an insert
// fails. Tables, views and indexes share one set of names in SQLite, which is why an index can
// take a table's place. T_SETUP must be reported as t_setup, because SQLite ignores letter case in
// names.
INSTANTIATE_TEST_SUITE_P(
    Files, ForeignLayoutStartupTest,
    ::testing::Values(
        // As found in the field: nothing but a setup table of another program.
        ForeignLayout{"SetupOfAnotherShapeAlone", {"CREATE TABLE t_setup(x)"}, "t_setup", true},
        ForeignLayout{"SysVar", {"DROP TABLE t_sysvar", "CREATE TABLE t_sysvar(x)"}, "t_sysvar"},
        ForeignLayout{"Log", {"DROP TABLE t_log", "CREATE TABLE t_log(x)"}, "t_log"},
        ForeignLayout{"Comm", {"DROP TABLE t_comm", "CREATE TABLE t_comm(x)"}, "t_comm"},
        ForeignLayout{"Mode", {"DROP TABLE t_mode", "CREATE TABLE t_mode(x)"}, "t_mode"},
        ForeignLayout{"Settings", {"DROP TABLE t_settings", "CREATE TABLE t_settings(x)"}, "t_settings"},
        ForeignLayout{
            "Transition", {"DROP TABLE t_transition", "CREATE TABLE t_transition(x)"}, "t_transition"},
        ForeignLayout{"EMail", {"DROP TABLE t_email", "CREATE TABLE t_email(x)"}, "t_email"},
        ForeignLayout{"UserProfiles",
                      {"DROP TABLE t_userprofiles", "CREATE TABLE t_userprofiles(x)"},
                      "t_userprofiles"},
        ForeignLayout{"Setup", {"DROP TABLE t_setup", "CREATE TABLE t_setup(x)"}, "t_setup"},
        // Names match whatever their letter case.
        ForeignLayout{"SetupInCapitals", {"DROP TABLE t_setup", "CREATE TABLE T_SETUP(x)"}, "t_setup"},
        ForeignLayout{"SetupIsAView",
                      {"DROP TABLE t_setup", "CREATE VIEW t_setup AS SELECT * FROM t_settings"},
                      "t_setup"},
        ForeignLayout{"TableNameTakenByAnIndex",
                      {"DROP TABLE t_transition", "CREATE INDEX t_transition ON t_comm (occurred)"},
                      "t_transition"},
        ForeignLayout{"IndexNameTakenByATable", {"DROP INDEX msgIDX", "CREATE TABLE msgIDX(x)"}, "msgIDX"},
        // The program's own columns, with one that no upgrade adds left out.
        ForeignLayout{
            "SetupWithoutAColumnNoUpgradeAdds", {"ALTER TABLE t_setup DROP COLUMN EMailEnabled"}, "t_setup"},
        ForeignLayout{
            "ColumnOfAnotherType",
            {"DROP TABLE t_settings",
             "CREATE TABLE t_settings(settings_id integer PRIMARY KEY AUTOINCREMENT, VarName text NOT "
             "NULL, Location text NOT NULL, VarValue BLOB, isTest BOOLEAN)"},
            "t_settings"},
        ForeignLayout{"IdThatIsNotTheKey",
                      {"DROP TABLE t_mode",
                       "CREATE TABLE t_mode(mode_id integer, start DATETIME, stop DATETIME, mode INTEGER, "
                       "duration DOUBLE, location TEXT, isTest BOOLEAN)"},
                      "t_mode"},
        ForeignLayout{"KeyThatIsNotTheRowId",
                      {"DROP TABLE t_sysvar",
                       "CREATE TABLE t_sysvar(sysvar_id integer PRIMARY KEY, VarName text UNIQUE NOT NULL, "
                       "VarValue text) WITHOUT ROWID"},
                      "t_sysvar"},
        // A column of its own the program could never fill: every insert would fail.
        ForeignLayout{"RequiredColumnOfItsOwn",
                      {"DROP TABLE t_comm",
                       "CREATE TABLE t_comm(comm_id integer PRIMARY KEY AUTOINCREMENT, occurred DATETIME, "
                       "location text, msg text, isTest BOOLEAN, owner text NOT NULL)"},
                      "t_comm"}),
    [](const auto& layoutCase) { return std::string(layoutCase.param.name); });

// A write SQLite refuses while the station runs, by a rule of the user's own schema or at the
// end of a table's id sequence, reaches the application's handling at the event boundary it
// happened in: the dialog and the error log name SQLite's code and text, never a value.
struct RefusedWriteCase {
    const char* name;
    // Run on the station's own connection after start-up, so start-up's check of the layout has
    // already passed.
    std::vector<const char*> prepare;
    std::function<void(RealDataFileServices&)> write;
    // The exception's name, which heads both the dialog and the log entry.
    const char* kind;
    // SQLite's result code, a colon and its message, as in "19: UNIQUE constraint failed:
    // t_log.logmessage".
    const char* reason;
    // Data from the refused row, which must appear in neither report.
    const char* value;
};

void PrintTo(const RefusedWriteCase& writeCase, std::ostream* out) {
    *out << writeCase.name;
}

class RefusedWriteReportTest : public DataFileStartupTest,
                               public ::testing::WithParamInterface<RefusedWriteCase> {};

TEST_P(RefusedWriteReportTest, DialogAndErrorLogNameSQLitesReason) {
    ASSERT_EQ(run([](RealDataFileServices& services) {
                  const auto db = gDataFile::gDB();
                  for (const char* sql : GetParam().prepare) {
                      db->SQLExecute(QString::fromLatin1(sql));
                      ASSERT_FALSE(db->Error()) << sql << ": " << db->ErrorMessage().toStdString();
                  }
                  // Stands in for the event boundary: the exception ends here and is reported.
                  // Without the guard it would leave `run` before the application is closed.
                  EventGuard::run([&services] { GetParam().write(services); });
              }),
              App::StartupResult::Ok);

    const QString kind = QString::fromLatin1(GetParam().kind);
    const QString reason = QString::fromLatin1(GetParam().reason);
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, "An Unknown Error Occurred");
    // Just the beginning is compared, so further text may follow the reason in the dialog.
    EXPECT_TRUE(dialogs.asked[0].explanation.startsWith(kind + " occurred in UnhandledException\n" + reason))
        << dialogs.asked[0].explanation.toStdString();
    const QString log = errorLog();
    // The log separates its lines with CRLF, the dialog with a plain newline, so the same parts
    // are joined differently in the two checks.
    EXPECT_TRUE(log.contains(kind + "\r\nLocation: UnhandledException\r\n" + reason + "\r\n"))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QString::fromLatin1(GetParam().value))) << log.toStdString();
    EXPECT_FALSE(dialogs.asked[0].explanation.contains(QString::fromLatin1(GetParam().value)));
}

// Two ways to make SQLite refuse an otherwise proper row. A unique index gives code 19. An
// AUTOINCREMENT sequence set to 9223372036854775807, the largest 64-bit id, gives code 13, since
// such a table never goes back to smaller ids. sqlite_sequence does not enforce one row per table,
// so the old entry is deleted before the new one goes in.
INSTANTIATE_TEST_SUITE_P(
    Writes, RefusedWriteReportTest,
    ::testing::Values(
        RefusedWriteCase{"LogMessageTwiceUnderAUniqueIndex",
                         {"CREATE UNIQUE INDEX logMessageOnce ON t_log (logmessage)"},
                         [](RealDataFileServices& services) {
                             // The first insert is accepted and puts the message into the index;
                             // the second, with the same text, is the one refused.
                             services.dbLog_Insert(QStringLiteral("Serial port opened"), QString());
                             services.dbLog_Insert(QStringLiteral("Serial port opened"), QString());
                         },
                         "PXR_Database.DatabaseException",
                         "19: UNIQUE constraint failed: t_log.logmessage",
                         "Serial port opened"},
        // The id sequence of an AUTOINCREMENT table at its largest: the next row has no id left.
        RefusedWriteCase{"AlarmEMailWithTheIdsUsedUp",
                         {"DELETE FROM sqlite_sequence WHERE name = 't_email'",
                          "INSERT INTO sqlite_sequence (name, seq) VALUES ('t_email', 9223372036854775807)"},
                         [](RealDataFileServices&) {
                             // Nothing in the message itself breaks a rule, so the missing id is
                             // the reason for the refusal. The recipient is the value that must
                             // stay out of the reports.
                             gDataFile::clsT_EMail mail;
                             mail.sFromAddress = QStringLiteral("station@example.com");
                             mail.sRecipient = QStringLiteral("duty.officer@example.com");
                             mail.dtmGenerated = Clock::currentDateTime();
                             mail.sSubject = QStringLiteral("Kestrow Alarm");
                             mail.sTextBody = QStringLiteral("Alarm entered");
                             mail.Save();
                         },
                         "PXR_ActiveRecord.DatabaseException",
                         "13: database or disk is full",
                         "duty.officer@example.com"},
        RefusedWriteCase{"SensorRowWithTheIdsUsedUp",
                         {"DELETE FROM sqlite_sequence WHERE name = 't_comm'",
                          "INSERT INTO sqlite_sequence (name, seq) VALUES ('t_comm', 9223372036854775807)"},
                         [](RealDataFileServices&) {
                             gDataFile::clsT_Comm::AddComm(QStringLiteral("Kestrow"), QStringLiteral("UA"),
                                                           Clock::currentDateTime(), true);
                         },
                         "PXR_ActiveRecord.DatabaseException",
                         "13: database or disk is full",
                         "Kestrow"}),
    [](const auto& writeCase) { return std::string(writeCase.param.name); });

// The write test meets SQLite's "database or disk is full" (here: the log's ids used up, which
// SQLite reports as a full disk) and says that the disk is full, not that it is read only.
TEST_F(DataFileStartupTest, ADiskWithNoRoomSaysItIsFullAndQuits) {
    // This first run creates the tables, and with them the sqlite_sequence table that the block
    // below changes.
    ASSERT_EQ(run(), App::StartupResult::Ok);
    {
        auto writer = SQLiteDatabase::Open(dataFilePath(), SQLiteDatabase::Mode::ReadWrite);
        writer->SQLExecute(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 't_log'"));
        writer->SQLExecute(
            QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('t_log', 9223372036854775807)"));
        ASSERT_FALSE(writer->Error()) << writer->ErrorMessage().toStdString();
    }
    // Taken once the writer's block has ended, so its change to the sequence is part of what must
    // stay the same.
    const QByteArray before = fileBytes();

    EXPECT_EQ(run(), App::StartupResult::Quit);

    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, "The Disk Is Full");
    EXPECT_TRUE(dialogs.asked[0].explanation.contains(QStringLiteral("no room left")));
    EXPECT_FALSE(dialogs.asked[0].explanation.contains(QStringLiteral("Admin")));
    // The disk is found full during the open itself, before a window is made.
    EXPECT_EQ(lastLog, QStringList{"dbOpen"});
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(DataFileStartupTest, ReadOnlyDataFileShowsItsMessageAndQuits) {
    ASSERT_EQ(run(), App::StartupResult::Ok);
    const QByteArray before = fileBytes();
    // The option makes the open read only whatever account runs the test; permission bits on the
    // file would not hold back root. It is set after the first run, which needs to write in order
    // to create the file.
    gDataFile::OpenOptions options;
    options.readOnly = true;
    gDataFile::SetOpenOptionsForTesting(options);

    EXPECT_EQ(run(), App::StartupResult::Quit);

    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, "The Database File is READ ONLY");
    EXPECT_EQ(lastLog, QStringList{"dbOpen"});
    // Being turned away must leave the file as the first run left it.
    EXPECT_EQ(fileBytes(), before);
}

} // namespace
