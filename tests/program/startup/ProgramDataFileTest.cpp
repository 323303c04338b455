#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"
#include "ProgramHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// The built program run as a user runs it, with a data home of its own; it leaves as soon as
// start-up is done, and writes its boxes to stderr.
class ProgramDataFileTest : public ::testing::Test {
protected:
    // The program's exit code and what it wrote to stderr.
    std::pair<int, QString> runOnce() {
        QProcessEnvironment env = home.environment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.dataHome());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.runFolder());
        return ProgramHome::run(env);
    }

    QString dataFile() const {
        return home.dataHome() + QStringLiteral("/ombrel7/fulgara simulator/Fulgara Data.sqlite");
    }
    QString cell(const QString& sql) const {
        auto reader = SQLiteDatabase::Open(dataFile(), SQLiteDatabase::Mode::ReadOnly);
        RecordSet rs = PXR_Database::SQLSelectRaiseOnError(*reader, sql);
        return rs.AfterLastRow() ? QString() : rs.StringValue(1);
    }

    ProgramHome home;
};

TEST_F(ProgramDataFileTest, FirstStartCreatesTheDataFileAndARestartKeepsIt) {
    const auto [code, err] = runOnce();
    ASSERT_EQ(code, 0) << err.toStdString();
    ASSERT_TRUE(QFileInfo(dataFile()).isFile()) << err.toStdString();
    EXPECT_EQ(QFileInfo(dataFile()).permissions() & 0x0077, 0) << "group and others have no access";
    EXPECT_EQ(cell(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'")),
              QStringLiteral("10"));
    const QString schema = cell(QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master"));

    const auto [again, againErr] = runOnce();
    ASSERT_EQ(again, 0) << againErr.toStdString();
    EXPECT_EQ(cell(QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master")), schema);
    EXPECT_EQ(cell(QStringLiteral("SELECT group_concat(VarName || '=' || VarValue) FROM t_sysvar")),
              QStringLiteral("table_version=4"));
    // The station logs each start of its own; the data file's write test leaves nothing.
    EXPECT_EQ(cell(QStringLiteral(
                  "SELECT COUNT(*) FROM t_log WHERE LogMessage <> 'System Settings Server Startup'")),
              QStringLiteral("0"));
    EXPECT_EQ(cell(QStringLiteral("SELECT COUNT(*) FROM t_log")), QStringLiteral("2"));
}

TEST_F(ProgramDataFileTest, FileThatIsNotADataFileEndsTheProgramWithItsMessage) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(dataFile()).absolutePath()));
    const QByteArray notes = QByteArrayLiteral("not a database\n").repeated(100);
    {
        QFile file(dataFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(notes);
    }

    const auto [code, err] = runOnce();

    EXPECT_EQ(code, kStartupErrorExitCode);
    EXPECT_TRUE(err.contains(QStringLiteral("Error Opening Datafile.  Cannot continue.")))
        << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("App.AppInit_InDemo"))) << err.toStdString();
    QFile file(dataFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), notes);
}

// A start-up that ends after an error says so to whoever ran the program: its exit code is not 0.
// The error here is one the station cannot go on after: its settings table refuses every new
// row, so the main window's first initialization fails.
TEST_F(ProgramDataFileTest, StartUpEndedByAnErrorEndsWithACodeThatIsNotZero) {
    const auto [first, firstErr] = runOnce();
    ASSERT_EQ(first, 0) << firstErr.toStdString();
    {
        auto db = SQLiteDatabase::Open(dataFile());
        db->SQLExecute(QStringLiteral("DELETE FROM t_settings"));
        db->SQLExecute(QStringLiteral("CREATE TRIGGER refuse_settings BEFORE INSERT ON t_settings "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        ASSERT_FALSE(db->Error()) << db->ErrorMessage().toStdString();
    }

    const auto [code, err] = runOnce();

    EXPECT_EQ(code, kStartupErrorExitCode) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("refused"))) << err.toStdString();
}

} // namespace
