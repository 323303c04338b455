#include "mail/clsMail.h"

#include "core/RuntimeException.h"
#include "core/UnhandledExceptions.h"
#include "core/modGlobals_dialogs.h"
#include "core/modGlobals_time.h"
#include "datafile/clsT_EMail.h"
#include "datafile/clsT_Setup.h"
#include "datafile/gDataFile.h"
#include "mail/IMailHost.h"
#include "mail/SmtpErrorCodes.h"
#include "mail/SmtpHeaderText.h"
#include "mail/SmtpMessage.h"
#include "mail/SmtpSender.h"
#include "platform/Clock.h"
#include "records/PXR_ActiveRecord_Base.h"
#include "records/PXR_ActiveRecord_Context.h"
#include "records/PXR_ActiveRecord_DatabaseAdapter.h"
#include "records/SqlDateText.h"
#include "strings/mStrings.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {
Q_LOGGING_CATEGORY(lcMailEngine, "fulgara.mail.engine", QtInfoMsg)

const QString kSentPlain = QStringLiteral("SMTP (regular) Socket Mail Sent");
const QString kSentSecure = QStringLiteral("SMTP Secure Socket Mail Sent");
const QString kSocketErrorPlain = QStringLiteral("SMTP (regular) Socket Error: ");
const QString kSocketErrorSecure = QStringLiteral("SMTP Secure Socket Error: ");
const QString kServerError = QStringLiteral("SMTP Server Error:");
const QString kGivenUp = QStringLiteral("EMail failed to send.   Details to follow (if any).");
// Long enough to be read at the station, and it needs no answer.
constexpr int kConfigurationNoticeSeconds = 60;

// Every "%E", any letter case, becomes the row's id; the stored row keeps the placeholder.
QString WithEmailId(QString text, qint64 id) {
    return text.replace(QStringLiteral("%E"), QString::number(id), Qt::CaseInsensitive);
}
} // namespace

clsMail::clsMail(QObject* parent) : QObject(parent) {
    mClientFactory = [] {
        return std::unique_ptr<SmtpClient>(new SmtpSender);
    };
    try {
        Initialize();
        // Opened once here, so that a password whose key is lost is logged as the station
        // starts, not at its first alarm: nothing else opens it until a message needs it.
        if (gDataFile::gDB())
            gDataFile::clsT_Setup::Get();
    } catch (...) {
        UnhandledExceptions::handleCurrent();
    }
    mTimer = new QTimer(this);
    mTimer->setInterval(kTimerPeriodMs);
    connect(mTimer, &QTimer::timeout, this, &clsMail::TimerEvent);
    mTimer->start();
    emit Open();
    TimerEvent();
}

clsMail::~clsMail() {
    try {
        endMessageInFlight();
    } catch (...) {
        UnhandledExceptions::handleCurrent();
    }
    // Reports of a message still in flight must not reach a half-destroyed engine.
    dropClient(mSocket);
    dropClient(mSecureSocket);
}

void clsMail::endMessageInFlight() {
    if (mSendingClient.isNull() || !mSendingClient->isBusy())
        return;
    // Its report comes before endAtExit() returns, through the handlers a running engine uses:
    // what the server took is recorded as sent, a message whose end went out unanswered as an
    // unknown outcome, never sent again, and one cut short before its end waits for the next
    // start. The handlers' new clients are never used, and go with the engine.
    mEndingRun = true;
    mSendingClient->endAtExit();
}

void clsMail::setClientFactoryForTesting(ClientFactory factory) {
    mClientFactory = std::move(factory);
    Initialize();
}

void clsMail::log(const QString& message) const {
    gDataFile::dbLog_Insert(message, QString());
}

IMailHost& clsMail::host() const {
    return *checked(mMain, "clsMail.oMain");
}

// ---- clients ----

void clsMail::forgetMessageInFlight() {
    mCurrentMail.reset();
    mMessageSending = false;
    mTicksInFlight = 0;
    mSendingClient.clear();
    mIntendedRecipients.clear();
    mRecipientReplies.clear();
    mOwnAddressInEnvelope.clear();
    mMessageTaken = false;
    mMessagePutOff = false;
}

void clsMail::dropClient(QPointer<SmtpClient>& client) {
    if (client.isNull())
        return;
    // The client may be the one whose report is being handled right now: it is disconnected
    // at once and destroyed only when the event loop is back, never inside its own callback.
    client->disconnect(this);
    client->deleteLater();
    client.clear();
}

