#pragma once

#include <QPrintDialog>

// Qt's print dialog, refusing a file in the data folder, or one of its files under another
// name, for "print to file". Qt opens the chosen file to test it as Print is pressed, and
// asks whether to write over it when it exists; either reaches the live data file outside
// SQLite (on Linux, closing that descriptor drops every lock SQLite holds on it), so the
// check runs before Qt's own. The field's completer and its browse button look into folders
// the same careful way as the program's file dialogs.
class OutsideDataFolderPrintDialog final : public QPrintDialog {
public:
    explicit OutsideDataFolderPrintDialog(QPrinter* printer, QWidget* parent = nullptr);

    void accept() override;

    // The file "print to file" is about to write: the one typed into the dialog while it is
    // open (the printer learns it only after Qt's test of it), else the printer's own; the
    // empty text when the job goes to a printer.
    QString chosenOutputFile() const;

    // Whether a job on the printer would write into the data folder or over one of its files.
    // A printer set up by any other way than this dialog is checked here before its job starts.
    static bool writesIntoDataFolder(const QPrinter& printer);
    // Tells the user, as the file dialogs do, that the data folder cannot be used.
    static void showRefusal(QWidget* parent);

private:
    void PrintPressed();
    void BrowsePressed();
    // True, after telling the user, when the chosen file reaches the data folder.
    bool refused();
};
