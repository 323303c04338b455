/*
 * Checks what the mail engine writes to its queue, the t_email table, when it is asked for a
 * message. Each test adds recipients, sets the station's state or the stored templates, asks for a
 * mode-change, test or reminder message and reads the new rows back. The text is composed as the
 * row is queued, so templates, station state and clock have to be in place before the engine is
 * called. The reminder tests build on the same helpers and add a recipient with a Monday window,
 * since a reminder also depends on the time of day.
 */
#include "mail/MailEngineFixture.h"

#include "datafile/clsT_Comm.h"
#include "datafile/clsT_EMail.h"
#include "datafile/clsT_Setup.h"
#include "datafile/clsT_UserProfile.h"
#include "monitor/MailAlarmStateMailer.h"
#include "monitor/clsAlarmStateTimer.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

class MailComposeTest : public MailEngineFixture {
protected:
    void SetUp() override {
        MailEngineFixture::SetUp();
        makeEngine();
    }

    struct Row {
        QString recipient, subject, text, html;
        qint64 count = -1;
        QString generated;
    };
    // Every queue row, oldest id first.
    std::vector<Row> rows() const {
        std::vector<Row> list;
        // Takes the row count as the highest id, which holds only while ids start at 1 and no row
        // has been deleted. After a deletion the newest rows would go unread.
        const qint64 n = rowCount(QStringLiteral("t_email"));
        for (qint64 id = 1; id <= n; ++id) {
            Row r;
            r.recipient = emailCell(id, "recipient").toString();
            r.subject = emailCell(id, "subject").toString();
            r.text = emailCell(id, "textbody").toString();
            r.html = emailCell(id, "HTMLbody").toString();
            r.count = emailCell(id, "count").toLongLong();
            r.generated = emailCell(id, "generated").toString();
            list.push_back(r);
        }
        return list;
    }

    void setTemplates(qint64 kind, const QString& subject, const QString& message,
                      const QString& shortMessage) {
        auto setup = gDataFile::clsT_Setup::Get();
        switch (kind) {
        case clsMail::AlarmEnter:
            setup->sAlarmEnterSubject = subject;
            setup->sAlarmEnterMessage = message;
            setup->sAlarmEnterMessage_Short = shortMessage;
            break;
        case clsMail::FailureEnter:
            setup->sFailureEnterSubject = subject;
            setup->sFailureEnterMessage = message;
            setup->sFailureEnterMessage_Short = shortMessage;
            break;
        case clsMail::AlarmState:
            setup->sAlarmStateSubject = subject;
            setup->sAlarmStateMessage = message;
            setup->sAlarmStateMessage_Short = shortMessage;
            break;
        // A kind without a case here fails the test. FAIL() returns from this helper alone, before
        // Save(), so the calling test runs on with the stored templates unchanged.
        default:
            FAIL() << "no templates for kind " << kind;
        }
        setup->Save();
    }

    // Formats the fixture's clock with the engine's own function, so the tests check where the
    // stamp stands in a body and not how it is written.
    QString stamp() const { return clsMail::TimeStampText(Clock::currentDateTime()); }
};

TEST_F(MailComposeTest, AlarmEntryQueuesShortPlainAndHtmlRowsFromTheDefaultTemplates) {
    addRecipient("html@x.com", false, true);
    addRecipient("plain@x.com");
    addRecipient("short@x.com", true);
    addRecipient("both@x.com", true, true);

    // The arguments are the kind of mail, the new mode, the mode before it and a reason. Here the
    // station goes from mode 0 to mode 1.
    engine->AddMessage(clsMail::AlarmEnter, 1, 0, {});

    const auto list = rows();
    // Fatal, because the indexing below would otherwise read past the end of the list.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].recipient, "short@x.com,both@x.com") << "in the order of the selection";
    EXPECT_EQ(list[1].recipient, "plain@x.com");
    EXPECT_EQ(list[2].recipient, "html@x.com");
    for (const Row& r : list) {
        EXPECT_EQ(r.subject, "Kestrow Alarm");
        EXPECT_EQ(r.count, 0) << "the first pump run of an engine only gives up old rows";
        EXPECT_EQ(r.generated, "2024-06-03 12:00:00");
    }
    EXPECT_TRUE(list[0].html.isEmpty());
    EXPECT_TRUE(list[1].html.isEmpty());
    EXPECT_EQ(list[2].text, list[1].text);
    // %E is still in the queued body: it takes the row's id, and the delivery tests show it filled
    // in as the row is sent.
    EXPECT_EQ(list[1].text, "Kestrow Alarm\r\nTime Stamp: " + stamp() +
                                "\r\nSystem Mode:  Alarm\r\nLocation: Field 7\r\n\r\nEMail ID: %E");
    // The two line ends before "EMail ID" in the plain text become a single br tag here.
    EXPECT_EQ(list[2].html, "<html><body bgcolor=\"#FF0000\">Kestrow Alarm<br>Time Stamp: " + stamp() +
                                "<br>System Mode:  Alarm<br>Location: Field 7<br>EMail ID: %E</html>");
}

