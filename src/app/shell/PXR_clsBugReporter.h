#pragma once

#include <QString>

#include <exception>

// The last stop of an exception that nothing else handled: tells the user, appends an entry
// with the exception's kind, its own reason (for a database error, the database's code and
// text) and a readable stack to the error log, and opens the log for the user to send it in.
// Lives for one report. Failures while writing the log are thrown to the caller.
class PXR_clsBugReporter {
public:
    QString sCompanyName;
    QString sEmailAddress;
    QString sProductName;

    static QString ErrorSendEmail(const QString& language = {});
    static QString ErrorUnknown(const QString& language = {});

    // The error-log file ("ErrorLog-fulgarademo.txt" in the error-log folder).
    static QString LogFilePath();

    virtual ~PXR_clsBugReporter() = default;

    // Dialog, log entry, opening of the log. `error` may be nullptr.
    virtual void Report(const std::exception* error, const QString& location, const QString& message);
    // A log entry for an error without an exception object; no dialog.
    virtual void Report(const QString& a, const QString& b, const QString& c);

    // The name under which the exception's kind is shown and logged: the framework's name for
    // the kinds it lists, any other kind's own class name; empty for no exception.
    static QString TypeOfException(const std::exception* error);

private:
    int ErrorMessage(const QString& message, const QString& explanation);
    void LogEntry(const std::exception* error, const QString& location, const QString& message,
                  const QString& stack);
    void CheckProperties() const;
};