QPointer<SmtpClient> clsMail::makeClient(Channel channel) {
    QPointer<SmtpClient> client = mClientFactory().release();
    if (client.isNull())
        return client;
    client->setParent(this);
    connect(client, &SmtpClient::mailSent, this, [this, channel] {
        try {
            onMailSent(channel);
        } catch (...) {
            UnhandledExceptions::handleCurrent();
        }
    });
    connect(client, &SmtpClient::socketError, this, [this, channel](int code, const QString&) {
        try {
            onSocketError(channel, code);
        } catch (...) {
            UnhandledExceptions::handleCurrent();
        }
    });
    connect(client, &SmtpClient::serverError, this, [this, channel](int code, const QString& message) {
        try {
            onServerError(channel, code, message);
        } catch (...) {
            UnhandledExceptions::handleCurrent();
        }
    });
    connect(client, &SmtpClient::connectionFailed, this, [this, channel](int code, const QString&) {
        try {
            onConnectionFailed(channel, code);
        } catch (...) {
            UnhandledExceptions::handleCurrent();
        }
    });
    connect(client, &SmtpClient::temporaryServerError, this,
            [this, channel](int code, const QString& message) {
                try {
                    onTemporaryServerError(channel, code, message);
                } catch (...) {
                    UnhandledExceptions::handleCurrent();
                }
            });
    connect(client, &SmtpClient::outcomeUnknown, this, [this, channel](int code, const QString&) {
        try {
            onOutcomeUnknown(channel, code);
        } catch (...) {
            UnhandledExceptions::handleCurrent();
        }
    });
    connect(client, &SmtpClient::recipientRefused, this,
            [this](const QString& address, int code, const QString& message) {
                try {
                    onRecipientRefused(address, code, message);
                } catch (...) {
                    UnhandledExceptions::handleCurrent();
                }
            });
    connect(client, &SmtpClient::threadRefused, this, [this] {
        try {
            waitForAThread();
        } catch (...) {
            UnhandledExceptions::handleCurrent();
        }
    });
    connect(client, &SmtpClient::messageTaken, this, [this] { mMessageTaken = true; });
    connect(client, &SmtpClient::messagePutOff, this, [this] { mMessagePutOff = true; });
    return client;
}

void clsMail::Initialize() {
    forgetMessageInFlight();
    dropClient(mSocket);
    mSocket = makeClient(Channel::Plain);
    dropClient(mSecureSocket);
    mSecureSocket = makeClient(Channel::Secure);
}

std::unique_ptr<gDataFile::clsT_Setup> clsMail::SetupWithoutPassword() {
    return gDataFile::clsT_Setup::Get(gDataFile::clsT_Setup::Secret::LeaveSealed);
}

SmtpSettings clsMail::settingsFor(const gDataFile::clsT_Setup& setup) const {
    SmtpSettings s = mTransportDefaults;
    s.server = setup.sEMailServer.trimmed();
    s.port = static_cast<int>(setup.iEMailPort);
    s.secure = setup.bEMailSecureConnection;
    if (s.secure) {
        s.secureConnectionType = setup.sEMailSecureConnectionType;
        // The secure client always carries the login; an empty user name cannot log in.
        s.requiresAuthentication = setup.bEMailAuthenticationRequired || !setup.sEMailUserName.isEmpty();
    } else {
        s.secureConnectionType.clear();
        s.requiresAuthentication = setup.bEMailAuthenticationRequired;
    }
    s.userName = s.requiresAuthentication ? setup.sEMailUserName : QString();
    // Opened only for a login, and only now.
    if (s.requiresAuthentication)
        s.password = setup.HasPassword() && setup.sEMailPassword.isEmpty()
                         ? gDataFile::clsT_Setup::Get()->sEMailPassword
                         : setup.sEMailPassword;
    return s;
}

// ---- the pump ----

void clsMail::TimerEvent() {
    if (isMessageInFlight())
        ++mTicksInFlight;
    if (mTicksUntilRetry > 0)
        --mTicksUntilRetry;
    try {
        SendNextMessage();
    } catch (...) {
        UnhandledExceptions::handleCurrent();
    }
}

