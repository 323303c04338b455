#pragma once

#include <QString>

class QObject;

// Every modal box, alert, self-closing box and file dialog of the program goes through
// the installed service, so that tests can answer them without a screen and code that
// has no widgets (data layer, worker threads) can still reach the user.
class DialogService {
public:
    enum class Icon { Stop, Note, Caution, None, Question, Default };

    // Button results of ask().
    static constexpr int kNoButton = 0;
    static constexpr int kAction = 1;
    static constexpr int kCancel = 2;
    static constexpr int kAlternate = 3;

    struct Message {
        Icon icon = Icon::Note;
        QString message;     // the prominent first line
        QString explanation; // the smaller text beneath it
        QString actionCaption = QStringLiteral("OK");
        QString cancelCaption;    // empty: button hidden
        QString alternateCaption; // empty: button hidden
        // Window the box is modal within; nullptr: application-modal.
        QObject* parent = nullptr;
    };

    virtual ~DialogService() = default;

    // Shows a modal box and returns kAction, kCancel or kAlternate for the button pressed,
    // kNoButton when the box ended otherwise (Escape, closed). Never kCancel for Escape:
    // the cancel button of some boxes is the destructive one.
    virtual int ask(const Message& message) = 0;
    // Opens a message window that closes itself after the given seconds; returns at once.
    virtual void showSelfClosing(const QString& header, const QString& message, int seconds) = 0;
    // The plain message box: one line of text, one OK button.
    virtual void showPlain(const QString& text) = 0;
    // File dialogs; the empty text when the user cancelled.
    virtual QString openFileName(QObject* parent, const QString& caption, const QString& filter) = 0;
    virtual QString saveFileName(QObject* parent, const QString& caption, const QString& suggestedName,
                                 const QString& filter) = 0;

    // A file dialog with everything a caller may ask of it. Empty texts keep the platform's.
    struct FileRequest {
        QObject* parent = nullptr;
        QString title;
        QString prompt; // a line of guidance shown in the dialog
        QString initialFolder;
        QString suggestedName; // the save dialog's proposed file name
        QString filter;
        QString actionCaption;
        QString cancelCaption;
    };
    // The chosen file's path; the empty text when the user cancelled. Without an override they
    // fall back on the two dialogs above.
    virtual QString openFile(const FileRequest& request);
    virtual QString saveFile(const FileRequest& request);

    // The installed service. Before one is installed, a fallback writes each box to the
    // debug log and answers kNoButton / empty; its ask() first gives, in order, the answers
    // listed in FULGARA_DIALOG_ANSWERS ("2" presses the cancel button of the first box,
    // "0,2" closes the first and presses cancel on the second), so that an unattended run
    // can take a path behind a confirmation. An entry that names no button closes its box.
    static DialogService& instance();
    // Makes the fallback read FULGARA_DIALOG_ANSWERS again at its next ask(), its earlier
    // list forgotten (tests).
    static void rereadFallbackAnswers();
    // Installs a service (not owned); nullptr puts the fallback back.
    static void install(DialogService* service);
};
