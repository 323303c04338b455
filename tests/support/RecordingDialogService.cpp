#include "support/RecordingDialogService.h"

RecordingDialogService::RecordingDialogService() {
    DialogService::install(this);
}

RecordingDialogService::~RecordingDialogService() {
    DialogService::install(nullptr);
}

int RecordingDialogService::ask(const Message& message) {
    asked.append(message);
    if (mAnswers.empty())
        return kNoButton;
    const int answer = mAnswers.front();
    mAnswers.pop_front();
    return answer;
}

void RecordingDialogService::showSelfClosing(const QString& header, const QString& message, int seconds) {
    selfClosing.append({header, message, seconds});
}

void RecordingDialogService::showPlain(const QString& text) {
    plain.append(text);
}

QString RecordingDialogService::openFileName(QObject*, const QString& caption, const QString&) {
    fileDialogCaptions.append(caption);
    if (mFileNames.empty())
        return {};
    QString name = mFileNames.front();
    mFileNames.pop_front();
    return name;
}

QString RecordingDialogService::saveFileName(QObject* parent, const QString& caption, const QString&,
                                             const QString& filter) {
    return openFileName(parent, caption, filter);
}
