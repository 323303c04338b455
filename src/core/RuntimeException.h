#pragma once

#include <QString>
#include <QStringList>

#include <exception>

// Base of the program's own exceptions: a message and the stack at the throw.
// className() gives the full class name under which the exception is logged and
// matched ("PXR_Database.DatabaseException"); subclasses override it.
class RuntimeException : public std::exception {
public:
    explicit RuntimeException(QString message = {});
    ~RuntimeException() override;

    const QString& Message() const { return mMessage; }
    void setMessage(const QString& message);
    int ErrorNumber() const { return mErrorNumber; }
    void setErrorNumber(int number) { mErrorNumber = number; }
    // Demangled frames, innermost first, captured when the exception was made.
    const QStringList& Stack() const { return mStack; }

    virtual QString className() const { return QStringLiteral("RuntimeException"); }
    const char* what() const noexcept override { return mWhat.constData(); }

protected:
    // For an exception that reports what was read, not a fault of the code: it is met and
    // handled in bulk (thousands of rows of a foreign file), and the stack is the costly part.
    struct WithoutStack {};
    RuntimeException(QString message, WithoutStack);

private:
    QString mMessage;
    QByteArray mWhat;
    QStringList mStack;
    int mErrorNumber = 0;
};

// The framework's exception kinds that the system names (bug reporter, TypeOfException).
#define FULGARA_RUNTIME_EXCEPTION(Name)                                                                      \
    class Name : public RuntimeException {                                                                   \
    public:                                                                                                  \
        using RuntimeException::RuntimeException;                                                            \
        QString className() const override { return QStringLiteral(#Name); }                                 \
    };

FULGARA_RUNTIME_EXCEPTION(IllegalCastException)
FULGARA_RUNTIME_EXCEPTION(KeyNotFoundException)
FULGARA_RUNTIME_EXCEPTION(OutOfBoundsException)
FULGARA_RUNTIME_EXCEPTION(OutOfMemoryException)
FULGARA_RUNTIME_EXCEPTION(RegExException)
FULGARA_RUNTIME_EXCEPTION(ShellNotAvailableException)
FULGARA_RUNTIME_EXCEPTION(ShellNotRunningException)
FULGARA_RUNTIME_EXCEPTION(StackOverflowException)
FULGARA_RUNTIME_EXCEPTION(TypeMismatchException)
FULGARA_RUNTIME_EXCEPTION(UnsupportedFormatException)
FULGARA_RUNTIME_EXCEPTION(NoOpenTransportException)
FULGARA_RUNTIME_EXCEPTION(InvalidParentException)
FULGARA_RUNTIME_EXCEPTION(EndException)
// A call through a missing object: thrown by checked accessors instead of dereferencing null.
FULGARA_RUNTIME_EXCEPTION(NilObjectException)

#undef FULGARA_RUNTIME_EXCEPTION

// Throws NilObjectException when `p` is null; returns it otherwise.
template <typename T> T* checked(T* p, const char* what = "object") {
    if (!p)
        throw NilObjectException(QStringLiteral("Nil %1").arg(QLatin1String(what)));
    return p;
}