void clsMail::SendNextMessage() {
    if (mInPump)
        return;
    mInPump = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{mInPump};

    if (isMessageInFlight()) {
        qCDebug(lcMailEngine) << "clsMail.SendNextMessage bMessageSending = true OR oCurrentMail <> nil.  "
                                 "Returning early.";
        const QDateTime now = Clock::instance().now();
        // A clock set back would otherwise keep the message in flight for as long as it went back.
        if (!mSendStartedAt.isValid() || now < mSendStartedAt)
            mSendStartedAt = now;
        const bool timeUp =
            mSendStartedAt.msecsTo(now) >= static_cast<qint64>(kInFlightLimitSeconds * 1000.0);
        const bool transportWorking = !mSendingClient.isNull() && mSendingClient->isBusy();
        if ((timeUp && !transportWorking) || mTicksInFlight >= kInFlightTickLimit)
            giveUpStuckMessage();
        return;
    }
    if (!gDataFile::gDB())
        return;
    if (mMain == nullptr)
        return;

    if (!bEMailCheckedForOldMessaged) {
        // What the last run had in flight when it ended may never have reached the server:
        // better a repeated alarm than a lost one. Waiting again before anything is aged, so
        // that it is met and aged below as any waiting row is.
        const QList<qint64> interrupted = gDataFile::clsT_EMail::QueueInterruptedAgain();
        // A row that cannot be read stops none of this: the record layer leaves it out, as it
        // is, and says it once, all such rows in one write.
        // Rows whose date cannot tell their age are met first, so that the check below ages
        // them from now rather than giving them up at once or never.
        Rows waiting = gDataFile::clsT_EMail::Waiting();
        noteFirstMeeting(waiting);
        const QDateTime cutoff =
            modGlobals::MinutesBefore(Clock::currentDateTime(), mMain->ModeChangeTimerMinutes());
        gDataFile::clsT_EMail::CheckForExpiredMessages(cutoff);
        for (const qint64 id : interrupted) {
            const auto row = gDataFile::clsT_EMail::Find(id);
            if (row && row->iCount == gDataFile::clsT_EMail::kWaiting)
                log(InterruptedRunMessage().arg(id));
        }
        bEMailCheckedForOldMessaged = true;
        return;
    }

    // Only the timer's ticks bring the next attempt at a server that failed nearer; composer
    // runs meanwhile queue their rows behind the one that waits. A row that waits on its own
    // holds no other row.
    if (mTicksUntilRetry > 0)
        return;
    std::unique_ptr<gDataFile::clsT_EMail> row = nextMessageToSend();
    if (!row)
        return;
    qCDebug(lcMailEngine) << "clsMail.SendNextMessage - bMessageSending = false and oMail.bwasSent = false";
    Initialize();
    sendRow(std::move(row));
}

std::unique_ptr<gDataFile::clsT_EMail> clsMail::nextMessageToSend() {
    Rows queue;
    try {
        queue = queueInOrder();
    } catch (const std::exception& error) {
        qCDebug(lcMailEngine) << "clsMail.SendNextMessage could not read the next message:" << error.what();
        return nullptr;
    }
    giveUpOldRows(queue);
    const std::vector<QStringList> held = heldBackAddresses(queue);
    markWaitingBehind(queue, held);
    const double now = Clock::totalSecondsNow();
    // A row with no address at all goes, to be recorded as such; one whose every address waits
    // behind an earlier row to it does not.
    const auto ready = [&](size_t i) {
        const qsizetype addresses = addressesOf(queue[i]->sRecipient).size();
        return waitIsOver(*queue[i], now) && (addresses == 0 || held[i].size() < addresses);
    };
    // Rows on their first try go before the tries again of messages the server put off, and
    // before the shares that waited behind them: those must not cost anyone else a tick.
    std::optional<size_t> next;
    for (size_t i = 0; i < queue.size(); ++i) {
        if (!ready(i))
            continue;
        if (!goesAfterFirstTries(*queue[i])) {
            next = i;
            break;
        }
        if (!next)
            next = i;
    }
    if (!next)
        return nullptr;
    std::unique_ptr<gDataFile::clsT_EMail> row = std::move(queue[*next]);
    moveHeldBackAddresses(*row, held[*next]);
    return row;
}

