/*
 * Checks that init points TZ at /etc/localtime when it is unset and keeps a value already there.
 * Both tests change the process's own environment, so each makes a SavedTz first.
 */
#include "platform/ProcessEnvironment.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
// Restores TZ as the test found it.
class SavedTz {
public:
    SavedTz() : mWasSet(qEnvironmentVariableIsSet("TZ")), mValue(qgetenv("TZ")) {}
    ~SavedTz() {
        if (mWasSet)
            qputenv("TZ", mValue);
        else
            qunsetenv("TZ");
    }

private:
    // Kept beside the value, as qgetenv returns an empty array for an unset variable and an empty
    // one alike.
    bool mWasSet;
    QByteArray mValue;
};
} // namespace

TEST(ProcessEnvironment, NamesTheSystemZoneFileWhenTzIsUnset) {
    if (!QFileInfo::exists(QStringLiteral("/etc/localtime")))
        GTEST_SKIP() << "this machine has no system zone file";
    SavedTz saved;
    qunsetenv("TZ");
    ProcessEnvironment::init();
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
}

TEST(ProcessEnvironment, LeavesAZoneTheUserChoseAlone) {
    SavedTz saved;
    qputenv("TZ", "Europe/Berlin");
    ProcessEnvironment::init();
    EXPECT_EQ(qgetenv("TZ"), QByteArray("Europe/Berlin"));
}
