// Values another program wrote that the record layer cannot read, where the e-mail needs them:
// a recipient's row, which stops no other recipient's alarm e-mail, and the setup's port, which
// stops each message with its reason, in the log and in the e-mail log, never silently.

#include "mail/MailEngineFixture.h"

#include "core/UnhandledExceptions.h"
#include "datafile/clsT_EMail.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

class MailUnreadableSettingTest : public MailEngineFixture {
protected:
    void SetUp() override {
        MailEngineFixture::SetUp();
        UnhandledExceptions::setHandler([this](const std::exception* error) {
            handled.append(error ? QString::fromUtf8(error->what()) : QStringLiteral("?"));
        });
    }
    void TearDown() override {
        UnhandledExceptions::setHandler({});
        MailEngineFixture::TearDown();
    }
    qint64 logged(const QString& pattern) const {
        return cell("SELECT COUNT(*) FROM t_log WHERE logmessage LIKE ?", {pattern}).toLongLong();
    }
    // The recipients of every queue row, oldest first.
    QStringList recipientsQueued() const {
        return cell("SELECT group_concat(recipient, ' | ') FROM (SELECT recipient FROM t_email ORDER BY "
                    "email_id)")
            .toString()
            .split(" | ", Qt::SkipEmptyParts);
    }

    QStringList handled;
};

// The row of one recipient went bad while the station runs: every other recipient still gets
// the alarm e-mail, and the bad row is said once however many e-mails pass it over.
TEST_F(MailUnreadableSettingTest, RecipientRowThatCannotBeReadStopsNoOtherRecipient) {
    addRecipient("first@x.com");
    addRecipient("bad@x.com");
    addRecipient("last@x.com");
    const struct {
        const char* column;
        const char* value;
    } spoiled[] = {{"AlarmStatusFrequency", "1e300"},
                   {"SaturdayEndMinutes", "-1e300"},
                   {"MondayBegin", "'99999999999999999999'"},
                   {"SundayBegin", "x'01'"},
                   {"MondayEndMinutes", "'abc'"}};
    makeEngine();
    for (const auto& s : spoiled) {
        SCOPED_TRACE(s.column);
        db().SQLExecute("DELETE FROM t_email");
        db().SQLExecute(QStringLiteral("UPDATE t_userprofiles SET %1 = %2 WHERE EMail = 'bad@x.com'")
                            .arg(QLatin1String(s.column), QLatin1String(s.value)));
        const QString stored = cell("SELECT quote(" + QString::fromLatin1(s.column) +
                                    ") FROM t_userprofiles WHERE EMail = 'bad@x.com'")
                                   .toString();

        engine->AddMessage(clsMail::AlarmEnter, 1, 0, {});
        engine->AddMessage(clsMail::AlarmEnter, 1, 0, {});

        EXPECT_EQ(recipientsQueued(), QStringList({"first@x.com,last@x.com", "first@x.com,last@x.com"}));
        EXPECT_EQ(cell("SELECT quote(" + QString::fromLatin1(s.column) +
                       ") FROM t_userprofiles WHERE EMail = 'bad@x.com'")
                      .toString(),
                  stored);
        EXPECT_EQ(logged("A row of t_userprofiles cannot be read %"), 1) << "said once per run";
        EXPECT_TRUE(handled.isEmpty()) << handled.join(" | ").toStdString();
        // Mended, for the next value to spoil it again.
        db().SQLExecute(QStringLiteral("UPDATE t_userprofiles SET %1 = 0 WHERE EMail = 'bad@x.com'")
                            .arg(QLatin1String(s.column)));
    }
}

// The port another program wrote cannot be read: each message the station would send says so,
// in the log and in the e-mail log, with the setting's name; a message queued before goes no
// further and says the same.
TEST_F(MailUnreadableSettingTest, PortThatCannotBeReadStopsEachMessageWithItsReason) {
    addRecipient("first@x.com");
    const qint64 queuedBefore = queueRow("first@x.com", "queued before", Clock::currentDateTime());
    db().SQLExecute("UPDATE t_setup SET EMailPort = 1e300");
    makeEngine();
    engine->bEMailCheckedForOldMessaged = true;

    engine->AddMessage(clsMail::AlarmEnter, 1, 0, {});
    engine->AddMessage(clsMail::AlarmExit, 1, 0, {});
    engine->SendNextMessage();

    const QString reason = "EMail not sent: the setting Port cannot be read. The real number in column "
                           "EMailPort lies beyond the range of a 64-bit integer and cannot be read as one.";
    EXPECT_EQ(logged("Email Configuration Error: " + reason), 2) << logLines().join('\n').toStdString();
    EXPECT_EQ(
        cell("SELECT COUNT(*) FROM t_email WHERE wassent = 0 AND count = 1 AND servermessage = ?", {reason})
            .toLongLong(),
        3)
        << "one row in the e-mail log for each message, and the one queued before";
    EXPECT_EQ(emailCell(queuedBefore, "servermessage").toString(), reason);
    EXPECT_EQ(recipientsQueued(), QStringList({"first@x.com"})) << "only the row queued before has any";
    EXPECT_EQ(cell("SELECT quote(EMailPort) FROM t_setup").toString(), "1.0e+300");
    EXPECT_TRUE(handled.isEmpty()) << handled.join(" | ").toStdString();
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

} // namespace