TEST_F(MailComposeTest, InsufficientDataAddsTheNoteToEveryBody) {
    addRecipient("short@x.com", true);
    addRecipient("html@x.com", false, true);
    station.dataInsufficient = true;

    engine->AddMessage(clsMail::AlarmEnter, 1, 0, {});

    const auto list = rows();
    ASSERT_EQ(list.size(), 2u);
    const QString note = "\r\nNote:  Software activated within past 30 minutes.";
    EXPECT_TRUE(list[0].text.endsWith(note)) << list[0].text.toStdString();
    EXPECT_TRUE(list[1].text.endsWith(note));
    // In HTML the note goes in front of the closing html tag, so the document still ends properly.
    EXPECT_TRUE(list[1].html.endsWith("<br>Note:  Software activated within past 30 minutes.</html>"));
}

// Placeholders are replaced step by step over the text as it then stands. With the location "at %S
// min", %L first gives "at %S min" and the later %S step turns that into "at 30 min".
TEST_F(MailComposeTest, PlaceholdersFollowTheirOrderAndLetterCase) {
    struct Case {
        const char* name;
        QString message;
        QString locationName;
        QString expected;
    };
    // Counts over the last 30 minutes: one of each code, and one too old to count.
    const QDateTime now = Clock::currentDateTime();
    // The three recent rows give C3 W2 A1: the counts overlap, %C taking in all three codes and %W
    // two of them. The row 31 minutes old lies outside the 30 minutes and would raise %C to 4 if
    // it counted.
    gDataFile::clsT_Comm::AddComm("", "UA", now.addSecs(-60), false);
    gDataFile::clsT_Comm::AddComm("", "UW", now.addSecs(-120), false);
    gDataFile::clsT_Comm::AddComm("", "UC", now, false);
    gDataFile::clsT_Comm::AddComm("", "UA", now.addSecs(-31 * 60), false);
    // In "%G%F." the %F is replaced by nothing while %G stays, which leaves "%G.".
    const std::vector<Case> cases = {
        {"letter case", "%t|%m|%l", "Field", stamp() + "|Alarm|Field"},
        {"repeated", "%M %M %m", "Field", "Alarm Alarm Alarm"},
        {"counts", "C%C W%W A%A", "Field", "C3 W2 A1"},
        {"minutes", "^1 %s", "Field", "30 30"},
        {"next change stays in mode-change mails", "%G%F.", "Field", "%G."},
        {"unknown placeholder stays", "%Q %E %", "Field", "%Q %E %"},
        {"text put in by an earlier step is open to later ones", "%L", "at %S min", "at 30 min"},
        {"text put in by a later step is not", "%S", "%L", "30"},
    };
    // One plain recipient keeps each message to one row, so before + 1 is both the new row count
    // and the new row's id.
    addRecipient("plain@x.com");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        station.locationName = c.locationName;
        setTemplates(clsMail::AlarmEnter, "Subject %T", c.message, {});
        const qint64 before = rowCount("t_email");
        engine->AddMessage(clsMail::AlarmEnter, 1, 0, {});
        ASSERT_EQ(rowCount("t_email"), before + 1);
        EXPECT_EQ(emailCell(before + 1, "textbody").toString(), c.expected);
        EXPECT_EQ(emailCell(before + 1, "subject").toString(), "Subject %T")
            << "subjects are never substituted";
    }
}

