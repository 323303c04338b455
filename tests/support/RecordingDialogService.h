#pragma once

#include "platform/DialogService.h"

#include <QList>
#include <QStringList>

#include <deque>

// Records every box the code shows and answers it from a script.
// Installed for its lifetime.
class RecordingDialogService final : public DialogService {
public:
    struct SelfClosing {
        QString header;
        QString message;
        int seconds = 0;
    };

    RecordingDialogService();
    ~RecordingDialogService() override;

    // Answers for the next ask() calls, in order; when none is left ask() gives kNoButton.
    void queueAnswer(int result) { mAnswers.push_back(result); }
    void queueFileName(const QString& name) { mFileNames.push_back(name); }

    int ask(const Message& message) override;
    void showSelfClosing(const QString& header, const QString& message, int seconds) override;
    void showPlain(const QString& text) override;
    QString openFileName(QObject* parent, const QString& caption, const QString& filter) override;
    QString saveFileName(QObject* parent, const QString& caption, const QString& suggestedName,
                         const QString& filter) override;
    QString openFile(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;

    QList<Message> asked;
    QList<SelfClosing> selfClosing;
    QStringList plain;
    QStringList fileDialogCaptions;
    // Every file dialog, open and save alike, in order.
    QList<FileRequest> fileRequests;

private:
    std::deque<int> mAnswers;
    std::deque<QString> mFileNames;
};
