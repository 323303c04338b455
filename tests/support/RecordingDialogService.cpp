/*
 * Each request is stored in a public list, then answered from one of two queues the test fills
 * beforehand: button results for ask, file names for the file dialogs. The four file calls all end
 * in openFile, so open and save dialogs take names from one queue in call order.
 */
#include "support/RecordingDialogService.h"

RecordingDialogService::RecordingDialogService() {
    DialogService::install(this);
}

RecordingDialogService::~RecordingDialogService() {
    // Withdraws this object before its lists and queues are destroyed.
    DialogService::install(nullptr);
}

int RecordingDialogService::ask(const Message& message) {
    asked.append(message);
    // The message is already recorded here, so a question without a queued answer still shows in
    // asked.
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

QString RecordingDialogService::openFileName(QObject* parent, const QString& caption, const QString& filter) {
    FileRequest request;
    request.parent = parent;
    request.title = caption;
    request.filter = filter;
    return openFile(request);
}

QString RecordingDialogService::saveFileName(QObject* parent, const QString& caption,
                                             const QString& suggestedName, const QString& filter) {
    FileRequest request;
    request.parent = parent;
    request.title = caption;
    request.suggestedName = suggestedName;
    request.filter = filter;
    return saveFile(request);
}

QString RecordingDialogService::openFile(const FileRequest& request) {
    fileDialogCaptions.append(request.title);
    fileRequests.append(request);
    // With no name queued the caller gets a null string, as from a cancelled dialog.
    if (mFileNames.empty())
        return {};
    QString name = mFileNames.front();
    mFileNames.pop_front();
    return name;
}

QString RecordingDialogService::saveFile(const FileRequest& request) {
    return openFile(request);
}
