#pragma once

#include "mail/SmtpClient.h"
#include "mail/SmtpOutcome.h"

#include <memory>
#include <thread>

class SmtpTransfer;

// The SMTP client of the e-mail engine: each message goes out on a worker thread of its own,
// and the report comes back to the sender's thread as a queued event.
//
// Destroying the sender while a message is in flight cancels the exchange without waiting for
// it: the worker ends by itself shortly after, and no report of that message is delivered.
// The program's end calls endAtExit() first, which waits for the report: at once, or for
// about three seconds at most when the server's answer to the message is awaited.
// Workers still ending when the program exits are waited for then, which takes about two
// seconds at most, whatever the server or the name service does. A sender may be destroyed
// from a slot connected to its own report. A send whose thread the system refused leaves the
// sender idle, holding nothing, as before the call.
class SmtpSender final : public SmtpClient {
    Q_OBJECT
public:
    explicit SmtpSender(QObject* parent = nullptr);
    ~SmtpSender() override;

    Start send(const SmtpMessage& message, const SmtpSettings& settings) override;
    bool isBusy() const override { return mTransfer != nullptr; }
    void endAtExit() override;

private:
    void finish(const SmtpOutcome& outcome);

    // Shared with the worker, which may outlive this sender after a cancel. Set only while a
    // worker runs it.
    std::shared_ptr<SmtpTransfer> mTransfer;
    std::thread mWorker;
};