void clsMail::sendRow(std::unique_ptr<gDataFile::clsT_EMail> row) {
    // A message queued before a setting went bad stops with the setting's name.
    const auto server = gDataFile::clsT_Setup::GetServerSettings();
    if (!server.unreadable.isEmpty()) {
        row->iCount = gDataFile::clsT_EMail::kTaken;
        recordNotSent(*row, SettingUnreadableMessage().arg(server.unreadable, server.unreadableReason));
        return;
    }
    const auto setup = SetupWithoutPassword();
    const qint64 id = row->iemail_id;
    const bool ownCopyDone = row->bOwnCopyDone;

    SmtpMessage message;
    const bool fromAccepted =
        message.setFrom(setup->sEMailFromAddress) && message.setTo(setup->sEMailFromAddress);
    message.setToInEnvelope(!ownCopyDone);
    message.setSubject(row->sSubject);
    message.setTextBody(WithEmailId(row->sTextBody, id));
    message.setHtmlBody(WithEmailId(row->sHTMLbody, id));
    const QStringList leftOut = message.addBccRecipients(row->sRecipient);
    for (const QString& address : leftOut)
        log(RecipientLeftOutMessage().arg(SmtpHeaderText::SingleLine(address), QString::number(id)));
    for (const QString& address : message.bcc())
        qCDebug(lcMailEngine) << "clsMail.SendNextMessage" << message.subject()
                              << "Adding Recipient:" << address;

    // Taken before it is handed over: whatever happens next, this row is never offered again.
    // What an earlier attempt left is no outcome of this one; a taken row with no reason is
    // one whose attempt never ended.
    mBeforeTaken = {row->iCount, row->iServerCode, row->sServermessage};
    row->iCount = gDataFile::clsT_EMail::kTaken;
    row->iServerCode = 0;
    row->sServermessage.clear();
    row->Save();

    if (!fromAccepted) {
        recordNotSent(*row, InvalidFromAddressMessage());
        return;
    }
    if (message.bcc().isEmpty()) {
        recordNotSent(*row, NoValidRecipientMessage());
        return;
    }

    const SmtpSettings settings = settingsFor(*setup);
    QPointer<SmtpClient>& client = settings.secure ? mSecureSocket : mSocket;
    mCurrentMail = std::move(row);
    mMessageSending = true;
    mSendStartedAt = Clock::instance().now();
    mTicksInFlight = 0;
    mSendingClient = client;
    mIntendedRecipients = message.bcc();
    // An address that is also a blind copy is one of the message's recipients.
    if (message.isToInEnvelope() && !mIntendedRecipients.contains(message.to(), Qt::CaseInsensitive))
        mOwnAddressInEnvelope = message.to();
    qCDebug(lcMailEngine) << "clsMail.SendNextMessage bMessageSending = true";
    qCDebug(lcMailEngine) << (settings.secure ? "Appending email to SECURE Socket.  "
                                              : "Appending email to Socket.  ");
    const SmtpClient::Start start =
        client.isNull() ? SmtpClient::Start::Declined : client->send(message, settings);
    if (start == SmtpClient::Start::NoThread) {
        waitForAThread();
    } else if (start == SmtpClient::Start::Declined) {
        auto failed = std::move(mCurrentMail);
        forgetMessageInFlight();
        failed->iServerCode = SmtpErrorCodes::kInvalidStateError;
        recordNotSent(*failed, SmtpErrorCodes::DescribeErrorCode(SmtpErrorCodes::kInvalidStateError));
    }
}

void clsMail::waitForAThread() {
    const std::unique_ptr<gDataFile::clsT_EMail> row = std::move(mCurrentMail);
    forgetMessageInFlight();
    if (!row)
        return;
    // Nothing reached the server and nothing failed there: no try is counted, no reason
    // recorded, and the queue does not wait for the server. The system gives threads again
    // after a while; the next tick tries again.
    row->iCount = mBeforeTaken.count;
    row->iServerCode = mBeforeTaken.serverCode;
    row->sServermessage = mBeforeTaken.serverMessage;
    row->Save();
    qCDebug(lcMailEngine) << "clsMail: no thread for Record ID" << row->iemail_id;
    if (mToldWaitingForAThread != row->iemail_id) {
        mToldWaitingForAThread = row->iemail_id;
        log(ThreadRefusedMessage().arg(row->iemail_id));
    }
}

void clsMail::recordNotSent(gDataFile::clsT_EMail& row, const QString& reason) {
    row.sServermessage = reason;
    row.Save();
    log(kGivenUp);
    log(QStringLiteral("Recipient: ") + row.sRecipient + QStringLiteral(" Date: ") +
        SqlDateText::DateTimeText(row.dtmGenerated) + QStringLiteral(" Record ID: ") +
        QString::number(row.iemail_id) + QStringLiteral(" ") + reason);
}

void clsMail::giveUpStuckMessage() {
    log(kGivenUp);
    if (mCurrentMail) {
        log(QStringLiteral("Recipient: ") + mCurrentMail->sRecipient + QStringLiteral(" Date: ") +
            SqlDateText::DateTimeText(mCurrentMail->dtmGenerated) + QStringLiteral(" Record ID: ") +
            QString::number(mCurrentMail->iemail_id));
        mCurrentMail->iCount = gDataFile::clsT_EMail::kGivenUp;
        mCurrentMail->sServermessage = mStrings::EMailSocketError();
        mCurrentMail->Save();
    }
    Initialize();
}

