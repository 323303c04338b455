/*
 * Pins the default mail texts that ResetMessagesToDefault puts into a setup record, and shows what
 * that reset leaves alone. The expected texts are built from a few shared constants and Message,
 * then matched field by field through a table of member pointers. Two tests work on a record in
 * memory; the last one goes through the data file of the fixture, where a reset counts only after
 * Save. A change to a default text has to be made here as well, line ends included.
 */
#include "DataFileFixture.h"

#include "datafile/clsT_Setup.h"

using gDataFile::clsT_Setup;

namespace {

const QString kShort = QStringLiteral("Time Stamp: %T\r\n\r\nSystem Mode:  %M\r\nLocation: %L");
const QString kAlarmState = QStringLiteral(
    "%L is in Alarm Mode for minimally %F or until %G \nStrikes Detected in the past %S minutes.\n"
    "Caution:\t%C\nWarning:\t%W\nAlarm: \t%A\n\nEMail ID: %E");
const QString kShortAlarmState = QStringLiteral(
    "%L is in Alarm Mode for minimally %F or until %G \nStrikes Detected in the past %S minutes.\n"
    "Caution:\t%C\nWarning:\t%W\nAlarm: \t%A");

// The long enter and exit messages repeat their subject as the first line, so the subject is
// passed in and the rest is shared. No line break follows %E, because the test refuses a text that
// ends in one.
QString Message(const char* subject) {
    return QLatin1String(subject) +
           QStringLiteral("\r\nTime Stamp: %T\r\nSystem Mode:  %M\r\nLocation: %L\r\n\r\nEMail ID: %E");
}

struct TemplateCase {
    QString clsT_Setup::*field;
    QString text;
};

TEST(SetupTemplatesTest, TheDefaultsAreTheseTextsByteForByte) {
    // Checks the two constants before anything is compared with them. They differ by the mail ID
    // part, two line feeds and 12 characters: 125 + 14 = 139.
    ASSERT_EQ(kAlarmState.size(), 139);
    ASSERT_EQ(kShortAlarmState.size(), 125);
    const TemplateCase cases[] = {
        {&clsT_Setup::sAlarmEnterSubject, QStringLiteral("Kestrow Alarm")},
        {&clsT_Setup::sAlarmEnterMessage, Message("Kestrow Alarm")},
        {&clsT_Setup::sAlarmExitSubject, QStringLiteral("Kestrow Mode Change, ALARM EXIT")},
        {&clsT_Setup::sAlarmExitMessage, Message("Kestrow Mode Change, ALARM EXIT")},
        {&clsT_Setup::sWarningEnterSubject, QStringLiteral("Kestrow Warning")},
        {&clsT_Setup::sWarningEnterMessage, Message("Kestrow Warning")},
        {&clsT_Setup::sWarningExitSubject, QStringLiteral("Kestrow Mode Change, WARNING EXIT")},
        {&clsT_Setup::sWarningExitMessage, Message("Kestrow Mode Change, WARNING EXIT")},
        {&clsT_Setup::sCautionEnterSubject, QStringLiteral("Kestrow Caution")},
        {&clsT_Setup::sCautionEnterMessage, Message("Kestrow Caution")},
        {&clsT_Setup::sCautionExitSubject, QStringLiteral("Kestrow Mode Change, CAUTION EXIT")},
        {&clsT_Setup::sCautionExitMessage, Message("Kestrow Mode Change, CAUTION EXIT")},
        {&clsT_Setup::sFailureEnterSubject, QStringLiteral("Kestrow System Is Not Working")},
        {&clsT_Setup::sFailureEnterMessage, Message("Kestrow System Is Not Working")},
        {&clsT_Setup::sFailureExitSubject, QStringLiteral("Kestrow System Recovered from Error")},
        {&clsT_Setup::sFailureExitMessage, Message("Kestrow System Recovered from Error")},
        {&clsT_Setup::sAlarmStateSubject, QStringLiteral("Alarm State")},
        {&clsT_Setup::sAlarmStateMessage, QStringLiteral("Alarm State") + kAlarmState},
        {&clsT_Setup::sAlarmEnterMessage_Short, kShort},
        {&clsT_Setup::sAlarmExitMessage_Short, kShort},
        {&clsT_Setup::sWarningEnterMessage_Short, kShort},
        {&clsT_Setup::sWarningExitMessage_Short, kShort},
        {&clsT_Setup::sCautionEnterMessage_Short, kShort},
        {&clsT_Setup::sCautionExitMessage_Short, kShort},
        {&clsT_Setup::sFailureEnterMessage_Short,
         QStringLiteral("Time Stamp: %T\r\nSystem Failure\r\nLocation: %L")},
        {&clsT_Setup::sFailureExitMessage_Short,
         QStringLiteral("Time Stamp: %T\r\nKestrow System Normal Operation\r\nLocation: %L")},
        {&clsT_Setup::sAlarmStateMessage_Short, kShortAlarmState},
    };
    // Four conditions with enter and exit, each with a subject, a long and a short text, make 24;
    // the alarm state adds three. A new template needs a row above and a new count.
    ASSERT_EQ(std::size(cases), 27u);
    clsT_Setup setup;
    setup.ResetMessagesToDefault();
    for (const TemplateCase& c : cases) {
        // Subjects have no line feed, so the count below compares 0 with 0 for them. For the
        // longer texts, equal counts mean that each line feed has a carriage return before it.
        const QString& text = setup.*c.field;
        EXPECT_EQ(text, c.text);
        EXPECT_FALSE(text.endsWith(QLatin1Char('\n'))) << qPrintable(text);
        // Only the alarm-state texts use bare line feeds.
        if (!text.contains(QLatin1Char('\t')))
            EXPECT_EQ(text.count(QLatin1Char('\n')), text.count(QStringLiteral("\r\n"))) << qPrintable(text);
        else
            EXPECT_FALSE(text.contains(QLatin1Char('\r'))) << qPrintable(text);
    }
    // 13 characters of subject plus 64 of shared text, each line break counted as two.
    EXPECT_EQ(setup.sAlarmEnterMessage.size(), 77);
}

TEST(SetupTemplatesTest, TheResetTouchesNoServerSettingAndNoIdentity) {
    clsT_Setup setup;
    // These values differ from those of an empty record, so a reset that cleared one of them would
    // show.
    setup.iEMailSetup_ID = 12;
    setup.sEMailServer = QStringLiteral("srv");
    setup.iEMailPort = 25;
    setup.bEMailEnabled = true;
    setup.sEMailPassword = QStringLiteral("pw");
    setup.sEMailUserName = QStringLiteral("me");
    setup.ResetMessagesToDefault();
    EXPECT_EQ(setup.iEMailSetup_ID, 12);
    EXPECT_EQ(setup.sEMailServer, QStringLiteral("srv"));
    EXPECT_EQ(setup.iEMailPort, 25);
    EXPECT_TRUE(setup.bEMailEnabled);
    EXPECT_EQ(setup.sEMailPassword, QStringLiteral("pw"));
    EXPECT_EQ(setup.sEMailUserName, QStringLiteral("me"));
}

class SetupTemplatesStoredTest : public DataFileFixture {};

TEST_F(SetupTemplatesStoredTest, AResetNotSavedLeavesTheDataFileAsItWas) {
    auto setup = clsT_Setup::Get();
    setup->sAlarmEnterSubject = QStringLiteral("mine");
    setup->Save();
    // Changes the record in memory alone, so the fresh Get below still reads the stored subject
    // until the second Save.
    setup->ResetMessagesToDefault();
    EXPECT_EQ(clsT_Setup::Get()->sAlarmEnterSubject, QStringLiteral("mine"));
    setup->Save();
    EXPECT_EQ(clsT_Setup::Get()->sAlarmEnterSubject, QStringLiteral("Kestrow Alarm"));
}

} // namespace
