#pragma once

#include "datafile/clsT_Setup.h"
#include "mail/SmtpSettings.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class IMailHost;
class QTimer;
class SmtpClient;
class SmtpMessage;

namespace gDataFile {
class clsT_EMail;
class clsT_Setup;
} // namespace gDataFile

// The station's e-mail engine. Composers turn mode changes, alarm-state reminders and the
// test button into rows of the outgoing queue (t_email); the pump sends those rows one at a
// time over SMTP and writes each outcome into the row and into the application log.
//
// Everything runs on the main thread; the transport works on a worker thread of its own and
// reports back as queued events. No exception leaves the timer or a transport report: each
// is handed to the application's unhandled-exception handling.
class clsMail : public QObject {
    Q_OBJECT
public:
    // The notification kinds, as the setup's templates are stored under them.
    using EmailType = gDataFile::clsT_Setup::EmailType;
    using enum gDataFile::clsT_Setup::EmailType;

    // Makes the transport clients; tests put a scripted client in place of the real one.
    using ClientFactory = std::function<std::unique_ptr<SmtpClient>()>;

    static constexpr int kTimerPeriodMs = 10000;
    // A message with no report after this long is given up. Measured in time, not in pump
    // runs: a burst of composer calls must not skip a message that is still being delivered.
    static constexpr double kInFlightLimitSeconds = 120.0;
    // While the transport is still working on it, a message is kept past that limit (a clock
    // moved forward must not give up a message that is being delivered), but never past this
    // many queue-timer ticks: the transport's own time bounds end every exchange well before.
    static constexpr int kInFlightTickLimit = 12;
    // A message whose server could not be reached, or said "try again later" before it took
    // the message, stays queued and is tried again after one queue-timer tick, then after
    // twice as many each time it fails again, up to this many ticks (five minutes). The
    // addresses of a message that the server asked to try again later, while it took the
    // message for the others, wait the same way in a row of their own.
    static constexpr int kRetryTickLimit = 30;

    explicit clsMail(QObject* parent = nullptr);
    ~clsMail() override;

    // ---- texts of the engine ----
    static QString DataInsuficientMessage();
    static QString EMailConfigurationError();
    static QString SettingNotConfiguredProperly();
    static QString TestEmailSubject();
    static QString TestEmailMessage();
    static QString MessageSystemAllClear();
    static QString OLD_MessageSystemAllClear();
    static QString SystemSubjectAllClear();
    // Texts of our own: a row the server was never offered, and the log of a left-out address.
    static QString NoValidRecipientMessage();
    static QString InvalidFromAddressMessage();
    static QString RecipientLeftOutMessage();
    // The log of an address the server refused, and the note of the refused on a sent row.
    static QString RecipientRefusedMessage();
    static QString RecipientsRefusedNote();
    // The same for an address the server asked to try again later, which goes on in a row of
    // its own, and the log of that row.
    static QString RecipientDeferredMessage();
    static QString RecipientsDeferredNote();
    static QString RecipientsQueuedAgainMessage();
    // Follows the description of a break after the whole message went out, in the row and
    // in the log.
    static QString OutcomeUnknownNote();
    // The log of a row that an earlier run of the program left in flight.
    static QString InterruptedRunMessage();

    // ---- the station ----
    IMailHost* oMain() const { return mMain; }
    void setOMain(IMailHost* host) { mMain = host; }

    // ---- composers ----
    void AddMessage(qint64 kind, qint64 mode, qint64 otherMode, const QString& subjectOverride);
    void AddAlarmStateMessage(const QString& email, qint64 mode, qint64 otherMode);
    void AddTestMessage();

    // ---- pump and server ----
    void Initialize();
    bool IsServerSetup() const;
    // The same for a setup already read; its password may be left sealed.
    static bool IsServerSetup(const gDataFile::clsT_Setup& setup);
    // One step of the queue pump. Exceptions of the data layer reach the caller.
    void SendNextMessage();
    // The queue timer's handler; public so that tests can tick with a moved fake clock.
    void TimerEvent();
    bool ValidateSettings();

    // Filled into "%F" and "%G"; nothing in the station sets them.
    QString sTimeLeftInMode;
    QString sNextModeChangeTime;
    // Set once the old rows have been given up; never cleared for the life of the engine.
    bool bEMailCheckedForOldMessaged = false;

    bool isMessageInFlight() const { return mMessageSending || mCurrentMail != nullptr; }

    // Applied to every send on top of the setup: trusted certificates and time bounds.
    void setTransportDefaults(const SmtpSettings& defaults) { mTransportDefaults = defaults; }
    // Replaces the transport clients from now on (and rebuilds them).
    void setClientFactoryForTesting(ClientFactory factory);
    QTimer* timer() const { return mTimer; }

