#include "mail/SmtpSender.h"

#include "mail/SmtpMessage.h"
#include "mail/SmtpSettings.h"
#include "mail/SmtpTransfer.h"
#include "platform/Clock.h"
#include "platform/WorkerStart.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

#include <chrono>
#include <mutex>
#include <vector>

namespace {
Q_LOGGING_CATEGORY(lcMail, "fulgara.mail")

// How long the program's end waits for the report of the message in flight: the wait for the
// server's answer, a second for the library to look at the end within that wait and another
// within its goodbye, and room for a loaded machine. Past it the message is left as a killed
// program leaves it.
constexpr std::chrono::milliseconds kReportWaitAtExit =
    SmtpTransfer::kAnswerWaitAtExit + std::chrono::seconds(5);

// Workers of destroyed senders. A cancelled worker needs up to about two seconds to leave the
// library, whatever the server or the name service does; nobody waits for it then, but it is
// joined before the program ends, so no exchange is still running while the process tears down.
class AbandonedWorkers {
public:
    static AbandonedWorkers& instance() {
        static AbandonedWorkers workers;
        return workers;
    }

    void adopt(std::thread worker, std::shared_ptr<SmtpTransfer> transfer) {
        const std::lock_guard<std::mutex> lock(mLock);
        joinFinished();
        mWorkers.push_back({std::move(worker), std::move(transfer)});
    }

    ~AbandonedWorkers() {
        for (Entry& entry : mWorkers) {
            if (entry.worker.joinable())
                entry.worker.join();
        }
    }

private:
    struct Entry {
        std::thread worker;
        std::shared_ptr<SmtpTransfer> transfer;
    };

    void joinFinished() {
        std::erase_if(mWorkers, [](Entry& entry) {
            // A worker that never ran has nothing to finish.
            if (!entry.worker.joinable())
                return true;
            if (!entry.transfer->isFinished())
                return false;
            entry.worker.join();
            return true;
        });
    }

    std::mutex mLock;
    std::vector<Entry> mWorkers;
};
} // namespace

SmtpSender::SmtpSender(QObject* parent) : SmtpClient(parent) {
}

SmtpSender::~SmtpSender() {
    if (!mTransfer)
        return;
    // After cancel() returns the worker posts nothing more; a report it posted before is
    // dropped with this object's pending events.
    mTransfer->cancel();
    AbandonedWorkers::instance().adopt(std::move(mWorker), std::move(mTransfer));
}

void SmtpSender::endAtExit() {
    if (!mTransfer)
        return;
    mTransfer->endAtExit();
    // Past the wait the worker is cancelled with this sender, as a stuck one would be.
    if (!mTransfer->waitUntilFinished(kReportWaitAtExit))
        return;
    // The report was the worker's last work before it marked itself finished: it waits among
    // this sender's events, and is delivered now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

SmtpClient::Start SmtpSender::send(const SmtpMessage& message, const SmtpSettings& settings) {
    if (isBusy() || !message.isSendable())
        return Start::Declined;
    SmtpMessage stamped = message;
    if (!stamped.date().isValid())
        stamped.setDate(Clock::currentDateTime());
    if (stamped.messageId().isEmpty())
        stamped.setMessageId(stamped.makeMessageId());

    auto transfer = std::make_shared<SmtpTransfer>(std::move(stamped), settings);
    const bool started = WorkerStart::start(mWorker, [this, transfer] {
        const SmtpOutcome outcome = transfer->run();
        transfer->reportUnlessCancelled([this, &outcome] {
            QMetaObject::invokeMethod(
                this, [this, outcome] { finish(outcome); }, Qt::QueuedConnection);
        });
        transfer->markFinished();
    });
    if (!started)
        return Start::NoThread;
    // The report comes as a queued event, so it always finds the transfer held here.
    mTransfer = std::move(transfer);
    return Start::Started;
}

void SmtpSender::finish(const SmtpOutcome& outcome) {
    // The worker posted this as its last work; it is ending or has ended.
    if (mWorker.joinable())
        mWorker.join();
    mTransfer.reset();
    if (!outcome.detail.isEmpty())
        qCDebug(lcMail) << "SMTP transfer:" << outcome.detail;
    const QPointer<SmtpSender> alive(this);
    for (const SmtpOutcome::RefusedRecipient& refused : outcome.refusedRecipients) {
        emit recipientRefused(refused.address, refused.code, refused.text);
        if (alive.isNull())
            return;
    }
    if (outcome.messageTaken) {
        emit messageTaken();
        if (alive.isNull())
            return;
    }
    if (outcome.messagePutOff) {
        emit messagePutOff();
        if (alive.isNull())
            return;
    }
    // Each branch emits last: a slot may delete this sender.
    switch (outcome.kind) {
    case SmtpOutcome::Kind::Sent:
        emit mailSent();
        break;
    case SmtpOutcome::Kind::SocketError:
        emit socketError(outcome.code, outcome.text);
        break;
    case SmtpOutcome::Kind::ConnectionFailed:
        emit connectionFailed(outcome.code, outcome.text);
        break;
    case SmtpOutcome::Kind::ServerError:
        emit serverError(outcome.code, outcome.text);
        break;
    case SmtpOutcome::Kind::TemporaryServerError:
        emit temporaryServerError(outcome.code, outcome.text);
        break;
    case SmtpOutcome::Kind::OutcomeUnknown:
        emit outcomeUnknown(outcome.code, outcome.text);
        break;
    case SmtpOutcome::Kind::NoThread:
        emit threadRefused();
        break;
    }
}
