#pragma once

#include <QString>

// How one send ended, as the engine records it.
struct SmtpOutcome {
    enum class Kind {
        Sent,
        // The transfer failed below SMTP: `code` is one of SmtpErrorCodes, `text` its description.
        SocketError,
        // As SocketError, but the server cannot have the message: no connection could be made,
        // or it ended before the server asked for the message. Sending it again never delivers
        // it twice.
        ConnectionFailed,
        // The server refused: `code` is its reply code (400 and up), `text` its reply.
        ServerError,
    };
    Kind kind = Kind::Sent;
    int code = 0;
    QString text;
    // What went wrong in the transport's own words, for the debug log only.
    QString detail;
};
