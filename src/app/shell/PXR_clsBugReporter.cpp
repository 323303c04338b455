/*
 * Turns an exception into a dialog and an entry in a text log, and can also log three plain
 * strings without a dialog. Both forms of Report() check the product settings first and end in
 * LogEntry(), which opens the log, appends one entry and then hands the file to the desktop to be
 * opened. The dialog comes before any file work, so the user sees the error even when the log
 * can't be written. Such a failure is thrown to the caller as a RuntimeException.
 */
#include "app/shell/PXR_clsBugReporter.h"

#include "core/PXR_Debug.h"
#include "core/PXR_StackCleaner.h"
#include "core/RuntimeException.h"
#include "core/modGlobals_dialogs.h"
#include "core/modGlobals_text.h"
#include "platform/Clock.h"
#include "platform/DataPaths.h"
#include "platform/DesktopServices.h"
#include "strings/Localized.h"
#include "strings/mStrings.h"

#include <QDir>
#include <QFile>

#include <new>
#include <stdexcept>
#include <typeinfo>

namespace {
const QString kEndOfLine = QStringLiteral("\r\n");
const QString kLogFileName = QStringLiteral("ErrorLog-fulgarademo.txt");
const QString kSeparator = QStringLiteral("=====================");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// True for classes derived from T as well, and false for a null pointer.
template <typename T> bool is(const std::exception* e) {
    return dynamic_cast<const T*>(e) != nullptr;
}

const RuntimeException* asRuntime(const std::exception* e) {
    return dynamic_cast<const RuntimeException*>(e);
}

// The end of the program is not an error. (A worker thread's end never leaves the thread.)
bool isEndingException(const std::exception* e) {
    return is<EndException>(e);
}

// Empty unless the exception is a RuntimeException, the only kind asked for a stack here. Each
// line brings its own line end, since LogEntry() puts the separator straight after this text.
QString readableStack(const std::exception* e) {
    QString text;
    if (const RuntimeException* rt = asRuntime(e)) {
        for (const QString& line : PXR_StackCleaner::CleanStack(*rt))
            text += line + kEndOfLine;
    }
    return text;
}

// What the exception itself says went wrong: the data layer's exceptions carry the database's
// code and text there (never a value: values are bound), the others their own message.
QString reasonOf(const std::exception* e) {
    // Without an exception there is no reason, and Report() then leaves that line out of the
    // dialog.
    if (!e)
        return {};
    if (const RuntimeException* rt = asRuntime(e))
        return rt->Message();
    return QString::fromUtf8(e->what());
}

// Every line of an entry ends with CR LF, whatever the reason's own lines end with.
QString withLogLineEnds(QString text) {
    // The pairs must be joined first, or each CR LF would turn into two line breaks. "a\r\nb\rc"
    // becomes "a\nb\rc", then "a\nb\nc", and finally "a\r\nb\r\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), kEndOfLine);
    return text;
}

// Thrown when the error log cannot be written; carries the system's error text.
[[noreturn]] void throwIOError(const QString& what, const QFile& file) {
    // The three values go into a single arg() call, so a "%1" inside a file name is not taken for
    // a placeholder.
    throw RuntimeException(QStringLiteral("%1 \"%2\": %3").arg(what, file.fileName(), file.errorString()));
}
} // namespace

QString PXR_clsBugReporter::ErrorSendEmail(const QString& language) {
    return Localized(QStringLiteral("PXR_clsBugReporter.ErrorSendEmail"), QStringLiteral("Email Report..."),
                     language);
}

QString PXR_clsBugReporter::ErrorUnknown(const QString& language) {
    return Localized(QStringLiteral("PXR_clsBugReporter.ErrorUnknown"),
                     QStringLiteral("An Unknown Error Occurred"), language);
}

QString PXR_clsBugReporter::LogFilePath() {
    return DataPaths::errorLogFolder() + QLatin1Char('/') + kLogFileName;
}

// The first match wins and each test accepts derived classes, so a new kind derived from one
// listed here has to be tested before its base. A std::bad_any_cast, for example, comes out as
// "IllegalCastException" because it derives from std::bad_cast. The names are fixed text, the same
// in every language. Null, which the three-string Report() passes on, gives an empty string.
QString PXR_clsBugReporter::TypeOfException(const std::exception* e) {
    if (!e)
        return {};
    // Standard library errors map onto the kinds they stand for.
    if (is<IllegalCastException>(e) || is<std::bad_cast>(e))
        return QStringLiteral("IllegalCastException");
    if (is<KeyNotFoundException>(e))
        return QStringLiteral("KeyNotFoundException");
    if (is<OutOfBoundsException>(e) || is<std::out_of_range>(e))
        return QStringLiteral("OutOfBoundsException");
    if (is<OutOfMemoryException>(e) || is<std::bad_alloc>(e))
        return QStringLiteral("OutOfMemoryException");
    if (is<RegExException>(e))
        return QStringLiteral("RegExException");
    if (is<ShellNotAvailableException>(e))
        return QStringLiteral("ShellNotAvailableException");
    if (is<ShellNotRunningException>(e))
        return QStringLiteral("ShellNotRunningException");
    if (is<StackOverflowException>(e))
        return QStringLiteral("StackOverflowException");
    if (is<TypeMismatchException>(e))
        return QStringLiteral("TypeMismatchException");
    if (is<UnsupportedFormatException>(e))
        return QStringLiteral("UnsupportedFormatException");
    if (is<NoOpenTransportException>(e))
        return QStringLiteral("NoOpenTransportException");
    if (is<InvalidParentException>(e))
        return QStringLiteral("InvalidParentException");
    if (is<EndException>(e))
        return QStringLiteral("EndException");
    if (is<NilObjectException>(e))
        return QStringLiteral("NilObjectException");
    if (is<PXR_Debug::PXR_AssertFailedException>(e))
        return QStringLiteral("PXR Assertion Failure");
    // Any other kind by its own name (the record layer's database error among them), so that
    // no dialog and no entry leaves the kind blank.
    return modGlobals::TypeOfException(e);
}

