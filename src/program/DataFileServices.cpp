/*
 * Passes the shell's data requests on to gDataFile and turns the outcome of opening it into a
 * result code. A standard exception during opening is logged and reported as a failure. Requests
 * that need the connection fetch it anew on each call and accept that there may be none.
 */
#include "DataFileServices.h"

#include "core/RuntimeException.h"
#include "app/shell/App.h"
#include "app/shell/PXR_clsBugReporter.h"
#include "datafile/clsT_Log.h"
#include "datafile/gDataFile.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"
#include "strings/SupportAddress.h"
#include "strings/mStrings.h"

#include <cstdio>

namespace {

QString Describe(const std::exception& error) {
    // The program's own exceptions give their class name and message; other exceptions have only
    // what(), read as UTF-8.
    if (const auto* rt = dynamic_cast<const RuntimeException*>(&error))
        return rt->className() + QStringLiteral(": ") + rt->Message();
    return QString::fromUtf8(error.what());
}

// The error log is the one record the user can send in; stderr when it cannot be written.
void LogOpenFailure(const std::exception& error) noexcept {
    // An exception leaving this noexcept function would end the program, so whatever the reporter
    // throws is caught and the original error goes to stderr.
    try {
        PXR_clsBugReporter reporter;
        reporter.sCompanyName = App::CompanyName();
        reporter.sProductName = App::PackageInfo();
        reporter.sEmailAddress = QString::fromLatin1(kSupportEmailAddress);
        reporter.Report(mStrings::Error_Opening_Datafile(), Describe(error), QString());
    } catch (...) {
        std::fprintf(stderr, "Error opening the data file: %s\n", error.what());
    }
}

} // namespace

AppServices::DbOpenResult DataFileServices::dbOpen() {
    try {
        if (gDataFile::dbOpen())
            return AppServices::DbOpenResult::Opened;
        // A false return covers two cases, and QuitRequested tells a wish to quit from a failure.
        return gDataFile::QuitRequested() ? AppServices::DbOpenResult::QuitRequested
                                          : AppServices::DbOpenResult::Failed;
    } catch (const std::exception& error) {
        LogOpenFailure(error);
        return AppServices::DbOpenResult::Failed;
    }
}

// Commits only at record-layer level 0 with a transaction open; at level 1 or without a database
// the call does nothing.
void DataFileServices::commitDatabase() {
    const auto db = gDataFile::gDB();
    // Levels of a record-layer transaction still open belong to their owner, who commits.
    if (db && db->InTransaction() && db->TransactionLevel() == 0)
        db->Commit();
}

QString DataFileServices::databaseFilePath() const {
    const auto db = gDataFile::gDB();
    return db ? db->Path() : QString();
}

void DataFileServices::dbLog_Insert(const QString& message, const QString& location) {
    gDataFile::dbLog_Insert(message, location);
}

void DataFileServices::ClearLog() {
    gDataFile::clsT_Log::ClearLog();
}
