#pragma once

#include <QObject>

class SmtpMessage;
struct SmtpSettings;

// Sends one message at a time and reports its end on the thread that owns the client, always
// later than the call to send(). The engine holds a client through this interface, so tests
// of the engine can put a scripted client in its place.
class SmtpClient : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SmtpClient() override;

    // Starts sending; false when a message is still in flight or the message cannot be sent
    // (no valid sender or "To" address). Exactly one report follows a send that started.
    virtual bool send(const SmtpMessage& message, const SmtpSettings& settings) = 0;
    virtual bool isBusy() const = 0;

signals:
    void mailSent();
    // `code` is one of SmtpErrorCodes; `text` its description.
    void socketError(int code, const QString& text);
    // Like socketError, for a failure that left the message with the sender: the server could
    // not be reached, or the connection ended before the server asked for the message.
    void connectionFailed(int code, const QString& text);
    // The server refused the message: its reply code (400 and up) and its reply.
    void serverError(int code, const QString& message);
};