// ---- reports ----

void clsMail::serverReached() {
    mRetryDelayTicks = 0;
    mTicksUntilRetry = 0;
    mUnreachableSince = QDateTime();
}

QString clsMail::socketErrorText(Channel channel, int code) const {
    return socketErrorText(channel, code, SmtpErrorCodes::DescribeErrorCode(code));
}

QString clsMail::socketErrorText(Channel channel, int code, const QString& description) {
    return (channel == Channel::Secure ? kSocketErrorSecure : kSocketErrorPlain) + QString::number(code) +
           QStringLiteral(" ") + description;
}

bool clsMail::isTemporary(int code) {
    return code >= 400 && code < 500;
}

bool clsMail::isServerClosing(int code) {
    return code == kServerClosingCode;
}

QList<clsMail::RecipientReply> clsMail::intendedRepliesOf(bool temporary) const {
    QList<RecipientReply> replies;
    for (const RecipientReply& reply : mRecipientReplies) {
        if (isTemporary(reply.code) == temporary &&
            mIntendedRecipients.contains(reply.address, Qt::CaseInsensitive))
            replies.append(reply);
    }
    return replies;
}

const clsMail::RecipientReply* clsMail::replyTo(const QString& address) const {
    for (const RecipientReply& reply : mRecipientReplies) {
        if (reply.address.compare(address, Qt::CaseInsensitive) == 0)
            return &reply;
    }
    return nullptr;
}

bool clsMail::messagePutOff(int code) const {
    // A server closing put off everything, whichever command it happened to answer.
    if (isServerClosing(code))
        return false;
    for (const RecipientReply& reply : mRecipientReplies) {
        if (isServerClosing(reply.code))
            return false;
    }
    if (mMessagePutOff || mMessageTaken)
        return true;
    // Ended at the envelope: the server answered each of its addresses, the station's own
    // among them, and put off what it did not refuse. Ended before it (the greeting, the
    // login, the sender): the server put off the session, whatever the message.
    for (const QString& address : mIntendedRecipients) {
        if (!replyTo(address))
            return false;
    }
    return mOwnAddressInEnvelope.isEmpty() || replyTo(mOwnAddressInEnvelope) != nullptr;
}

bool clsMail::ownCopyDone() const {
    if (mOwnAddressInEnvelope.isEmpty())
        return true;
    if (const RecipientReply* own = replyTo(mOwnAddressInEnvelope))
        return !isTemporary(own->code);
    return mMessageTaken;
}

QString clsMail::describeReplies(const QList<RecipientReply>& replies) {
    QStringList parts;
    for (const RecipientReply& reply : replies)
        parts.append(reply.address + QStringLiteral(" (") + QString::number(reply.code) +
                     QStringLiteral(" ") + reply.text + QStringLiteral(")"));
    return parts.join(QStringLiteral(", "));
}

gDataFile::clsT_EMail clsMail::copyFor(const gDataFile::clsT_EMail& row, const QString& recipients) {
    gDataFile::clsT_EMail copy;
    copy.sFromAddress = row.sFromAddress;
    copy.sRecipient = recipients;
    // The same event: it keeps its place in the queue and expires with the message.
    copy.dtmGenerated = row.dtmGenerated;
    copy.dFirstMet = row.dFirstMet;
    copy.sSubject = row.sSubject;
    copy.sTextBody = row.sTextBody;
    copy.sHTMLbody = row.sHTMLbody;
    return copy;
}

qint64 clsMail::queueAgainFor(const gDataFile::clsT_EMail& row, const QList<RecipientReply>& replies,
                              bool waits, bool ownCopyDone) {
    QStringList addresses;
    for (const RecipientReply& reply : replies)
        addresses.append(reply.address);
    gDataFile::clsT_EMail again = copyFor(row, addresses.join(u','));
    again.iQueuePlace = placeOf(row);
    again.bOwnCopyDone = ownCopyDone;
    if (waits)
        startWait(again, row.iRetryWait);
    // While it waits, the row tells why it has not gone yet.
    again.iServerCode = replies.first().code;
    again.sServermessage = replies.first().text;
    again.Save();
    return again.iemail_id;
}

