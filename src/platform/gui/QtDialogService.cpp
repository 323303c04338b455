#include "platform/gui/QtDialogService.h"

#include "platform/DataFolderGuard.h"
#include "platform/FileDialogFolder.h"
#include "platform/NameOnlyFileIconProvider.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <type_traits>
#include <utility>

namespace {
// QMessageBox turns Escape and the window's close button into a click on its "escape
// button" (the only button, or the one with the reject role). Some callers' cancel or
// only button is the destructive one, so here both just end the box with no button.
class NoEscapeButtonBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Cancel)) {
            close();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override { QDialog::closeEvent(event); }
};

// Runs `work` on the thread of the application object and hands back its result.
template <typename Work> auto onMainThread(Work&& work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return work();
    using Result = decltype(work());
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(app, std::forward<Work>(work), Qt::BlockingQueuedConnection);
    } else {
        Result result{};
        QMetaObject::invokeMethod(
            app, [&result, &work] { result = work(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

QWidget* topLevelOf(QObject* parent) {
    auto* widget = qobject_cast<QWidget*>(parent);
    return widget ? widget->window() : nullptr;
}

void setIcon(QMessageBox& box, DialogService::Icon icon) {
    switch (icon) {
    case DialogService::Icon::Stop:
        box.setIcon(QMessageBox::Critical);
        break;
    case DialogService::Icon::Note:
        box.setIcon(QMessageBox::Information);
        break;
    case DialogService::Icon::Caution:
        box.setIcon(QMessageBox::Warning);
        break;
    case DialogService::Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case DialogService::Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case DialogService::Icon::Default:
        break;
    }
}

// Texts come from callers that pass stored or typed text: never read them as markup.
void setTexts(QMessageBox& box, const QString& message, const QString& explanation) {
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    if (explanation.isEmpty())
        return;
    box.setInformativeText(explanation);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
    }
}

// The box lives on the heap: its parent window may be deleted while it runs, and would
// then delete the box with it.
QMessageBox* newBox(QWidget* parent) {
    auto* box = new NoEscapeButtonBox(parent);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    return box;
}

int askHere(const DialogService::Message& m) {
    QPointer<QMessageBox> box = newBox(topLevelOf(m.parent));
    setIcon(*box, m.icon);
    setTexts(*box, m.message, m.explanation);
    QPushButton* action = box->addButton(m.actionCaption, QMessageBox::AcceptRole);
    box->setDefaultButton(action);
    QPushButton* cancel =
        m.cancelCaption.isEmpty() ? nullptr : box->addButton(m.cancelCaption, QMessageBox::RejectRole);
    QPushButton* alternate = m.alternateCaption.isEmpty()
                                 ? nullptr
                                 : box->addButton(m.alternateCaption, QMessageBox::DestructiveRole);

    box->exec();
    if (!box)
        return DialogService::kNoButton;
    const QAbstractButton* pressed = box->clickedButton();
    int result = DialogService::kNoButton;
    if (pressed && pressed == action)
        result = DialogService::kAction;
    else if (pressed && pressed == alternate)
        result = DialogService::kAlternate;
    else if (pressed && pressed == cancel)
        result = DialogService::kCancel;
    delete box.data();
    return result;
}

void showPlainHere(const QString& text) {
    QPointer<QMessageBox> box = newBox(nullptr);
    box->setIcon(QMessageBox::NoIcon);
    setTexts(*box, text, {});
    box->setDefaultButton(box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
    box->exec();
    delete box.data();
}
// Refuses a file in the data folder, or one of its files under another name: the program
// itself would then open the live data file or a companion of it outside SQLite, and an
// export could write over it.
class OutsideDataFolderFileDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        const QStringList files = selectedFiles();
        const bool inData = std::any_of(files.cbegin(), files.cend(),
                                        [](const QString& file) { return DataFolderGuard::reaches(file); });
        if (!inData) {
            QFileDialog::accept();
            return;
        }
        QPointer<QMessageBox> box = newBox(this);
        box->setIcon(QMessageBox::Warning);
        setTexts(*box, FileDialogFolder::dataFolderRefusal(), FileDialogFolder::dataFolderRefusalExplanation());
        box->setDefaultButton(box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
        box->exec();
        delete box.data();
    }
};

// Qt's own dialog, so that the captions and the prompt show on every platform.
QString runFileDialog(const DialogService::FileRequest& request, QFileDialog::AcceptMode mode) {
    // Declared before the dialog, so that it outlives the dialog and its model; the style's
    // icons are taken here, on the main thread.
    const QFileIconProvider styleIcons;
    NameOnlyFileIconProvider icons(styleIcons.icon(QFileIconProvider::Folder),
                                   styleIcons.icon(QFileIconProvider::File));
    // Made in its start folder: a dialog made without one lists the working directory or the
    // folder any earlier dialog was left in, before the provider below is in place.
    QPointer<QFileDialog> dialog = new OutsideDataFolderFileDialog(
        topLevelOf(request.parent), QString(), FileDialogFolder::startFor(request.initialFolder));
    dialog->setIconProvider(&icons);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setWindowModality(dialog->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    if (!request.title.isEmpty())
        dialog->setWindowTitle(request.title);
    if (!request.filter.isEmpty())
        dialog->setNameFilter(request.filter);
    if (!request.suggestedName.isEmpty())
        dialog->selectFile(request.suggestedName);
    if (!request.actionCaption.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.actionCaption);
    if (!request.cancelCaption.isEmpty())
        dialog->setLabelText(QFileDialog::Reject, request.cancelCaption);
    if (!request.prompt.isEmpty()) {
        if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
            auto* prompt = new QLabel(dialog);
            prompt->setTextFormat(Qt::PlainText);
            prompt->setText(request.prompt);
            grid->addWidget(prompt, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    const bool chosen = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return {};
    const QStringList files = dialog->selectedFiles();
    delete dialog.data();
    if (!chosen || files.isEmpty())
        return {};
    FileDialogFolder::remember(files.first());
    return files.first();
}
} // namespace

QtDialogService::QtDialogService(SelfClosingFactory selfClosing) : mSelfClosing(std::move(selfClosing)) {
}

QtDialogService::~QtDialogService() = default;

int QtDialogService::ask(const Message& message) {
    return onMainThread([&message] { return askHere(message); });
}

void QtDialogService::showSelfClosing(const QString& header, const QString& message, int seconds) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!mSelfClosing || !app)
        return;
    if (QThread::currentThread() == app->thread()) {
        mSelfClosing(header, message, seconds);
        return;
    }
    // The caller must not wait for a window that stays open for a minute.
    QMetaObject::invokeMethod(
        app, [factory = mSelfClosing, header, message, seconds] { factory(header, message, seconds); },
        Qt::QueuedConnection);
}

void QtDialogService::showPlain(const QString& text) {
    onMainThread([&text] { showPlainHere(text); });
}

QString QtDialogService::openFileName(QObject* parent, const QString& caption, const QString& filter) {
    FileRequest request;
    request.parent = parent;
    request.title = caption;
    request.filter = filter;
    return openFile(request);
}

QString QtDialogService::saveFileName(QObject* parent, const QString& caption, const QString& suggestedName,
                                      const QString& filter) {
    FileRequest request;
    request.parent = parent;
    request.title = caption;
    request.filter = filter;
    const QFileInfo suggested(suggestedName);
    if (suggestedName.contains(QLatin1Char('/'))) {
        request.initialFolder = suggested.path();
        request.suggestedName = suggested.fileName();
    } else {
        request.suggestedName = suggestedName;
    }
    return saveFile(request);
}

QString QtDialogService::openFile(const FileRequest& request) {
    return onMainThread([&request] { return runFileDialog(request, QFileDialog::AcceptOpen); });
}

QString QtDialogService::saveFile(const FileRequest& request) {
    return onMainThread([&request] { return runFileDialog(request, QFileDialog::AcceptSave); });
}
