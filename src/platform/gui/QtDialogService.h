#pragma once

#include "platform/DialogService.h"

#include <functional>

// The dialog service of the running program: Qt message boxes and file dialogs.
// Callable from any thread; a call from another thread waits while the main thread
// shows the box (the self-closing box only is handed over without waiting), so the main
// thread must never wait for a worker that may ask.
class QtDialogService final : public DialogService {
public:
    // Opens one self-closing window; it must return at once and the window must own itself.
    using SelfClosingFactory =
        std::function<void(const QString& header, const QString& message, int seconds)>;

    explicit QtDialogService(SelfClosingFactory selfClosing);
    ~QtDialogService() override;

    int ask(const Message& message) override;
    void showSelfClosing(const QString& header, const QString& message, int seconds) override;
    void showPlain(const QString& text) override;
    QString openFileName(QObject* parent, const QString& caption, const QString& filter) override;
    QString saveFileName(QObject* parent, const QString& caption, const QString& suggestedName,
                         const QString& filter) override;
    QString openFile(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;

private:
    SelfClosingFactory mSelfClosing;
};