clsMail::PutOffAtRcpt clsMail::putOffAtRcpt() const {
    PutOffAtRcpt putOff{intendedRepliesOf(true), true};
    const RecipientReply* own = mOwnAddressInEnvelope.isEmpty() ? nullptr : replyTo(mOwnAddressInEnvelope);
    if (!own || !isTemporary(own->code))
        return putOff;
    // The station's own copy put off: it goes on with the addresses put off, or else alone, out
    // of the envelope as the header's To.
    if (putOff.replies.isEmpty())
        putOff.replies.append(*own);
    else
        putOff.ownCopyDone = false;
    return putOff;
}

void clsMail::closeRow(gDataFile::clsT_EMail& row, const PutOffAtRcpt& putOff, QStringList notes) {
    // Both or neither: a kill between the two writes would otherwise send the message again
    // to the addresses put off, or never.
    const auto adapter =
        PXR_ActiveRecord::GetContext().ConnectionAdapter_Get(&PXR_ActiveRecord::Base::StaticType());
    PXR_ActiveRecord::TransactionGuard both(*checked(adapter.get(), "database adapter"));
    qint64 again = 0;
    if (!putOff.replies.isEmpty()) {
        again = queueAgainFor(row, putOff.replies, true, putOff.ownCopyDone);
        notes.append(RecipientsDeferredNote().arg(describeReplies(putOff.replies), QString::number(again)));
    }
    notes.removeAll(QString());
    row.sServermessage = notes.join(QStringLiteral("  "));
    row.Save();
    both.Commit();
    if (again != 0)
        logQueuedAgain(putOff.replies, again);
}

void clsMail::logQueuedAgain(const QList<RecipientReply>& replies, qint64 id) {
    QStringList addresses;
    for (const RecipientReply& reply : replies)
        addresses.append(reply.address);
    log(RecipientsQueuedAgainMessage().arg(addresses.join(u','), QString::number(id)));
}

void clsMail::onMailSent(Channel channel) {
    qCDebug(lcMailEngine) << "clsMail.MailSent";
    // The server took the message for at least one intended address.
    const QList<RecipientReply> refused = intendedRepliesOf(false);
    mMessageTaken = true;
    const PutOffAtRcpt putOff = putOffAtRcpt();
    // Out of flight before its row is written: should the write fail, the stuck-message check
    // would otherwise record a delivered message as one that failed.
    const std::unique_ptr<gDataFile::clsT_EMail> row = std::move(mCurrentMail);
    forgetMessageInFlight();
    serverReached();
    if (row) {
        row->bWasSent = true;
        row->dtmSent = Clock::currentDateTime();
        row->iServerCode = refused.isEmpty() ? 0 : refused.first().code;
        closeRow(*row, putOff,
                 {refused.isEmpty() ? QString() : RecipientsRefusedNote().arg(describeReplies(refused))});
    }
    log(channel == Channel::Secure ? kSentSecure : kSentPlain);
    emit MailSent();
}

void clsMail::onOutcomeUnknown(Channel channel, int code) {
    serverReached();
    const QString note = OutcomeUnknownNote();
    // The library's own words for the stop that the program's end made tell the operator nothing.
    const QString description =
        mEndingRun ? NoAnswerBeforeTheEndText() : SmtpErrorCodes::DescribeErrorCode(code);
    const PutOffAtRcpt putOff = putOffAtRcpt();
    const std::unique_ptr<gDataFile::clsT_EMail> row = std::move(mCurrentMail);
    forgetMessageInFlight();
    QString id;
    if (row) {
        id = QString::number(row->iemail_id);
        // Stays taken: never offered again, as it may have been delivered. The addresses put
        // off at RCPT were never in its transaction, and go on.
        row->iServerCode = code;
        closeRow(*row, putOff, {description + QStringLiteral(" ") + note});
    }
    const QString text = socketErrorText(channel, code, description) + QStringLiteral(" ") + note +
                         QStringLiteral(" Record ID: ") + id;
    qCDebug(lcMailEngine) << text;
    log(text);
    emit MailError(text);
    Initialize();
}

void clsMail::onSocketError(Channel channel, int code) {
    // A lost connection the transport could not place may have come after the whole message
    // went out.
    if (code == SmtpErrorCodes::kLostConnection) {
        onOutcomeUnknown(channel, code);
        return;
    }
    serverReached();
    const PutOffAtRcpt putOff = putOffAtRcpt();
    const std::unique_ptr<gDataFile::clsT_EMail> row = std::move(mCurrentMail);
    forgetMessageInFlight();
    if (row) {
        row->iServerCode = code;
        closeRow(*row, putOff, {SmtpErrorCodes::DescribeErrorCode(code)});
    }
    const QString text = socketErrorText(channel, code);
    qCDebug(lcMailEngine) << text;
    log(text);
    emit MailError(text);
    Initialize();
}

