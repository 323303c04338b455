#pragma once

#include "mail/SmtpMessage.h"
#include "mail/SmtpOutcome.h"
#include "mail/SmtpSettings.h"

#include <atomic>
#include <functional>
#include <mutex>

typedef void CURLM;

// One message's SMTP exchange, run from start to end on a worker thread. Only cancel() may be
// called from another thread; it makes run() return promptly, without waiting for the server or
// for a lookup of its name: at once, or within about two seconds while the library waits for a
// reply without returning (to the message, and then to its goodbye), as it looks for the
// cancel about once a second there.
class SmtpTransfer {
public:
    SmtpTransfer(SmtpMessage message, SmtpSettings settings);
    ~SmtpTransfer();
    SmtpTransfer(const SmtpTransfer&) = delete;
    SmtpTransfer& operator=(const SmtpTransfer&) = delete;

    SmtpOutcome run();
    void cancel();
    bool isCancelled() const { return mCancelled.load(); }

    // Runs `report` unless the transfer was cancelled; cancel() waits while it runs, so a
    // report never starts after cancel() has returned.
    bool reportUnlessCancelled(const std::function<void()>& report);

    // Set by the worker as its very last step: joining it then returns at once.
    void markFinished() { mFinished.store(true); }
    bool isFinished() const { return mFinished.load(); }

private:
    SmtpMessage mMessage;
    SmtpSettings mSettings;
    CURLM* mMulti = nullptr;
    std::atomic<bool> mCancelled{false};
    std::atomic<bool> mFinished{false};
    std::mutex mReportLock;
};
