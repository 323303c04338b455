#pragma once

#include <QList>
#include <QString>

// How one send ended, as the engine records it.
struct SmtpOutcome {
    enum class Kind {
        Sent,
        // The transfer failed below SMTP: `code` is one of SmtpErrorCodes, `text` its description.
        SocketError,
        // As SocketError, but the server cannot have the message: no connection could be made,
        // or it ended or went quiet before the server asked for the message or before all of
        // it and its final dot went out. Sending it again never delivers it twice.
        ConnectionFailed,
        // The server refused for good: `code` is its reply code (500 and up), `text` its reply.
        ServerError,
        // The server said "try again later" (a 4xx reply) before it took the message: `code`
        // and `text` are that reply. It has not got the message, so a later try delivers it once.
        TemporaryServerError,
        // The connection broke, or went quiet, after the whole message and its final dot were
        // sent and before the server answered: the server may have taken it. `code` and `text`
        // as for SocketError. Sending it again could deliver it twice.
        OutcomeUnknown,
        // The system refused a thread the exchange needed before anything reached the server:
        // the message is still with the sender, and no try was made.
        NoThread,
    };
    // An envelope address the server refused while it took the message for the others.
    struct RefusedRecipient {
        QString address;
        int code = 0;
        QString text;
    };
    Kind kind = Kind::Sent;
    int code = 0;
    QString text;
    // In the order the server answered; with a message sent, the others received it. Sent
    // means at least one blind copy was taken: the station's own address is no recipient.
    QList<RefusedRecipient> refusedRecipients;
    // The server answered the end of the message with its acceptance: every envelope address
    // it did not refuse has the message, whatever the kind (with every blind copy refused, that
    // is the station's own address alone).
    bool messageTaken = false;
    // The server answered the DATA command or the end of the message with "try again later":
    // it put off this message, having taken its envelope, rather than the whole session
    // (the greeting, the login, the sender).
    bool messagePutOff = false;
    // What went wrong in the transport's own words, for the debug log only.
    QString detail;
};
