/*
 * Exports the recipients to a CSV file and replaces the whole table from one. An import goes
 * through fixed stages: size, reading, columns, every row, the user's consent, and only then a
 * transaction in which the table is emptied and refilled. Each stage before the transaction can
 * stop the import with the table untouched. The column map kept by clsT_UserProfile links the
 * stages, so the header must be imported before a cell is looked up.
 */
#include "datafile/RecipientsCSV.h"

#include "core/RuntimeException.h"
#include "core/modGlobals_dialogs.h"
#include "core/modGlobals_text.h"
#include "csv/sbCSVIn.h"
#include "csv/sbCSVOut.h"
#include "datafile/RecipientImportCheck.h"
#include "datafile/clsT_UserProfile.h"
#include "datafile/clsT_UserProfile_fields.h"
#include "platform/DataFolderGuard.h"
#include "platform/DialogService.h"
#include "records/PXR_ActiveRecord_Context.h"
#include "strings/mStrings.h"

#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <exception>

namespace gDataFile::RecipientsCSV {

namespace {

using UserProfileFields::Kind;
using UserProfileFields::Value;
using Outcome = ImportResult::Outcome;

const QString kImportError = QStringLiteral("Import Error");
const QString kFileFilter = QStringLiteral("CSV files (*.csv)");

QString NothingImported(const QString& reason) {
    return reason + QStringLiteral("  Nothing was imported.");
}

// Shows the message and supplies the result in one step. It is used only before the transaction
// begins, which is what makes the added "Nothing was imported" true.
ImportResult Refuse(const QString& explanation) {
    modGlobals::MessageBox(kImportError, NothingImported(explanation));
    return {Outcome::Refused, 0, 0};
}

bool IsFlagText(const QString& cell) {
    // The last entry lets an empty cell pass as a flag. The comparison is made in lower case, so
    // "TRUE" and "T" are known as well.
    static const QStringList known = {QStringLiteral("true"),
                                      QStringLiteral("t"),
                                      QStringLiteral("1"),
                                      QStringLiteral("false"),
                                      QStringLiteral("f"),
                                      QStringLiteral("0"),
                                      QString()};
    return known.contains(cell.toLower());
}

bool IsWholeNumberText(const QString& cell) {
    if (cell.isEmpty())
        return true;
    bool ok = false;
    const double number = cell.toDouble(&ok);
    return ok && std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.2e18;
}

// A cell the reader would silently turn into False or 0 is a mistake in the file, not a value.
QString CellProblem(const sbCSVIn& reader, qint64 row) {
    const QHash<QString, qint64>& map = *clsT_UserProfile::dictHeaders();
    for (const Value& value : UserProfileFields::Values()) {
        const QString column = QString::fromLatin1(value.column);
        // For an unknown column, map.value gives 0, which is the first column, so the wrong cell
        // would be tested. MissingColumn must therefore have found every column before this runs.
        const QString cell = reader.CellAsString(row, map.value(column.toLower()));
        if (value.kind == Kind::Flag && !IsFlagText(cell))
            return QStringLiteral("\"%1\" must be True or False.").arg(column);
        if (value.kind == Kind::Number && !IsWholeNumberText(cell))
            return QStringLiteral("\"%1\" must be a whole number.").arg(column);
    }
    return {};
}

// Gives the first column of the table that the header map lacks, or an empty text when all are
// there. The map's keys are in lower case, hence the conversion before the lookup.
QString MissingColumn() {
    const QHash<QString, qint64>& map = *clsT_UserProfile::dictHeaders();
    for (const Value& value : UserProfileFields::Values()) {
        if (!map.contains(QString::fromLatin1(value.column).toLower()))
            return QString::fromLatin1(value.column);
    }
    return {};
}

// Every row is checked before anything is stored, so one bad row leaves the table untouched.
QString RowProblem(const sbCSVIn& reader) {
    for (qint64 row = 0; row < reader.NumberLines(); ++row) {
        QString problem = CellProblem(reader, row);
        if (problem.isEmpty()) {
            // Converted only once its cells have the right form, into a fresh recipient so that
            // nothing carries over from the row before. The ranges are tested on the result: "24"
            // is a whole number but not a valid hour.
            clsT_UserProfile recipient;
            recipient.ImportFromCSV(reader, row);
            problem = RecipientImportCheck::ValueProblem(recipient, RecipientImportCheck::Naming::CsvColumn);
        }
        // Rows are counted from 0 in the code and from 1 for the user, so index 4 is reported as
        // "Row 5".
        if (!problem.isEmpty())
            return QStringLiteral("Row %1: %2").arg(row + 1).arg(problem);
    }
    return {};
}

// Only the action button counts as consent; any other answer leaves the table alone.
bool ConfirmReplace() {
    return modGlobals::Alert(modGlobals::AlertTypes::Caution, mStrings::Replace_Existing_User_Profiles(),
                             mStrings::Importing_User_Profiles_Will_Delete_All_Existing_User_Profiles(),
                             mStrings::Import(), mStrings::Cancel(), QString()) == DialogService::kAction;
}

// Rows whose first cell names a recipient already stored, earlier rows of the file included,
// are skipped and counted. The table is emptied first, so what is stored is exactly what this
// import stored: the stored addresses are counted at hand rather than looked up in the table
// row by row, with the lookup's rule (one recipient of that address, not several).
void StoreRows(const sbCSVIn& reader, ImportResult& result) {
    // Must run inside the caller's transaction: it is the rollback there that brings the old
    // recipients back if a later row fails.
    clsT_UserProfile::RemoveAll();
    QHash<QString, int> stored;
    for (qint64 row = 0; row < reader.NumberLines(); ++row) {
        const QString key = reader.CellAsString(row, 0);
        // Tests for exactly 1, not for at least 1: once two recipients are stored under an
        // address, a further row with it is stored too.
        if (stored.value(key) == 1) {
            ++result.duplicates;
            continue;
        }
        clsT_UserProfile recipient;
        recipient.sEmail = key;
        recipient.ImportFromCSV(reader, row);
        recipient.Save();
        // Counted under the address after the import, which can differ from the first cell when
        // the address column is not the first. That is how a count can go beyond 1.
        ++stored[recipient.sEmail];
        ++result.imported;
    }
}

void ShowDuplicates(const ImportResult& result) {
    if (result.duplicates > 0)
        modGlobals::MessageBox(mStrings::Duplicate_EMail_Addresses(),
                               mStrings::The_Import_Had_Duplicate_Email_Addresses());
}

} // namespace

QString SuggestedFileName() {
    return QStringLiteral("Kestrow Simulator User Profiles.csv");
}

void ExportUserProfiles(const QString& path) {
    sbCSVOut writer;
    clsT_UserProfile::ExportCSVHeaders(writer);
    for (const auto& recipient : clsT_UserProfile::List())
        recipient->ExportToCSV(writer);
    writer.SaveToFile(path);
}

bool ExportUserProfiles(QObject* parent) {
    // A bare name: the dialog opens where file dialogs open, never in the data folder.
    const QString path = DialogService::instance().saveFileName(parent, mStrings::Export_User_Profiles(),
                                                                SuggestedFileName(), kFileFilter);
    // An empty path means the dialog was cancelled, and it is tested first so that the folder
    // guard is not asked about it. Both cases return false with nothing written.
    if (path.isEmpty() || DataFolderGuard::refused(path, parent))
        return false;
    ExportUserProfiles(path);
    return true;
}

ImportResult ImportUserProfiles(const QString& path) {
    const QFileInfo file(path);
    // The size comes from the file system, before anything is loaded. A path that does not exist
    // has size 0, so it passes here and is left to the read below.
    if (file.size() > RecipientImportCheck::kMaxImportBytes)
        return Refuse(RecipientImportCheck::TooLargeProblem());

    sbCSVIn reader;
    reader.setHasHeading(true);
    try {
        reader.setInFile(path);
    } catch (const std::exception&) {
        return Refuse(QStringLiteral("The file could not be read."));
    }
    // The column map is shared static state of clsT_UserProfile, so this call has to come before
    // MissingColumn, RowProblem and StoreRows, which depend on it.
    clsT_UserProfile::ImportCSVHeader(reader);
    if (!MissingColumn().isEmpty()) {
        return Refuse(QStringLiteral("There was a KeyNotFoundException error during the import."));
    }
    const QString problem = RowProblem(reader);
    if (!problem.isEmpty())
        return Refuse(problem);

    // Asked only after the file has passed every check, so the user is not made to agree to a
    // replacement that would then be refused.
    if (!ConfirmReplace())
        return {Outcome::Cancelled, 0, 0};

    ImportResult result{Outcome::Imported, 0, 0};
    PXR_ActiveRecord::BeginTransaction();
    try {
        StoreRows(reader, result);
        PXR_ActiveRecord::CommitTransaction();
    } catch (const std::exception& error) {
        // Rolled back before the message is shown, so the transaction does not stay open while the
        // dialog waits for the user.
        PXR_ActiveRecord::RollbackTransaction();
        modGlobals::MessageBox(kImportError,
                               QStringLiteral("There was a ") + modGlobals::TypeOfException(error) +
                                   QStringLiteral(" error during the import.  Nothing was imported."));
        ShowDuplicates(result);
        // The imported count is given as 0 because the rollback undid the rows already saved. The
        // duplicates are those met up to the failure.
        return {Outcome::Failed, 0, result.duplicates};
    }
    ShowDuplicates(result);
    return result;
}

ImportResult ImportUserProfiles(QObject* parent) {
    const QString path =
        DialogService::instance().openFileName(parent, mStrings::Import_User_Profiles(), kFileFilter);
    if (path.isEmpty())
        return {Outcome::Cancelled, 0, 0};
    return ImportUserProfiles(path);
}

} // namespace gDataFile::RecipientsCSV
