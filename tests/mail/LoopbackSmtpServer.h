#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

// A real SMTP server on 127.0.0.1, or ::1 (Debian's aiosmtpd, run by Debian's Python), started and
// stopped by the test. It records every message it receives or refuses, every AUTH command,
// and the start of a stalled exchange, in a file of the given folder that the test reads back.
class LoopbackSmtpServer {
public:
    enum class Tls { None, StartTls, Implicit };
    struct Options {
        Tls tls = Tls::None;
        QString certFile;
        QString keyFile;
        // "user:password" accepted by AUTH; empty: no AUTH offered.
        QString login;
        QStringList refuseRecipients;
        // Answered 451 at every try.
        QStringList deferRecipients;
        // Answered 452 at every try: a mailbox that stays full.
        QStringList fullRecipients;
        // Answered 451 at their first so many tries (greylisting), then taken.
        QMap<QString, int> deferRecipientTimes;
        bool refuseData = false;
        bool stallData = false;
        // Hangs up once the message has been sent, without answering it.
        bool dropData = false;
        // Holds the answer to each message, received whole with its final dot (recorded as
        // "held"), until releaseAnswers(); from then on answers at once.
        bool holdData = false;
        // The same for the answer to each DATA command (recorded as "held data command"): the
        // envelope answered, nothing of the message sent yet.
        bool holdDataCommand = false;
        // "Try again later" answers, each for the first so many times: a 421 greeting (and
        // the connection closed), a 451 to every RCPT of a transaction, a 452 to a message
        // once it has been sent. Counted, so that a test waits for attempts, not for time.
        int deferGreetings = 0;
        int deferTransactions = 0;
        int deferData = 0;
        // The same with a 451 to MAIL FROM, and to the DATA command before the message is asked.
        int deferSenders = 0;
        int deferDataCommands = 0;
        // 0: any free port. A server started again on its old port is the same server back
        // after an outage.
        int port = 0;
        // The loopback address it listens on: "::1" for a server reached over IPv6.
        QString host = QStringLiteral("127.0.0.1");
    };

    explicit LoopbackSmtpServer(const QString& folder);
    ~LoopbackSmtpServer();
    LoopbackSmtpServer(const LoopbackSmtpServer&) = delete;
    LoopbackSmtpServer& operator=(const LoopbackSmtpServer&) = delete;

    // Starts the server and waits (a few seconds at most) until it accepts connections.
    // On failure, `error()` tells why.
    bool start(const Options& options);
    void stop();
    // Stops the server process (SIGSTOP) and returns once the system reports it stopped: it
    // still takes connections into the listen queue, but answers nothing. resume() lets it go on.
    bool pause();
    bool resume();
    // Lets a server started with holdData or holdDataCommand answer what it holds, and every later one.
    bool releaseAnswers();
    int port() const { return mPort; }
    QString error() const { return mError; }

    // Every recorded event, in order; messages have "event" = "message", refused ones
    // "refused", AUTH commands "auth" (with "tls" telling whether the connection was
    // encrypted then), refused recipients "rcpt refused", "try again later" answers "deferred"
    // (with "step": "greeting", "mail", "rcpt", "data command" or "data").
    QList<QJsonObject> events() const;
    QList<QJsonObject> messages() const;
    QList<QJsonObject> eventsNamed(const QString& name) const;
    // Waits, processing events, until an event of that name is recorded, at most the time
    // room of `timeoutMs`.
    bool waitForEvent(const QString& name, int timeoutMs) const;

    // A port on 127.0.0.1 where nothing listens.
    static int unusedPort();

private:
    QString mRecordFile;
    QProcess mProcess;
    int mPort = 0;
    QString mError;
    bool mPaused = false;
};

// Self-signed certificates for the loopback server, made with the openssl tool.
namespace TestCertificates {
struct Pair {
    QString certFile;
    QString keyFile;
};
// A certificate for the given subject alternative names ("IP:127.0.0.1,DNS:localhost").
// Empty files on failure.
Pair make(const QString& folder, const QString& name, const QString& alternativeNames);
} // namespace TestCertificates

// Header values of a recorded message, by name (any letter case).
QStringList recordedHeaders(const QJsonObject& message, const QString& name);
