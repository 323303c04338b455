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

    // How a call to send() ended.
    enum class Start {
        // The message is on its way: exactly one report follows.
        Started,
        // A message is still in flight, or this one cannot be sent (no valid sender or "To"
        // address). No report follows.
        Declined,
        // The system refused the thread the exchange runs on, as it does for a while when its
        // task or address-space limits are used up. Nothing started and no report follows: the
        // client is as it was before the call, and the same message may be sent later.
        NoThread,
    };

    // Starts sending the message.
    [[nodiscard]] virtual Start send(const SmtpMessage& message, const SmtpSettings& settings) = 0;
    virtual bool isBusy() const = 0;
    // The program ends: the message in flight, if any, ends now, and its report comes before
    // this returns, as it would have come while the program ran. Only the server's answer to
    // a message that went out whole is waited for, and only a short, fixed time; neither a
    // name lookup nor a silent server is. A report that cannot come in that time never comes.
    virtual void endAtExit() {}

signals:
    // The server took the message for at least one blind copy, the message's true recipients;
    // the station's own "To" address in the envelope alone is no delivery.
    void mailSent();
    // `code` is one of SmtpErrorCodes; `text` its description.
    void socketError(int code, const QString& text);
    // Like socketError, for a failure that left the message with the sender: the server could
    // not be reached, or the connection ended before the server asked for the message or
    // before all of it and its final dot went out.
    void connectionFailed(int code, const QString& text);
    // The server refused the message for good, or every blind copy for good: its reply code
    // (500 and up) and its reply.
    void serverError(int code, const QString& message);
    // The server said "try again later" (a 4xx reply) before it took the message, which is
    // still with the sender, or refused every blind copy, one of them only for now: its reply
    // code and its reply.
    void temporaryServerError(int code, const QString& message);
    // The connection broke or went quiet after the whole message had been sent, before the
    // server answered it: the server may have taken it. `code` and `text` as for socketError.
    void outcomeUnknown(int code, const QString& text);
    // The exchange ended for want of a thread the system refused (the library looks up the
    // server's name on one of its own) before anything reached the server: the message stays
    // with the sender, as after a send that returned NoThread, and may be sent later.
    void threadRefused();
    // One envelope address the server refused, with its reply; sent before the report of the
    // message, once for each refused address in the order the server answered.
    void recipientRefused(const QString& address, int code, const QString& message);
    // The server accepted the end of the message: every envelope address it did not refuse
    // has it. Sent after the refusals and before the report of the message.
    void messageTaken();
    // The server answered the DATA command or the end of the message with "try again later":
    // what it put off is this message, not the session. Sent before temporaryServerError.
    void messagePutOff();
};