// Both forms of Report() call this before anything else, so these three fields must be filled in
// before the first report.
void PXR_clsBugReporter::CheckProperties() const {
    PXR_Debug::Assert(!sCompanyName.isEmpty(), QStringLiteral("sCompanyName is empty"));
    PXR_Debug::Assert(!sEmailAddress.isEmpty(), QStringLiteral("sEmailAddress is empty"));
    PXR_Debug::Assert(!sProductName.isEmpty(), QStringLiteral("sProductName is empty"));
}

// The dialog text is built as kind, "occurred in" wording and location, then the message after a
// full stop, then the reason on a line of its own. The message goes to the dialog only; the log
// entry gets the reason and the stack.
void PXR_clsBugReporter::Report(const std::exception* error, const QString& location,
                                const QString& message) {
    CheckProperties();
    // The end of the program leaves neither a dialog nor a log entry.
    if (isEndingException(error))
        return;

    QString explanation =
        TypeOfException(error) + QLatin1Char(' ') + mStrings::occurred_in() + QLatin1Char(' ') + location;
    if (!message.isEmpty())
        explanation += QStringLiteral(".  ") + message;
    const QString reason = reasonOf(error);
    if (!reason.isEmpty())
        explanation += QLatin1Char('\n') + reason;

    ErrorMessage(ErrorUnknown(), explanation);

    const QString stack = readableStack(error);
    LogEntry(error, location, withLogLineEnds(reason), stack);
}

// Only logs. The first string is followed by a blank line, the other two by one line break between
// them. The line end after "NO STACK" is needed because LogEntry() adds none after the stack.
void PXR_clsBugReporter::Report(const QString& a, const QString& b, const QString& c) {
    CheckProperties();
    LogEntry(nullptr, QStringLiteral("Unknown"), a + kEndOfLine + kEndOfLine + b + kEndOfLine + c,
             QStringLiteral("NO STACK") + kEndOfLine);
}

int PXR_clsBugReporter::ErrorMessage(const QString& message, const QString& explanation) {
    return modGlobals::Alert(modGlobals::AlertTypes::Caution, message, explanation, mStrings::OK(), QString(),
                             ErrorSendEmail());
}

void PXR_clsBugReporter::LogEntry(const std::exception* error, const QString& location,
                                  const QString& message, const QString& stack) {
    const QString folder = DataPaths::errorLogFolder();
    // mkpath() also succeeds when the folder is already there. Opening a file for appending
    // creates the file but not its folder.
    if (!QDir().mkpath(folder))
        throw RuntimeException(QStringLiteral("Cannot create the error-log folder \"%1\"").arg(folder));
    QFile file(LogFilePath());

    // Read once, so the creation time and the first entry of a new log show the same moment.
    const QString now = Clock::currentDateTime().toString(kTimeFormat);
    // Has to be asked before open(), which creates the file; afterwards the heading would never be
    // written.
    const bool isNew = !file.exists();
    // Opened without the Text flag because the text already has its CR LF ends; on Windows that
    // flag would turn them into CR CR LF.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throwIOError(QStringLiteral("Cannot open the error log"), file);

    QString text;
    if (isNew) {
        text += mStrings::Fulgara_Simulator_Er() + kEndOfLine;
        text += mStrings::Created() + QLatin1Char(' ') + now + kEndOfLine;
        text += mStrings::Please_Email_this_file_t() + kEndOfLine;
        text += mStrings::To_help_us_fix_this_ple() + kEndOfLine;
        text += kEndOfLine;
    }
    text += now + QLatin1Char(' ') + TypeOfException(error) + kEndOfLine;
    // replace() changes the string in place, so it works on a copy of the localized text.
    text += QString(mStrings::Location()).replace(QStringLiteral("%L"), location) + kEndOfLine;
    text += message + kEndOfLine;
    text += mStrings::Stack() + kEndOfLine;
    text += stack;
    text += kSeparator + kEndOfLine;

    // Sizes are compared in bytes after encoding, as one character can take several bytes in
    // UTF-8. write() may only fill a buffer, so flush() is needed to bring a full disk to light
    // while the error can still be thrown.
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush())
        throwIOError(QStringLiteral("Cannot write the error log"), file);
    // Closed first, so that the program that opens the log finds it complete and no longer held
    // open here.
    file.close();
    DesktopServices::openLocalPath(file.fileName());
}
