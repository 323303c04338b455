/*
 * Builds what a mail engine test runs on: a data file holding server settings, recipients and
 * waiting mail, and the engine itself. SetUp stores the settings, the test adds its rows and calls
 * makeEngine, and the stopped timer leaves each step to the test. With scripted clients, the
 * fixture notes every client it hands to the engine, so busyClient can find the one holding a
 * message.
 */
#include "mail/MailEngineFixture.h"

#include "datafile/clsT_EMail.h"
#include "datafile/clsT_Setup.h"
#include "datafile/clsT_UserProfile.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"

#include <QTimer>

void MailEngineFixture::SetUp() {
    DataFileFixture::SetUp();
    configure(QStringLiteral("127.0.0.1"), 25);
}

void MailEngineFixture::TearDown() {
    // The engine goes while its data file is still set up; left to the member's destructor, it
    // would outlive the base TearDown.
    engine.reset();
    DataFileFixture::TearDown();
}

void MailEngineFixture::configure(const QString& server, int port, bool enabled, bool testMode) {
    auto setup = gDataFile::clsT_Setup::Get();
    setup->sEMailServer = server;
    setup->iEMailPort = port;
    setup->sEMailFromAddress = QStringLiteral("station@x.com");
    setup->bEMailEnabled = enabled;
    setup->bEMailTestMode = testMode;
    setup->Save();
}

void MailEngineFixture::addRecipient(const QString& address, bool useShort, bool useHtml, bool testFlag,
                                     qint64 reminderMinutes) {
    gDataFile::clsT_UserProfile r;
    r.sEmail = address;
    r.bUseShortVersion = useShort;
    r.bUseHTML = useHtml;
    r.bTestEmail = testFlag;
    r.iAlarmStatusFrequency = reminderMinutes;
    r.Save();
}

qint64 MailEngineFixture::queueRow(const QString& recipients, const QString& body, const QDateTime& generated,
                                   const QString& html) {
    gDataFile::clsT_EMail row;
    row.sFromAddress = QStringLiteral("station@x.com");
    row.sRecipient = recipients;
    row.sSubject = QStringLiteral("Kestrow Alarm");
    row.sTextBody = body;
    row.sHTMLbody = html;
    row.dtmGenerated = generated;
    row.Save();
    return row.iemail_id;
}

void MailEngineFixture::makeEngine(bool realTransport) {
    engine = std::make_unique<clsMail>();
    engine->timer()->stop();
    if (!realTransport) {
        engine->setClientFactoryForTesting([this] {
            auto client = std::make_unique<ScriptedClient>();
            // The flag's address, not its value, so a test can switch refusals on and off for
            // clients already made.
            client->threadsRefused = &threadsRefused;
            // Noted before ownership moves to the engine; the guarded pointer turns null when the
            // client is deleted, hence the null check in busyClient.
            clients.append(client.get());
            return std::unique_ptr<SmtpClient>(std::move(client));
        });
    }
    engine->setOMain(&station);
}

ScriptedClient* MailEngineFixture::busyClient() const {
    for (const auto& client : clients) {
        if (client && client->busy)
            return client;
    }
    return nullptr;
}

QStringList MailEngineFixture::logLines() const {
    auto reader = SQLiteDatabase::Open(dataFilePath(), SQLiteDatabase::Mode::ReadOnly);
    RecordSet rs = PXR_Database::SQLSelectRaiseOnError(
        *reader, QStringLiteral("SELECT logmessage FROM t_log ORDER BY log_id"));
    QStringList lines;
    while (!rs.AfterLastRow()) {
        // Columns count from 1 here: logmessage is the only one selected.
        lines.append(rs.Value(1).toString());
        rs.MoveNext();
    }
    return lines;
}

// The column name is spliced into the SQL because a placeholder can stand only for a value; the id
// is bound.
QVariant MailEngineFixture::emailCell(qint64 id, const QString& column) const {
    return cell(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM t_email WHERE email_id = ?"),
                {id});
}
