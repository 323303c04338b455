#include "platform/DialogService.h"

#include <QDebug>

#include <atomic>

namespace {
class LoggingDialogService final : public DialogService {
public:
    int ask(const Message& m) override {
        qWarning().noquote() << "dialog:" << m.message << "|" << m.explanation;
        return kNoButton;
    }
    void showSelfClosing(const QString& header, const QString& message, int) override {
        qWarning().noquote() << "dialog:" << header << "|" << message;
    }
    void showPlain(const QString& text) override { qWarning().noquote() << "dialog:" << text; }
    QString openFileName(QObject*, const QString&, const QString&) override { return {}; }
    QString saveFileName(QObject*, const QString&, const QString&, const QString&) override { return {}; }
};

LoggingDialogService gFallback;
std::atomic<DialogService*> gInstalled{nullptr};
} // namespace

DialogService& DialogService::instance() {
    DialogService* s = gInstalled.load(std::memory_order_acquire);
    return s ? *s : gFallback;
}

void DialogService::install(DialogService* service) {
    gInstalled.store(service, std::memory_order_release);
}
