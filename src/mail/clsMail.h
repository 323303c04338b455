#pragma once

#include "datafile/clsT_Setup.h"
#include "mail/SmtpSettings.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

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
    // A message that waits is tried again after one queue-timer tick, then after twice as many
    // each time it waits again, up to this many ticks (five minutes). What waits depends on
    // what failed: when the server fails as a whole (it cannot be reached, goes quiet, or puts
    // off the greeting, the login or the sender, or closes with 421), the whole queue waits;
    // when it answers and puts off a message (some or all of its addresses, or its data), that
    // message waits on its own and the next goes at once.
    static constexpr int kRetryTickLimit = 30;

    explicit clsMail(QObject* parent = nullptr);
    ~clsMail() override;

    // ---- texts of the engine ----
    static QString DataInsuficientMessage();
    static QString EMailConfigurationError();
    static QString SettingNotConfiguredProperly();
    // The log and the e-mail log of a message stopped by a setting whose stored value cannot
    // be read: the setting (%1) and why (%2).
    static QString SettingUnreadableMessage();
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
    // The log of addresses moved out of a row to wait behind an earlier message to them.
    static QString RecipientsHeldBackMessage();
    // Follows the description of a break after the whole message went out, in the row and
    // in the log.
    static QString OutcomeUnknownNote();
    // What stands before that note when the program ended while the server's answer to the
    // message was still awaited.
    static QString NoAnswerBeforeTheEndText();
    // The row and the log of a message the program's end cut short; it waits for the next start.
    static QString CutShortByTheEndNote();
    // The log of a row that an earlier run of the program left in flight.
    static QString InterruptedRunMessage();
    // The log of a row that waits because the system refused the thread that sends it.
    static QString ThreadRefusedMessage();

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
    // The same for server settings already read.
    static bool IsServerSetup(const gDataFile::clsT_Setup::ServerSettings& setup);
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
    // Puts the message in flight back in the queue, and the whole queue waits for the server.
    void holdForRetry(const QString& logText);
    // The queue's wait before the next try, doubled from the last.
    void backOff();
    // Puts the message in flight back in the queue to wait on its own schedule: the server
    // answered, and put off this message.
    void waitOnItsOwn(const QString& logText);

    // The server's answer to one envelope address it did not take.
    struct RecipientReply {
        QString address;
        int code = 0;
        QString text;
    };
    // The intended addresses of the message in flight that the server refused for good, or
    // asked to try again later.
    QList<RecipientReply> intendedRepliesOf(bool temporary) const;
    // The server's refusal of that envelope address, if it refused it.
    const RecipientReply* replyTo(const QString& address) const;
    // A "try again later" reply code.
    static bool isTemporary(int code);
    // The server's reply as it closes the connection, to whichever command it came.
    static constexpr int kServerClosingCode = 421;
    static bool isServerClosing(int code);
    static QString describeReplies(const QList<RecipientReply>& replies);
    // Queues the row's message again for those addresses alone, in a row of its own that keeps
    // the row's place in the queue, with a wait of its own when `waits`; returns its id. The
    // caller saves it together with the row, then logs it (logQueuedAgain).
    qint64 queueAgainFor(const gDataFile::clsT_EMail& row, const QList<RecipientReply>& replies, bool waits,
                         bool ownCopyDone);
    void logQueuedAgain(const QList<RecipientReply>& replies, qint64 id);
    // The addresses of the message in flight that the server put off at RCPT: they were never
    // in its transaction, so they are owed the message whatever became of it (sent, refused,
    // an outcome unknown). The station's own copy put off goes with them, or alone when nobody
    // else was put off.
    struct PutOffAtRcpt {
        QList<RecipientReply> replies;
        // Whether the row queued again for them leaves the station's own address out.
        bool ownCopyDone = true;
    };
    PutOffAtRcpt putOffAtRcpt() const;
    // Writes the outcome of a message done with, never offered again, together with the row
    // that takes its addresses put off at RCPT on; the row's server message is the notes.
    void closeRow(gDataFile::clsT_EMail& row, const PutOffAtRcpt& putOff, QStringList notes);
    // The same message in a new waiting row for other recipients, saved by the caller.
    static gDataFile::clsT_EMail copyFor(const gDataFile::clsT_EMail& row, const QString& recipients);
    // Whether what the server put off with a "try again later" was the message in flight, not
    // the whole session: the exchange got past the sender (every address of the envelope
    // answered, or the data reached), and the server did not close the connection (421).
    bool messagePutOff(int code) const;
    // The station's own address had the message in flight, or never will: a later try for
    // its other addresses leaves it out of the envelope.
    bool ownCopyDone() const;

    // ---- rows that wait on their own (clsMail_waits.cpp) ----
    // Waiting rows of the queue.
    using Rows = std::vector<std::unique_ptr<gDataFile::clsT_EMail>>;
    static QStringList addressesOf(const QString& recipients);
    // The place of a row in the queue: its own id, or that of the row it continues (a row
    // queued again or split off has a later id than rows queued after it in the same second).
    static qint64 placeOf(const gDataFile::clsT_EMail& row);
    // Whether the row holds later rows to its addresses: it waits on its own, or continues an
    // earlier row, or carries the rest of a message the station's own address already had.
    static bool holdsItsAddresses(const gDataFile::clsT_EMail& row);
    // Whether the row goes after the first tries of other rows: it waits on its own, or it
    // continues an earlier row (a try again, or a share that waited behind an earlier row), or
    // it waited whole behind an earlier row to its addresses.
    static bool goesAfterFirstTries(const gDataFile::clsT_EMail& row);
    // A wait after the last one: one tick, then twice the last, up to kRetryTickLimit ticks.
    static int nextDelay(int lastDelayTicks);
    // The same in seconds.
    static qint64 nextWait(qint64 lastWaitSeconds);
    // The row's own wait, doubled from its last, counted from the start of the attempt that
    // ended in it.
    void startWait(gDataFile::clsT_EMail& row, qint64 lastWaitSeconds) const;
    // Whether the row's own wait, if any, is over. A clock set back never makes it longer than
    // the wait itself.
    static bool waitIsOver(const gDataFile::clsT_EMail& row, double now);
    // Notes, in each row whose date cannot tell its age (none, a text that is no date, or a
    // date ahead of the clock, which was set back since), the moment the engine first meets
    // it so: from then on it grows old from that moment, like any other row from its date.
    // Kept in the row, so that a restart does not make it young again, and carried by the rows
    // split off it. A moment so noted that the clock has since gone back before counts from
    // now. The row's date stays as it was: it is the message's, and the queue's order.
    static void noteFirstMeeting(Rows& rows);
    // The waiting rows in the order they go: generation time, place, id. A row that cannot be
    // read is left out (the record layer says it).
    static Rows queueInOrder();
    // Of each row, the addresses that wait behind an earlier row to them.
    static std::vector<QStringList> heldBackAddresses(const Rows& queue);
    // Moves them into a row of their own, which goes once the earlier one is done with.
    void moveHeldBackAddresses(gDataFile::clsT_EMail& row, const QStringList& held);
    // Marks, in the data file, each row whose every address waits behind an earlier row to
    // it: once free, it goes after other people's first tries, as a share split off would.
    static void markWaitingBehind(Rows& queue, const std::vector<QStringList>& held);
    // Gives up the rows the server could not take in time: those that waited on their own or
    // behind an earlier row to their addresses, and those that waited for the server, from
    // their queueing or from the outage's start, whichever came later, longer than the
    // mode-change time. They leave `queue`.
    void giveUpOldRows(Rows& queue);
    void giveUpOldRow(gDataFile::clsT_EMail& row, const QString& cutoffText);

    void forgetMessageInFlight();
    void dropClient(QPointer<SmtpClient>& client);
    QPointer<SmtpClient> makeClient(Channel channel);
    void giveUpStuckMessage();
    std::unique_ptr<gDataFile::clsT_EMail> nextMessageToSend();
    void serverReached();
    QString socketErrorText(Channel channel, int code) const;
    // The same with a description of the code's own.
    static QString socketErrorText(Channel channel, int code, const QString& description);
    // The program ends: the client ends the message in flight, if any, and reports what its
    // exchange reached, which is recorded as while the program runs.
    void endMessageInFlight();
    void sendRow(std::unique_ptr<gDataFile::clsT_EMail> row);
    // The message in flight never left for want of a thread: its row waits again as it was
    // before it was taken, to go on a later tick.
    void waitForAThread();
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
    std::unique_ptr<gDataFile::clsT_EMail> mCurrentMail;
    // When the last attempt started, on the one clock: the check for a message stuck in
    // flight counts from here, and so does a wait that follows the attempt.
    QDateTime mSendStartedAt;
    int mTicksInFlight = 0;
    // Back-off while the server fails as a whole: the current wait between two attempts and
    // what is left of it, both in queue-timer ticks. Kept here, not in the queue: a restart
    // tries the server at once, which costs one attempt.
    int mRetryDelayTicks = 0;
    int mTicksUntilRetry = 0;
    // Since when the server could not take mail. Rows queued before then waited for other rows
    // until then, not for it: that time does not count against them. A restart starts it
    // again; the start itself gives up what is old by then.
    QDateTime mUnreachableSince;
    // The client that holds the message in flight.
    QPointer<SmtpClient> mSendingClient;
    // What the row in flight was while it waited, before it was taken.
    struct WaitingState {
        qint64 count = 0;
        qint64 serverCode = 0;
        QString serverMessage;
    };
    WaitingState mBeforeTaken;
    // The row last logged as waiting for a thread: it is tried at every tick until one starts,
    // and logged once.
    qint64 mToldWaitingForAThread = 0;
    // The blind copies of the message in flight, its true recipients (the station's own
    // address in the envelope is none), and the addresses the server did not take, in the
    // order it answered.
    QStringList mIntendedRecipients;
    QList<RecipientReply> mRecipientReplies;
    // The station's own address, when it is in the envelope of the message in flight, and
    // whether the server took that message for the addresses it did not refuse.
    QString mOwnAddressInEnvelope;
    bool mMessageTaken = false;
    // The server put off the message at its data rather than at its envelope.
    bool mMessagePutOff = false;
    QPointer<SmtpClient> mSocket;
    QPointer<SmtpClient> mSecureSocket;
    QTimer* mTimer = nullptr;
    SmtpSettings mTransportDefaults;
    ClientFactory mClientFactory;
    bool mInPump = false;
    bool mComposing = false;
    // Set once the program's end has asked the client to end the message in flight.
    bool mEndingRun = false;
    // False when e-mail is off; otherwise `missing` names the first setting that is missing,
    // or stays empty when the setup is complete. Given `unreadable`, it tells why, when the
    // setting is missing because its stored value cannot be read.
    bool FindMissingSetting(QString& missing, QString* unreadable = nullptr) const;
    // Says that a message was not made for a setting that cannot be read, in the log and in
    // the e-mail log.
    void recordSettingUnreadable(const QString& setting, const QString& reason);
    // The missing setting last reported, until the setup is complete again.
    QString mReportedMissingSetting;
};
