#include "platform/print/OutsideDataFolderPrintDialog.h"

#include "platform/DataFolderGuard.h"
#include "platform/DialogService.h"
#include "platform/NameOnlyFileIconProvider.h"

#include <QAbstractButton>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPrinter>

namespace {
// Qt's own field for the file of "print to file": it is enabled only while that entry is
// the chosen printer.
const QString kFileField = QStringLiteral("filename");
// Qt's own button beside it, which opens Qt's file dialog.
const QString kBrowseButton = QStringLiteral("fileBrowser");

// One for the whole run, never deleted: the completers' models may ask from their own threads
// until they go, which is after the dialog's own members are gone.
QAbstractFileIconProvider* nameOnlyIcons() {
    static auto* provider = new NameOnlyFileIconProvider();
    return provider;
}
} // namespace

OutsideDataFolderPrintDialog::OutsideDataFolderPrintDialog(QPrinter* printer, QWidget* parent)
    : QPrintDialog(printer, parent) {
    // Qt's Print button reaches accept() only through Qt's own check of the fields, which
    // opens the chosen file (and asks whether to write over it) before accept() runs: the
    // button goes to the data folder's check first.
    if (auto* buttons = findChild<QDialogButtonBox*>()) {
        QObject::disconnect(buttons, &QDialogButtonBox::accepted, this, nullptr);
        connect(buttons, &QDialogButtonBox::accepted, this, &OutsideDataFolderPrintDialog::PrintPressed);
    }
    if (auto* field = findChild<QLineEdit*>(kFileField)) {
        if (auto* files =
                qobject_cast<QFileSystemModel*>(field->completer() ? field->completer()->model() : nullptr))
            files->setIconProvider(nameOnlyIcons());
    }
    // The program's own file dialog, which never starts in the data folder, lists it without
    // reading its files and refuses a file in it.
    if (auto* browse = findChild<QAbstractButton*>(kBrowseButton)) {
        QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
        connect(browse, &QAbstractButton::clicked, this, &OutsideDataFolderPrintDialog::BrowsePressed);
    }
}

void OutsideDataFolderPrintDialog::accept() {
    if (refused())
        return;
    QPrintDialog::accept();
}

void OutsideDataFolderPrintDialog::PrintPressed() {
    if (refused())
        return;
    // Qt's own check of the fields, which accepts when they pass; a Qt without it has its
    // button accept the dialog directly.
    if (!QMetaObject::invokeMethod(this, "_q_checkFields", Qt::DirectConnection))
        QPrintDialog::accept();
}

void OutsideDataFolderPrintDialog::BrowsePressed() {
    auto* field = findChild<QLineEdit*>(kFileField);
    if (!field)
        return;
    const QFileInfo current(field->text());
    DialogService::FileRequest request;
    request.parent = this;
    request.initialFolder = current.absolutePath();
    request.suggestedName = current.fileName();
    const QString file = DialogService::instance().saveFile(request);
    if (!file.isEmpty())
        field->setText(QDir::toNativeSeparators(file));
}

bool OutsideDataFolderPrintDialog::refused() {
    // The dialog stays open, so that the user can choose another file or a printer.
    return DataFolderGuard::refused(chosenOutputFile(), this);
}

QString OutsideDataFolderPrintDialog::chosenOutputFile() const {
    if (const auto* field = findChild<QLineEdit*>(kFileField))
        return field->isEnabled() ? field->text() : QString();
    return printer()->outputFileName();
}

bool OutsideDataFolderPrintDialog::writesIntoDataFolder(const QPrinter& printer) {
    return DataFolderGuard::reaches(printer.outputFileName());
}

void OutsideDataFolderPrintDialog::showRefusal(QWidget* parent) {
    DataFolderGuard::showRefusal(parent);
}
