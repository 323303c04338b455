#pragma once

#include <QString>

// Where and how one message is sent. A plain value: the engine fills it from the e-mail setup
// before every send, so a changed setup takes effect with the next message.
//
// The password is handed to the mail library and to nothing else: no text made from these
// settings (log line, error, debug output) ever contains it.
struct SmtpSettings {
    QString server;
    int port = 25;
    // Implicit TLS from the first byte; otherwise plain SMTP that upgrades with STARTTLS
    // whenever the server offers it, and that is given up when a login is to be sent and
    // the server offers none.
    bool secure = false;
    // "SSL v2.3", "TLS v1", "TLS v1.1" or "TLS v1.2", any letter case; the lowest TLS version
    // accepted (never a pinned one).
    QString secureConnectionType;
    bool requiresAuthentication = false;
    QString userName;
    QString password;
    // A file of trusted certificates used instead of the system's; empty: the system's.
    QString caFile;
    // Bounds on the connection and on the whole exchange; the shorter of the two (in whole
    // seconds) also bounds the wait for the server's answer to the end of the message, which
    // the whole-exchange bound does not cover. Together they stay below the two minutes after
    // which the engine gives a message in flight up, so a send always ends with a report of
    // its own.
    int connectTimeoutMs = 30000;
    int transferTimeoutMs = 80000;
};

namespace SmtpSecurity {
// The connection type codes of the e-mail setup.
inline constexpr int kNegotiated = 1;
inline constexpr int kTls1_0 = 3;
inline constexpr int kTls1_1 = 4;
inline constexpr int kTls1_2 = 5;

// The code of a setup text, compared without regard to letter case; kNegotiated for any
// other text, the empty one included.
int SecureConnectionCode(const QString& secureConnectionType);
} // namespace SmtpSecurity
