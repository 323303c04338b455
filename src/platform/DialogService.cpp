/*
 * Hands callers the installed dialog service, or a fallback that needs no screen. The fallback
 * logs the boxes and takes the results of ask() from a queue, filled from the environment at the
 * first ask(); once the queue is empty, boxes count as closed. Full file requests are reduced here
 * to the two simpler virtual dialogs, which in the fallback return an empty name.
 */
#include "platform/DialogService.h"

#include <QDebug>
#include <QDir>
#include <QRegularExpression>

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>

namespace {
constexpr char kAnswersVariable[] = "FULGARA_DIALOG_ANSWERS";

// Anything but a button's number is the safe answer: the box closed.
int answerOf(const QString& entry) {
    bool ok = false;
    const int answer = entry.toInt(&ok);
    // "3" gives kAlternate; "7" is a number but no button and "x" is no number, so both give
    // kNoButton.
    const bool button = ok && (answer == DialogService::kAction || answer == DialogService::kCancel ||
                               answer == DialogService::kAlternate);
    return button ? answer : DialogService::kNoButton;
}

class LoggingDialogService final : public DialogService {
public:
    int ask(const Message& m) override {
        const int answer = nextAnswer();
        qWarning().noquote() << "dialog:" << m.message << "|" << m.explanation;
        if (answer != kNoButton)
            qWarning().noquote() << "dialog answered:" << answer;
        return answer;
    }
    void showSelfClosing(const QString& header, const QString& message, int) override {
        qWarning().noquote() << "dialog:" << header << "|" << message;
    }
    void showPlain(const QString& text) override { qWarning().noquote() << "dialog:" << text; }
    QString openFileName(QObject*, const QString&, const QString&) override { return {}; }
    QString saveFileName(QObject*, const QString&, const QString&, const QString&) override { return {}; }

    void forgetAnswers() {
        const std::lock_guard lock(mMutex);
        mAnswers.reset();
    }

private:
    // Boxes may come from worker threads too; each answer is given once.
    int nextAnswer() {
        const std::lock_guard lock(mMutex);
        if (!mAnswers) {
            mAnswers.emplace();
            const QString listed = qEnvironmentVariable(kAnswersVariable);
            // An entry that names no button still takes its place in the queue, so later answers
            // keep to their boxes: "2 x,3" queues 2, 0, 3.
            for (const QString& entry :
                 listed.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts))
                mAnswers->push_back(answerOf(entry));
        }
        if (mAnswers->empty())
            return kNoButton;
        const int answer = mAnswers->front();
        mAnswers->pop_front();
        return answer;
    }

    std::mutex mMutex;
    // No value means the variable is still to be read; an empty queue means its answers are used
    // up.
    std::optional<std::deque<int>> mAnswers;
};

LoggingDialogService gFallback;
std::atomic<DialogService*> gInstalledService{nullptr};
} // namespace

QString DialogService::openFile(const FileRequest& request) {
    return openFileName(request.parent, request.title, request.filter);
}

QString DialogService::saveFile(const FileRequest& request) {
    // "/tmp" and "a.txt" give "/tmp/a.txt"; without a name the suggestion stays empty, whatever
    // the folder.
    const QString suggested = request.initialFolder.isEmpty() || request.suggestedName.isEmpty()
                                  ? request.suggestedName
                                  : QDir(request.initialFolder).filePath(request.suggestedName);
    return saveFileName(request.parent, request.title, suggested, request.filter);
}

DialogService& DialogService::instance() {
    // Pairs with the release store in install(): a thread that sees the pointer also sees the
    // service as it was set up before.
    DialogService* s = gInstalledService.load(std::memory_order_acquire);
    return s ? *s : gFallback;
}

void DialogService::install(DialogService* service) {
    // The service must outlive its use: references already handed out by instance() still point to
    // the old one after a change.
    gInstalledService.store(service, std::memory_order_release);
}

void DialogService::rereadFallbackAnswers() {
    gFallback.forgetAnswers();
}
