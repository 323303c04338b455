#pragma once

#include "mail/SmtpMessage.h"
#include "mail/SmtpOutcome.h"
#include "mail/SmtpSettings.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

typedef void CURLM;

// One message's SMTP exchange, run from start to end on a worker thread. Only cancel() and
// endAtExit() may be called from another thread. A cancel makes run() return promptly, without
// waiting for the server or for a lookup of its name: at once, or within about two seconds
// while the library waits for a reply without returning (to the message, and then to its
// goodbye), as it looks for the cancel about once a second there.
//
// endAtExit() is the program's end: run() returns as promptly as after a cancel, and its outcome
// is reported as usual, save that a message that went out whole, its final dot included, keeps
// its wait for the server's answer, for kAnswerWaitAtExit at most.
class SmtpTransfer {
public:
    // A server that is well answers the end of a message at once; the operator ending the
    // program waits no longer than this for one that takes its time. The library looks at the
    // end once a second while it waits, so the wait may run up to a second longer.
    static constexpr std::chrono::milliseconds kAnswerWaitAtExit{1000};

    SmtpTransfer(SmtpMessage message, SmtpSettings settings);
    ~SmtpTransfer();
    SmtpTransfer(const SmtpTransfer&) = delete;
    SmtpTransfer& operator=(const SmtpTransfer&) = delete;

    SmtpOutcome run();
    void cancel();
    bool isCancelled() const { return mCancelled.load(); }
    // May be called from another thread, as cancel().
    void endAtExit();

    // Runs `report` unless the transfer was cancelled; cancel() waits while it runs, so a
    // report never starts after cancel() has returned.
    bool reportUnlessCancelled(const std::function<void()>& report);

    // Set by the worker as its very last step: joining it then returns at once.
    void markFinished();
    bool isFinished() const { return mFinished.load(); }
    // Waits until the worker has marked itself finished, `limit` at most; whether it has.
    bool waitUntilFinished(std::chrono::milliseconds limit);

private:
    SmtpMessage mMessage;
    SmtpSettings mSettings;
    CURLM* mMulti = nullptr;
    std::atomic<bool> mCancelled{false};
    std::atomic<bool> mEndingAtExit{false};
    // On the steady clock, in its own ticks: until when an answer to the message is awaited
    // once the program ends. Written before mEndingAtExit is set.
    std::atomic<std::int64_t> mAnswerAwaitedUntil{0};
    std::atomic<bool> mFinished{false};
    std::mutex mReportLock;
    std::mutex mFinishLock;
    std::condition_variable mFinishedChanged;
};
