#pragma once

#include <QString>

#include <functional>

class QPrinter;

// The program's printer set-up string: the printer's name and its page layout as text, so
// that a set-up confirmed once can be stored as a preference and applied again.
namespace PrinterSetup {
// The set-up of the printer as text.
QString SetupString(const QPrinter& printer);
// Gives the printer the set-up of the text; the empty text, and entries that cannot be
// read, leave the printer's own values.
void ApplySetupString(QPrinter& printer, const QString& setup);
// The set-up text of its stored form, Base64 in lines; line breaks and other characters
// outside the alphabet are skipped.
QString DecodeStored(const QString& stored);

// Shows the page set-up dialog for the printer, with no parent window; true when the user
// confirmed it.
bool RunPageSetupDialog(QPrinter& printer);
// Replaces the dialog (tests); an empty function restores the real one.
using Dialog = std::function<bool(QPrinter&)>;
void installDialog(Dialog dialog);
} // namespace PrinterSetup