void clsMail::onConnectionFailed(Channel channel, int code) {
    if (mEndingRun && mCurrentMail) {
        // The server has not got it: it waits, and says why, until the next start sends it.
        mCurrentMail->sServermessage = CutShortByTheEndNote();
        holdForRetry(CutShortByTheEndNote() + QStringLiteral(" Record ID: ") +
                     QString::number(mCurrentMail->iemail_id));
        return;
    }
    holdForRetry(socketErrorText(channel, code));
}

QString clsMail::serverErrorText(Channel channel, int code, const QString& message) {
    qCDebug(lcMailEngine) << (channel == Channel::Secure ? "clsMail.SecureServerError Code:"
                                                         : "clsMail.ServerError Code:")
                          << code << message;
    if (mCurrentMail) {
        mCurrentMail->iServerCode = code;
        mCurrentMail->sServermessage = message;
    }
    return kServerError + QString::number(code) + QStringLiteral(" Message: ") + message;
}

void clsMail::onTemporaryServerError(Channel channel, int code, const QString& message) {
    const QList<RecipientReply> refused = intendedRepliesOf(false);
    const bool thisMessage = mCurrentMail && messagePutOff(code);
    if (refused.isEmpty() || !mCurrentMail) {
        // The reply stays on the row while it waits, so that the e-mail log tells why it has
        // not gone yet.
        const QString text = serverErrorText(channel, code, message);
        if (thisMessage)
            waitOnItsOwn(text);
        else
            holdForRetry(text);
        return;
    }
    // Some addresses were refused for good: they are done with, and the row records that.
    // The others wait in a row of their own, each with its own reply if it had one.
    QList<RecipientReply> waiting;
    for (const QString& address : mIntendedRecipients) {
        const auto isAddress = [&address](const RecipientReply& r) {
            return r.address.compare(address, Qt::CaseInsensitive) == 0;
        };
        if (std::any_of(refused.cbegin(), refused.cend(), isAddress))
            continue;
        const QList<RecipientReply> deferred = intendedRepliesOf(true);
        const auto own = std::find_if(deferred.cbegin(), deferred.cend(), isAddress);
        waiting.append(own != deferred.cend() ? *own : RecipientReply{address, code, message});
    }
    const QString text = serverErrorText(channel, code, message);
    const bool ownDone = ownCopyDone();
    const std::unique_ptr<gDataFile::clsT_EMail> row = std::move(mCurrentMail);
    forgetMessageInFlight();
    QStringList notes{RecipientsRefusedNote().arg(describeReplies(refused))};
    // Put off with this message, they wait on their own; put off with the session, they wait
    // with the queue for the server.
    qint64 again = 0;
    {
        // Both or neither, as in closeRow.
        const auto adapter =
            PXR_ActiveRecord::GetContext().ConnectionAdapter_Get(&PXR_ActiveRecord::Base::StaticType());
        PXR_ActiveRecord::TransactionGuard both(*checked(adapter.get(), "database adapter"));
        if (!waiting.isEmpty()) {
            again = queueAgainFor(*row, waiting, thisMessage, ownDone);
            notes.append(RecipientsDeferredNote().arg(describeReplies(waiting), QString::number(again)));
        }
        row->iServerCode = refused.first().code;
        row->sServermessage = notes.join(QStringLiteral("  "));
        row->Save();
        both.Commit();
    }
    if (again != 0)
        logQueuedAgain(waiting, again);
    if (thisMessage)
        serverReached();
    else
        backOff();
    qCDebug(lcMailEngine) << text;
    log(text);
    emit MailError(text);
    Initialize();
}

void clsMail::holdForRetry(const QString& logText) {
    if (mCurrentMail) {
        // The server has not got it: the row waits again, still ahead of every row queued
        // after it.
        mCurrentMail->iCount = gDataFile::clsT_EMail::kWaiting;
        mCurrentMail->Save();
    }
    forgetMessageInFlight();
    backOff();
    qCDebug(lcMailEngine) << logText;
    log(logText);
    emit MailError(logText);
    Initialize();
}

void clsMail::waitOnItsOwn(const QString& logText) {
    // One write: the row back in the queue together with what its next attempt needs.
    mCurrentMail->iCount = gDataFile::clsT_EMail::kWaiting;
    mCurrentMail->bOwnCopyDone = ownCopyDone();
    startWait(*mCurrentMail, mCurrentMail->iRetryWait);
    mCurrentMail->Save();
    forgetMessageInFlight();
    // It answered: whatever the queue waited for, the server is back.
    serverReached();
    qCDebug(lcMailEngine) << logText;
    log(logText);
    emit MailError(logText);
    Initialize();
}

