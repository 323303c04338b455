/*
 * Handles exceptions that reach an event boundary: the first of a run goes to the bug reporter,
 * while later ones, and a failure of the reporter itself, go to stderr. HandleCurrentException
 * passes the exception in flight to the handler that App's constructor registered, which leads
 * back to Event_UnhandledException. The flag bAppCrashed decides between the two routes and is not
 * reset here.
 */
#include "app/shell/App.h"

#include "core/RuntimeException.h"
#include "core/UnhandledExceptions.h"
#include "app/shell/PXR_clsBugReporter.h"
#include "strings/SupportAddress.h"
#include "strings/mStrings.h"

#include <cstdio>

namespace {
QByteArray describe(const std::exception* error) {
    if (!error)
        return QByteArrayLiteral("unknown exception");
    const auto* rt = dynamic_cast<const RuntimeException*>(error);
    const QString kind = rt ? rt->className() : PXR_clsBugReporter::TypeOfException(error);
    QByteArray text = kind.toUtf8();
    const char* what = error->what();
    if (what && *what)
        text += QByteArrayLiteral(": ") + what;
    return text;
}

// stderr is the one place left when the dialog and the error log are not; never throws.
void writeToStderr(const char* heading, const std::exception* error) noexcept {
    // Building the text allocates and may throw, which inside a noexcept function would end the
    // program; the catch therefore writes a fixed text.
    try {
        std::fprintf(stderr, "%s: %s\n", heading, describe(error).constData());
        if (const auto* rt = dynamic_cast<const RuntimeException*>(error)) {
            for (const QString& frame : rt->Stack())
                std::fprintf(stderr, "    %s\n", frame.toUtf8().constData());
        }
    } catch (...) {
        std::fputs("Fulgara Simulator: unhandled exception\n", stderr);
    }
    std::fflush(stderr);
}
} // namespace

bool App::Event_UnhandledException(const std::exception* error) noexcept {
    if (bAppCrashed) {
        writeToStderr("Unhandled exception", error);
        return true;
    }
    // Set before the report starts, so that an exception arriving while Report runs goes to stderr
    // instead of starting a second report.
    bAppCrashed = true;
    try {
        PXR_clsBugReporter reporter;
        reporter.sCompanyName = CompanyName();
        reporter.sProductName = PackageInfo();
        reporter.sEmailAddress = QString::fromLatin1(kSupportEmailAddress);
        reporter.Report(error, mStrings::UnhandledException(), QString());
    } catch (const std::exception& reportError) {
        writeToStderr("Unhandled exception", error);
        writeToStderr("The error log could not be written", &reportError);
    } catch (...) {
        writeToStderr("Unhandled exception", error);
        writeToStderr("The error log could not be written", nullptr);
    }
    return true;
}

void App::HandleCurrentException() noexcept {
    UnhandledExceptions::handleCurrent();
}
