#pragma once

#include "datafile/DataFileFixture.h"
#include "mail/IMailHost.h"
#include "mail/SmtpClient.h"
#include "mail/SmtpMessage.h"
#include "mail/SmtpSettings.h"
#include "mail/clsMail.h"

#include <QList>
#include <QPointer>

#include <memory>

// The station as the engine sees it, set by the test.
class FakeMailHost final : public IMailHost {
public:
    QString Location() const override { return location; }
    qint64 ModeChangeTimerMinutes() const override { return modeChangeMinutes; }
    QString LocationName() const override { return locationName; }
    qint64 DataMode() const override { return 1; }
    bool IsDataIsInsufficient() const override { return dataInsufficient; }
    int GetSensorCommunicationState() const override { return communication; }
    int GetSensorTestState() const override { return selfTest; }
    int Get_SensorBatteryState() const override { return battery; }

    QString location;
    qint64 modeChangeMinutes = 30;
    QString locationName = QStringLiteral("Field 7");
    bool dataInsufficient = false;
    int communication = 1;
    int selfTest = 1;
    int battery = 1;
};

// A transport that keeps what it was given and reports only when the test says so.
class ScriptedClient final : public SmtpClient {
    Q_OBJECT
public:
    Start send(const SmtpMessage& message, const SmtpSettings& settings) override {
        if (busy)
            return Start::Declined;
        ++tries;
        if (threadsRefused && *threadsRefused)
            return Start::NoThread;
        busy = true;
        messages.append(message);
        lastSettings = settings;
        return Start::Started;
    }
    bool isBusy() const override { return busy; }

    void reportSent() {
        busy = false;
        emit mailSent();
    }
    void reportSocketError(int code) {
        busy = false;
        emit socketError(code, QString());
    }
    void reportConnectionFailed(int code) {
        busy = false;
        emit connectionFailed(code, QString());
    }
    void reportServerError(int code, const QString& text) {
        busy = false;
        emit serverError(code, text);
    }
    void reportTemporaryServerError(int code, const QString& text) {
        busy = false;
        emit temporaryServerError(code, text);
    }
    // The transport ends without a report, which the real one never does.
    void goQuiet() { busy = false; }
    void reportOutcomeUnknown(int code) {
        busy = false;
        emit outcomeUnknown(code, QString());
    }
    void reportRecipientRefused(const QString& address, int code, const QString& text) {
        emit recipientRefused(address, code, text);
    }
    void reportMessageTaken() { emit messageTaken(); }
    // The name lookup's thread was refused before anything reached the server.
    void reportThreadRefused() {
        busy = false;
        emit threadRefused();
    }

    bool busy = false;
    // While it points to true, every send is refused for want of a thread, as the system
    // refuses threads while its limits are used up.
    const bool* threadsRefused = nullptr;
    // Calls of send() that were not declined, whether or not they started.
    int tries = 0;
    QList<SmtpMessage> messages;
    SmtpSettings lastSettings;
};

// A data file with a complete, enabled e-mail setup, a station double and an engine whose
// queue timer stands still (tests tick it themselves).
class MailEngineFixture : public DataFileFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores the server settings of the setup row.
    void configure(const QString& server, int port, bool enabled = true, bool testMode = false);
    // A recipient on duty every day, all day, hearing of every event.
    void addRecipient(const QString& address, bool useShort = false, bool useHtml = false,
                      bool testFlag = false, qint64 reminderMinutes = 0);
    // A waiting row, as a composer would leave it.
    qint64 queueRow(const QString& recipients, const QString& body, const QDateTime& generated,
                    const QString& html = {});
    // Makes the engine; with scripted clients unless `realTransport`.
    void makeEngine(bool realTransport = false);
    // The scripted client the last message was handed to.
    ScriptedClient* busyClient() const;
    // The application log, oldest first.
    QStringList logLines() const;
    // One column of a queue row, through a connection of its own.
    QVariant emailCell(qint64 id, const QString& column) const;

    FakeMailHost station;
    // Given to every scripted client.
    bool threadsRefused = false;
    std::unique_ptr<clsMail> engine;
    QList<QPointer<ScriptedClient>> clients;
};