int clsMail::nextDelay(int lastDelayTicks) {
    return std::clamp(lastDelayTicks * 2, 1, kRetryTickLimit);
}

void clsMail::backOff() {
    mRetryDelayTicks = nextDelay(mRetryDelayTicks);
    mTicksUntilRetry = mRetryDelayTicks;
    if (!mUnreachableSince.isValid())
        mUnreachableSince = Clock::currentDateTime();
}

void clsMail::onRecipientRefused(const QString& address, int code, const QString& message) {
    const QString id = mCurrentMail ? QString::number(mCurrentMail->iemail_id) : QString();
    log((isTemporary(code) ? RecipientDeferredMessage() : RecipientRefusedMessage())
            .arg(SmtpHeaderText::SingleLine(address), QString::number(code), message, id));
    mRecipientReplies.append({address, code, message});
}

void clsMail::onServerError(Channel channel, int code, const QString& message) {
    const QString text = serverErrorText(channel, code, message);
    serverReached();
    const PutOffAtRcpt putOff = putOffAtRcpt();
    const std::unique_ptr<gDataFile::clsT_EMail> row = std::move(mCurrentMail);
    forgetMessageInFlight();
    // A refusal for good of the message: the addresses put off at RCPT were never in it.
    if (row)
        closeRow(*row, putOff, {row->sServermessage});
    log(text);
    emit MailError(text);
    Initialize();
}

// ---- checks of the setup ----

bool clsMail::ValidateSettings() {
    QString missing;
    QString unreadable;
    if (!FindMissingSetting(missing, &unreadable))
        return false;
    if (missing.isEmpty()) {
        mReportedMissingSetting.clear();
        return true;
    }
    if (!unreadable.isEmpty()) {
        // Another program wrote it, and no change made here clears it: said for each message
        // it stops, so that none is lost silently.
        recordSettingUnreadable(missing, unreadable);
        return false;
    }

    // This check runs inside the station's mode decisions: the user is told without anyone
    // having to answer, and once for each missing setting rather than at every notification
    // that fails the same check meanwhile.
    if (missing != mReportedMissingSetting) {
        mReportedMissingSetting = missing;
        const QString explanation = SettingNotConfiguredProperly().arg(missing);
        log(EMailConfigurationError() + QStringLiteral(": ") + explanation);
        modGlobals::MsgBoxWithTimout(EMailConfigurationError(), explanation, kConfigurationNoticeSeconds);
    }
    return false;
}

bool clsMail::FindMissingSetting(QString& missing, QString* unreadable) const {
    const auto setup = gDataFile::clsT_Setup::GetServerSettings();
    if (!setup.enabled && !setup.testMode)
        return false;
    if (!setup.unreadable.isEmpty()) {
        missing = setup.unreadable;
        if (unreadable)
            *unreadable = setup.unreadableReason;
    } else if (setup.server.isEmpty())
        missing = QStringLiteral("Server");
    else if (setup.port == 0)
        missing = QStringLiteral("Port");
    else if (setup.fromAddress.isEmpty())
        missing = QStringLiteral("From Address");
    else if (setup.authenticationRequired || setup.secureConnection) {
        if (setup.userName.isEmpty())
            missing = QStringLiteral("Username");
        else if (!setup.hasPassword)
            missing = QStringLiteral("Password");
    }
    return true;
}

void clsMail::recordSettingUnreadable(const QString& setting, const QString& reason) {
    const QString text = SettingUnreadableMessage().arg(setting, reason);
    log(EMailConfigurationError() + QStringLiteral(": ") + text);
    // Not sent, with its reason, as a message the server was never offered.
    gDataFile::clsT_EMail row;
    row.dtmGenerated = Clock::currentDateTime();
    row.sSubject = EMailConfigurationError();
    row.iCount = gDataFile::clsT_EMail::kTaken;
    row.sServermessage = text;
    row.Save();
}

bool clsMail::IsServerSetup() const {
    return IsServerSetup(gDataFile::clsT_Setup::GetServerSettings());
}

bool clsMail::IsServerSetup(const gDataFile::clsT_Setup::ServerSettings& setup) {
    if (setup.server.isEmpty() || setup.port == 0 || setup.fromAddress.isEmpty())
        return false;
    if (!setup.authenticationRequired)
        return true;
    return !setup.userName.isEmpty() && setup.hasPassword;
}
