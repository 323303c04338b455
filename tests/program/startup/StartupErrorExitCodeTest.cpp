// A start-up that ends after an error says so to whoever ran the program: its exit code is not 0.
// The error here is one the station cannot go on after: its settings table refuses every new
// row, so the main window's first initialization fails.

#include "ProgramHome.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"

#include <gtest/gtest.h>

namespace {

class StartupErrorExitCodeTest : public ::testing::Test {
protected:
    std::pair<int, QString> runOnce() {
        QProcessEnvironment env = home.environment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.dataHome());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.runFolder());
        return ProgramHome::run(env);
    }
    QString dataFile() const {
        return home.dataHome() + QStringLiteral("/ombrel7/fulgara simulator/Fulgara Data.sqlite");
    }

    ProgramHome home;
};

TEST_F(StartupErrorExitCodeTest, StartUpEndedByAnErrorEndsWithACodeThatIsNotZero) {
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