    // Substitution of the placeholders, exposed for the benchmarks and tests.
    struct Figures {
        QString timeStamp;
        QString modeText;
        QString locationName;
        qint64 modeChangeMinutes = 0;
        QString timeLeftInMode;
        QString nextModeChangeTime;
        qint64 cautionCount = 0;
        qint64 warningCount = 0;
        qint64 alarmCount = 0;
    };
    static QString ApplyPlaceholders(QString text, const Figures& figures, bool withNextModeChange);
    static QString MakeHtmlBody(const QString& message, const QString& bodyColour);
    static QString BodyColour(qint64 mode);
    static QString TimeStampText(const QDateTime& moment);

signals:
    void MailError(const QString& text);
    void MailSent();
    void Open();

private:
    enum class Channel { Plain, Secure };

    // Report handlers.
    void onMailSent(Channel channel);
    void onSocketError(Channel channel, int code);
    void onConnectionFailed(Channel channel, int code);
    void onServerError(Channel channel, int code, const QString& message);
    void onTemporaryServerError(Channel channel, int code, const QString& message);
    // The connection broke or went quiet after the whole message went out: the server may
    // have it. The row says so and is not sent again.
    void onOutcomeUnknown(Channel channel, int code);
    // The log's line for a server's refusal, final or for now; the row keeps the reply.
    QString serverErrorText(Channel channel, int code, const QString& message);
    void onRecipientRefused(const QString& address, int code, const QString& message);
    // Puts the message in flight back in the queue and waits before the next try.
    void holdForRetry(const QString& logText);
    // The wait before the next try, doubled from the last.
    void backOff();

    // The server's answer to one envelope address it did not take.
    struct RecipientReply {
        QString address;
        int code = 0;
        QString text;
    };
    // The intended addresses of the message in flight that the server refused for good, or
    // asked to try again later.
    QList<RecipientReply> intendedRepliesOf(bool temporary) const;
    static QString describeReplies(const QList<RecipientReply>& replies);
    // Queues the row's message again for those addresses alone, in a row of its own that keeps
    // the row's generation time; returns the new row's id.
    qint64 queueAgainFor(const gDataFile::clsT_EMail& row, const QList<RecipientReply>& replies);

    void forgetMessageInFlight();
    void dropClient(QPointer<SmtpClient>& client);
    QPointer<SmtpClient> makeClient(Channel channel);
    void giveUpStuckMessage();
    std::unique_ptr<gDataFile::clsT_EMail> readNextMessage();
    std::unique_ptr<gDataFile::clsT_EMail> nextMessageToSend();
    void serverReached();
    QString socketErrorText(Channel channel, int code) const;
    void sendRow(std::unique_ptr<gDataFile::clsT_EMail> row);
    void recordNotSent(gDataFile::clsT_EMail& row, const QString& reason);
    // The password opened only for a login.
    SmtpSettings settingsFor(const gDataFile::clsT_Setup& setup) const;
    // The setup as the engine reads it for everything but a login: with its password sealed.
    static std::unique_ptr<gDataFile::clsT_Setup> SetupWithoutPassword();

    QString ModeTextForChange(qint64 mode) const;
    QString ModeTextForReminder(qint64 mode) const;
    QString DataNote(qint64 minutes) const;
    void FillStationFigures(Figures& f, const IMailHost& station, const QDateTime& countTime);
    IMailHost& host() const;
    void log(const QString& message) const;
    // Runs a composer now, or once the composer already running has finished.
    void runComposer(const std::function<void()>& composer);

    IMailHost* mMain = nullptr;
    bool mMessageSending = false;
    bool mRequiresAuthentication = false;
    bool mSecure = false;
    std::unique_ptr<gDataFile::clsT_EMail> mCurrentMail;
    QDateTime mSendStartedAt;
    int mTicksInFlight = 0;
    // Back-off while the server cannot be reached: the current wait between two attempts and
    // what is left of it, both in queue-timer ticks. Kept here, not in the queue: a restart
    // tries at once.
    int mRetryDelayTicks = 0;
    int mTicksUntilRetry = 0;
    // The client that holds the message in flight.
    QPointer<SmtpClient> mSendingClient;
    // The blind copies of the message in flight, its true recipients (the station's own
    // address in the envelope is none), and the addresses the server did not take, in the
    // order it answered.
    QStringList mIntendedRecipients;
    QList<RecipientReply> mRecipientReplies;
    QPointer<SmtpClient> mSocket;
    QPointer<SmtpClient> mSecureSocket;
    QTimer* mTimer = nullptr;
    SmtpSettings mTransportDefaults;
    ClientFactory mClientFactory;
    bool mInPump = false;
    bool mComposing = false;
    // False when e-mail is off; otherwise `missing` names the first setting that is missing,
    // or stays empty when the setup is complete.
    bool FindMissingSetting(QString& missing) const;
    // The missing setting last reported, until the setup is complete again.
    QString mReportedMissingSetting;
};