TEST_F(MailComposeTest, HtmlBodyIsEscapedAndLineBreaksCollapseInOnePass) {
    addRecipient("html@x.com", false, true);
    // Markup in the location name has to arrive as visible text, not as tags of the mail.
    station.locationName = "A & <b>B</b>";
    // Two line ends in a row give one br tag, whichever style they have, and a single one gives
    // one too. The four after x give two tags and not one, because what a replacement leaves is
    // not collapsed again.
    setTemplates(clsMail::AlarmEnter, "s", "%L\r\n\r\nx\n\n\n\ny\rz", {});

    engine->AddMessage(clsMail::AlarmEnter, 1, 0, {});

    EXPECT_EQ(emailCell(1, "HTMLbody").toString(),
              "<html><body bgcolor=\"#FF0000\">A &amp; &lt;b&gt;B&lt;/b&gt;<br>x<br><br>y<br>z</html>");
}

TEST_F(MailComposeTest, ModeGivesTheModeTextAndTheBodyColour) {
    struct Case {
        qint64 mode;
        int selfTest, battery, communication;
        QString modeText;
        QString bodyStart;
    };
    // In mode -1 the flags choose the text: 0 means failed, and the first failed one counts in the
    // order self test, battery, communication. All three at 0 therefore name the sensor test, and
    // all at -1 give the recovery text. Mode 5 has no text and, like -1, no body tag.
    const std::vector<Case> cases = {
        {1, 1, 1, 1, "Alarm", "<html><body bgcolor=\"#FF0000\">"},
        {2, 1, 1, 1, "Warning", "<html><body bgcolor=\"#FF8000\">"},
        {3, 1, 1, 1, "Caution", "<html><body bgcolor=\"#FFFF66\">"},
        {0, 1, 1, 1, "No Lightning Detected", "<html><body bgcolor=\"#00FF00\">"},
        {5, 1, 1, 1, "", "<html>|"},
        {-1, 0, 0, 0, "Hourly Sensor Test Failed", "<html>|"},
        {-1, 1, 0, 0, "Sensor Battery is Low", "<html>|"},
        {-1, -1, -1, 0, "No Hourly Message from Sensor", "<html>|"},
        {-1, -1, -1, -1, "Kestrow System Recovered from Error", "<html>|"},
    };
    addRecipient("html@x.com", false, true);
    // The bar marks where the template's own text begins, so a body starting with the html tag and
    // the bar is one without a coloured body tag.
    setTemplates(clsMail::AlarmEnter, "s", "|%M", {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        station.selfTest = c.selfTest;
        station.battery = c.battery;
        station.communication = c.communication;
        const qint64 before = rowCount("t_email");
        engine->AddMessage(clsMail::AlarmEnter, c.mode, 0, {});
        ASSERT_EQ(rowCount("t_email"), before + 1);
        EXPECT_EQ(emailCell(before + 1, "textbody").toString(), "|" + c.modeText);
        EXPECT_TRUE(emailCell(before + 1, "HTMLbody").toString().startsWith(c.bodyStart))
            << emailCell(before + 1, "HTMLbody").toString().toStdString();
    }
}

TEST_F(MailComposeTest, FailureReasonReplacesTheSubjectOnlyForSystemFailure) {
    addRecipient("plain@x.com");
    setTemplates(clsMail::FailureEnter, "Template subject", "m", "s");
    // Three rows separate the two conditions: mode -1 with a reason, mode -1 without one, and mode
    // 1, where a reason is given but dropped.
    engine->AddMessage(clsMail::FailureEnter, -1, 0, "Sensor Comm FAIL");
    engine->AddMessage(clsMail::FailureEnter, -1, 0, {});
    engine->AddMessage(clsMail::FailureEnter, 1, 0, "ignored");
    EXPECT_EQ(emailCell(1, "subject").toString(), "Sensor Comm FAIL");
    EXPECT_EQ(emailCell(2, "subject").toString(), "Template subject");
    EXPECT_EQ(emailCell(3, "subject").toString(), "Template subject");
}

TEST_F(MailComposeTest, NothingIsQueuedWithoutRecipientsOrWithEMailOff) {
    engine->AddMessage(clsMail::AlarmEnter, 1, 0, {});
    EXPECT_EQ(rowCount("t_email"), 0);

    // With a recipient present, e-mail being off is the cause left for an empty queue. The
    // mode-change, test and reminder calls are each tried.
    addRecipient("plain@x.com");
    configure("127.0.0.1", 25, false, false);
    engine->AddMessage(clsMail::AlarmEnter, 1, 0, {});
    engine->AddTestMessage();
    engine->AddAlarmStateMessage("plain@x.com", 1, 1);
    EXPECT_EQ(rowCount("t_email"), 0);
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

TEST_F(MailComposeTest, HugeTemplateIsQueuedWhole) {
    addRecipient("plain@x.com");
    const QString big = QString("%M line of a long template\r\n").repeated(20000);
    setTemplates(clsMail::AlarmEnter, "s", big, {});
    engine->AddMessage(clsMail::AlarmEnter, 1, 0, {});
    const QString text = emailCell(1, "textbody").toString();
    // Each line grows from 28 to 31 characters as %M becomes "Alarm", so 20000 lines have to come
    // back as 620000 characters. A cut anywhere on the way to the database would show in the size.
    EXPECT_EQ(text.size(), QString("Alarm line of a long template\r\n").size() * 20000);
    EXPECT_FALSE(text.contains("%M"));
}

TEST_F(MailComposeTest, TestMessageGoesToTestRecipientsInAddressOrder) {
    addRecipient("b@y.com", false, false, true);
    addRecipient("c@z.com", false, false, false);
    addRecipient("a@x.com", true, true, true);

    engine->AddTestMessage();

    ASSERT_EQ(rowCount("t_email"), 1);
    EXPECT_EQ(emailCell(1, "recipient").toString(), "a@x.com,b@y.com");
    EXPECT_EQ(emailCell(1, "subject").toString(), "TEST ONLY - Fulgara Email");
    EXPECT_EQ(emailCell(1, "textbody").toString(),
              "This is a test of the Fulgara Email System.  You may disregard this message.");
    EXPECT_EQ(emailCell(1, "HTMLbody").toString(), "");
    EXPECT_EQ(emailCell(1, "count").toLongLong(), 0);
}

// ---- reminders ----

class ReminderTest : public MailComposeTest {
protected:
    void SetUp() override {
        MailComposeTest::SetUp();
        setTemplates(clsMail::AlarmState, "Still %L", "long %M %G%F|%A", "short %M");
        addReminderRecipient("r@x.com", false);
    }

    // Monday 08:00 to 17:30 only, every 15 minutes.
    void addReminderRecipient(const QString& address, bool useShort) {
        gDataFile::clsT_UserProfile r;
        r.sEmail = address;
        r.bUseShortVersion = useShort;
        // Set for each recipient made here, so the empty HTML body checked below shows that
        // reminders do not follow this setting.
        r.bUseHTML = true;
        r.iAlarmStatusFrequency = 15;
        r.iMondayBegin = 8;
        r.iMondayBeginMinutes = 0;
        r.iMondayEnd = 17;
        r.iMondayEndMinutes = 30;
        r.bTuesday = false;
        r.Save();
    }
    // 3 June 2024 is a Monday, the day whose window the helper above sets.
    void setMonday(int hour, int minute, int second = 0) {
        clock.set(QDateTime(QDate(2024, 6, 3), QTime(hour, minute, second)));
    }
};

TEST_F(ReminderTest, QueuedInsideTheMinuteWindowOfTheDay) {
    struct Case {
        QTime at;
        bool queued;
    };
    // The window works in whole minutes: 17:30:59 still counts as 17:30 and is queued, while
    // 17:31:00 is not.
    const std::vector<Case> cases = {
        {QTime(7, 59, 59), false}, {QTime(8, 0, 0), true},    {QTime(9, 15, 0), true},
        {QTime(17, 30, 59), true}, {QTime(17, 31, 0), false}, {QTime(23, 0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.toString().toStdString());
        clock.set(QDateTime(QDate(2024, 6, 3), c.at));
        const qint64 before = rowCount("t_email");
        engine->AddAlarmStateMessage("r@x.com", 1, 1);
        EXPECT_EQ(rowCount("t_email"), before + (c.queued ? 1 : 0));
    }
}

TEST_F(ReminderTest, OnePlainRowWithTheLongOrShortText) {
    addReminderRecipient("s@x.com", true);
    setMonday(9, 15);
    engine->AddAlarmStateMessage("r@x.com", 1, 0);
    engine->AddAlarmStateMessage("s@x.com", 1, 0);
    ASSERT_EQ(rowCount("t_email"), 2);
    EXPECT_EQ(emailCell(1, "recipient").toString(), "r@x.com");
    EXPECT_EQ(emailCell(1, "subject").toString(), "Still %L");
    // "long %M %G%F|%A" becomes "long Alarm |0". Both %G and %F vanish here, though a mode-change
    // mail keeps %G, and %A is 0 because the test stored no alarm.
    EXPECT_EQ(emailCell(1, "textbody").toString(), "long Alarm |0") << "%G and %F are empty in reminders";
    EXPECT_EQ(emailCell(1, "HTMLbody").toString(), "");
    EXPECT_EQ(emailCell(2, "textbody").toString(), "short Alarm");
}

TEST_F(ReminderTest, NothingForUnknownSharedOrUnsubscribedAddressesOrAnOffDay) {
    // Two profiles share this address, and a reminder to it is dropped rather than composed from
    // one of them.
    addReminderRecipient("twice@x.com", false);
    addReminderRecipient("twice@x.com", false);
    addRecipient("never@x.com", false, false, false, 0);
    // 9:15 lies inside the Monday window of the profiles made by the helper, so the time of day is
    // not what keeps their reminders out of the queue.
    setMonday(9, 15);
    engine->AddAlarmStateMessage("nobody@x.com", 1, 0);
    engine->AddAlarmStateMessage("twice@x.com", 1, 0);
    engine->AddAlarmStateMessage("never@x.com", 1, 0);
    clock.set(QDateTime(QDate(2024, 6, 4), QTime(9, 15))); // Tuesday, switched off
    engine->AddAlarmStateMessage("r@x.com", 1, 0);
    EXPECT_EQ(rowCount("t_email"), 0);
}

TEST_F(ReminderTest, WindowEndingAtMidnightHoldsNothingAfterTheDayBegins) {
    auto r = gDataFile::clsT_UserProfile::FindByEMail("r@x.com");
    // An end of 0:00 means the first minute of the day and not midnight at its close. With the
    // begin at 0:00 too, the window is one minute long: 0:00:30 is inside and 0:01 is outside.
    r->iMondayBegin = 0;
    r->iMondayEnd = 0;
    r->iMondayEndMinutes = 0;
    r->Save();
    setMonday(0, 0, 30);
    engine->AddAlarmStateMessage("r@x.com", 1, 0);
    EXPECT_EQ(rowCount("t_email"), 1);
    setMonday(0, 1);
    engine->AddAlarmStateMessage("r@x.com", 1, 0);
    EXPECT_EQ(rowCount("t_email"), 1);
}

TEST_F(ReminderTest, FailureModeTextTakesTheLastFailedState) {
    setMonday(9, 15);
    // Battery and communication have both failed and the reminder names communication. A
    // mode-change mail names the battery in that state, so the two kinds rank the failures
    // differently.
    station.battery = 0;
    station.communication = 0;
    addReminderRecipient("s@x.com", true);
    engine->AddAlarmStateMessage("s@x.com", -1, 0);
    // With neither of them failed any more, mode -1 falls back to the general text.
    station.battery = 1;
    station.communication = 1;
    engine->AddAlarmStateMessage("s@x.com", -1, 0);
    EXPECT_EQ(emailCell(1, "textbody").toString(), "short No Hourly Message from Sensor");
    EXPECT_EQ(emailCell(2, "textbody").toString(), "short Kestrow System Is Not Working");
}

} // namespace

namespace {

// The alarm-state timer of a recipient, joined to the engine as the station joins them.
TEST_F(ReminderTest, TheTimerOfARecipientQueuesItsRemindersThroughTheEngine) {
    MailAlarmStateMailer mailer(*engine);
    clsAlarmStateTimer timer("r@x.com", 15, mailer, [] { return qint64(1); });
    setMonday(9, 0);
    // The clock moves before each MinuteAdd, so the calls fall on 9:01 to 9:30, all inside the
    // Monday window, and the reminders come at 9:15 and 9:30.
    for (int minute = 1; minute <= 30; ++minute) {
        clock.advance(60);
        timer.MinuteAdd();
    }
    ASSERT_EQ(rowCount("t_email"), 2) << "minutes 15 and 30";
    EXPECT_EQ(emailCell(1, "recipient").toString(), "r@x.com");
    EXPECT_EQ(emailCell(2, "recipient").toString(), "r@x.com");
}

} // namespace
