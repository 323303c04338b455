// A switch of the e-mail setup holding a value another program wrote: the check before a send
// and the send read it one way, so a message either goes as the setup says, or stops at the
// check with the setting it lacks, never at the server with a reason that does not fit.

#include "mail/MailEngineFixture.h"
#include "support/ForeignSwitchValues.h"

#include <gtest/gtest.h>

namespace {

class MailSetupSwitchesTest : public MailEngineFixture {
protected:
    qint64 logged(const QString& pattern) const {
        return cell("SELECT COUNT(*) FROM t_log WHERE logmessage LIKE ?", {pattern}).toLongLong();
    }
};

// Each switch in turn holds the foreign value; the others are off but for e-mail itself, and
// no user name or password is stored. A switch read as on turns e-mail on, or asks for the
// login that the server would be sent; read as off, the message goes without it.
TEST_F(MailSetupSwitchesTest, TheCheckAndTheSendReadEachSwitchOneWay) {
    addRecipient("a@x.com");
    enum Switch { Enabled, TestMode, Authentication, Secure };
    const auto& columns = kSetupSwitchColumns;
    for (const Switch s : {Enabled, TestMode, Authentication, Secure}) {
        for (const ForeignSwitchValue& v : foreignSwitchValues()) {
            SCOPED_TRACE(std::string(columns[s]) + " " + v.name);
            db().SQLExecute("DELETE FROM t_email");
            db().SQLExecute("DELETE FROM t_log");
            db().SQLExecute("UPDATE t_setup SET EMailEnabled = ?, EMailTestMode = 0, "
                            "EMailAuthenticationRequired = 0, EMailSecureConnection = 0, EMailUserName = '', "
                            "EMailPassword = NULL",
                            {s == Enabled || s == TestMode ? 0 : 1});
            db().SQLExecute(QStringLiteral("UPDATE t_setup SET %1 = ?").arg(QLatin1String(columns[s])), {v.value});
            clients.clear();
            makeEngine();
            engine->bEMailCheckedForOldMessaged = true;

            engine->AddMessage(clsMail::AlarmEnter, 1, 0, {});

            const bool needsLogin = (s == Authentication || s == Secure) && v.reading;
            const bool sends = (s == Enabled || s == TestMode) ? v.reading : !needsLogin;
            EXPECT_EQ(cell("SELECT COUNT(*) FROM t_email").toInt(), sends ? 1 : 0);
            EXPECT_EQ(logged("Email Configuration Error: %Username%"), needsLogin ? 1 : 0)
                << logLines().join('\n').toStdString();
            ScriptedClient* client = busyClient();
            EXPECT_EQ(client != nullptr, sends);
            if (client) {
                EXPECT_EQ(client->lastSettings.secure, false);
                EXPECT_EQ(client->lastSettings.requiresAuthentication, false);
                client->reportSent();
            }
            engine.reset();
        }
    }
}

} // namespace
