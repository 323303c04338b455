/*
 * Runs a scripted SMTP server as a child Python process and reads back what it recorded. start()
 * turns the options into command-line arguments and waits until the child prints its port; the
 * child is given a record file, which events() reads as one JSON object per line and the other
 * queries filter. pause(), resume() and releaseAnswers() steer the running child by signals, so
 * they return false when they need a child and none runs. Separate helpers find an unused port,
 * make a certificate and pick headers out of a recorded message.
 */
#include "mail/LoopbackSmtpServer.h"

#include "support/TimeRoom.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QThread>

#include <csignal>

namespace {
// Debian's Python, which has aiosmtpd; another python3 may come first on PATH.
const QString kPython = QStringLiteral("/usr/bin/python3");
// The server is ready about 0.4 s after its start on an idle machine.
constexpr int kStartMs = 10000;
// Applies twice in stop(): once after the termination request and once more after the kill.
constexpr int kStopMs = 3000;

QString tlsArgument(LoopbackSmtpServer::Tls tls) {
    switch (tls) {
    case LoopbackSmtpServer::Tls::StartTls:
        return QStringLiteral("starttls");
    case LoopbackSmtpServer::Tls::Implicit:
        return QStringLiteral("implicit");
    case LoopbackSmtpServer::Tls::None:
        break;
    }
    return QStringLiteral("none");
}
} // namespace

// The file name is fixed, so two servers given the same folder share one record.
LoopbackSmtpServer::LoopbackSmtpServer(const QString& folder)
    : mRecordFile(QDir(folder).filePath(QStringLiteral("smtp-record.jsonl"))) {
}

LoopbackSmtpServer::~LoopbackSmtpServer() {
    stop();
}

// Blocks until the fixture reports its port or the start fails. True means that mPort holds a port
// above 0.
bool LoopbackSmtpServer::start(const Options& options) {
    // The server ends by itself only when a test left it behind: well after any test is over.
    QStringList arguments{QStringLiteral(FULGARA_SMTP_FIXTURE),
                          QStringLiteral("--record"),
                          mRecordFile,
                          QStringLiteral("--tls"),
                          tlsArgument(options.tls),
                          QStringLiteral("--lifetime"),
                          QString::number(TimeRoom::seconds(600)),
                          QStringLiteral("--host"),
                          options.host};
    // With port 0 no argument is passed; the port in use is learnt from the READY line either way.
    if (options.port != 0)
        arguments << QStringLiteral("--port") << QString::number(options.port);
    // certFile decides for both: keyFile is not looked at when certFile is empty.
    if (!options.certFile.isEmpty())
        arguments << QStringLiteral("--cert") << options.certFile << QStringLiteral("--key")
                  << options.keyFile;
    if (!options.login.isEmpty())
        arguments << QStringLiteral("--login") << options.login;
    for (const QString& address : options.refuseRecipients)
        arguments << QStringLiteral("--refuse-rcpt") << address;
    for (const QString& address : options.deferRecipients)
        arguments << QStringLiteral("--defer-rcpt") << address;
    for (const QString& address : options.fullRecipients)
        arguments << QStringLiteral("--full-rcpt") << address;
    for (auto deferral = options.deferRecipientTimes.cbegin(); deferral != options.deferRecipientTimes.cend();
         ++deferral)
        arguments << QStringLiteral("--defer-rcpt-times")
                  << deferral.key() + QStringLiteral("=") + QString::number(deferral.value());
    if (options.refuseData)
        arguments << QStringLiteral("--refuse-data");
    if (options.stallData)
        arguments << QStringLiteral("--stall-data");
    if (options.dropData)
        arguments << QStringLiteral("--drop-data");
    if (options.holdData)
        arguments << QStringLiteral("--hold-data");
    if (options.holdDataCommand)
        arguments << QStringLiteral("--hold-data-command");
    if (options.deferGreetings > 0)
        arguments << QStringLiteral("--defer-greetings") << QString::number(options.deferGreetings);
    if (options.deferTransactions > 0)
        arguments << QStringLiteral("--defer-transactions") << QString::number(options.deferTransactions);
    if (options.deferData > 0)
        arguments << QStringLiteral("--defer-data") << QString::number(options.deferData);
    if (options.deferSenders > 0)
        arguments << QStringLiteral("--defer-senders") << QString::number(options.deferSenders);
    if (options.deferDataCommands > 0)
        arguments << QStringLiteral("--defer-data-commands") << QString::number(options.deferDataCommands);

    mProcess.start(kPython, arguments);
    QElapsedTimer elapsed;
    elapsed.start();
    QByteArray output;
    // One allowance for the whole start: each wait below gets only what is left of it.
    const int room = TimeRoom::ms(kStartMs);
    while (elapsed.elapsed() < room) {
        // Buffered lines are taken first, because waitForReadyRead() waits for new data and would
        // not return for a line that has already arrived.
        if (mProcess.canReadLine() || mProcess.waitForReadyRead(static_cast<int>(room - elapsed.elapsed()))) {
            output += mProcess.readLine();
            // The output is accumulated, so READY has to be the first thing printed. After any
            // other text the loop goes on until the child ends or the time is up, and that text
            // lands in mError.
            if (output.startsWith("READY ")) {
                // For "READY 2525" and a line end, mid(6) leaves the number and trimmed() drops
                // the line end, giving 2525.
                mPort = output.mid(6).trimmed().toInt();
                return mPort > 0;
            }
            continue;
        }
        // A child that could not be launched or has already ended will print nothing more, so the
        // rest of the time is not waited out.
        if (mProcess.state() == QProcess::NotRunning)
            break;
    }
    mError = QStringLiteral("SMTP fixture did not start: ") + QString::fromUtf8(output) +
             QString::fromUtf8(mProcess.readAllStandardError());
    stop();
    return false;
}

// Does nothing without a running child, so the destructor may follow an explicit stop().
void LoopbackSmtpServer::stop() {
    if (mProcess.state() == QProcess::NotRunning)
        return;
    // A stopped process would hold the termination until it goes on.
    resume();
    mProcess.terminate();
    if (!mProcess.waitForFinished(kStopMs)) {
        mProcess.kill();
        mProcess.waitForFinished(kStopMs);
    }
}

QList<QJsonObject> LoopbackSmtpServer::events() const {
    QList<QJsonObject> events;
    QFile file(mRecordFile);
    if (!file.open(QIODevice::ReadOnly))
        return events;
    // "A\nB\nC" splits into three pieces and the unfinished C is dropped; "A\nB\n" ends in an
    // empty piece, dropped likewise. Even an empty file yields one piece, so removeLast() always
    // has something to remove.
    QList<QByteArray> lines = file.readAll().split('\n');
    // A line still being written has no line end yet and is left for the next read.
    lines.removeLast();
    for (const QByteArray& text : lines) {
        const QJsonDocument line = QJsonDocument::fromJson(text);
        if (line.isObject())
            events.append(line.object());
    }
    return events;
}

QList<QJsonObject> LoopbackSmtpServer::messages() const {
    return eventsNamed(QStringLiteral("message"));
}

QList<QJsonObject> LoopbackSmtpServer::eventsNamed(const QString& name) const {
    QList<QJsonObject> named;
    for (const QJsonObject& event : events()) {
        if (event.value(QStringLiteral("event")).toString() == name)
            named.append(event);
    }
    return named;
}

namespace {
// The state letter of /proc/<pid>/stat: 'T' once a SIGSTOP has taken effect.
char processState(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The command name in parentheses may hold blanks; the state follows its closing one.
    const qsizetype close = text.lastIndexOf(')');
    // In "123 (python3) S 1" the parenthesis closes at index 12 and the state S stands at 14. 0
    // means that no state could be read.
    return close >= 0 && close + 2 < text.size() ? text.at(close + 2) : 0;
}

// kill() may return before the signal has taken effect, so the state is polled. With `stopped`
// false, any letter other than T will do; a process whose state cannot be read ends the wait with
// false.
bool waitForState(qint64 pid, bool stopped) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < TimeRoom::ms(kStartMs)) {
        const char state = processState(pid);
        if (state == 0 || (state == 'T') == stopped)
            return state != 0;
        QThread::msleep(5);
    }
    return false;
}
} // namespace

bool LoopbackSmtpServer::pause() {
    const qint64 pid = mProcess.processId();
    // processId() is 0 when no child runs, and kill() with 0 would stop the test program's own
    // process group.
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), SIGSTOP) != 0)
        return false;
    // Set before the wait, so that resume() still sends SIGCONT if the stop was not seen in time.
    mPaused = true;
    return waitForState(pid, true);
}

bool LoopbackSmtpServer::resume() {
    if (!mPaused)
        return true;
    const qint64 pid = mProcess.processId();
    mPaused = false;
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), SIGCONT) != 0)
        return false;
    return waitForState(pid, false);
}

// True says only that the signal was sent; unlike pause(), this does not wait for an effect.
// SIGUSR1 ends a process that has no handler for it.
bool LoopbackSmtpServer::releaseAnswers() {
    const qint64 pid = mProcess.processId();
    return pid > 0 && ::kill(static_cast<pid_t>(pid), SIGUSR1) == 0;
}

// Searches the whole record each time, so an event from before the call counts too. The record is
// read before the clock is checked, so a timeout of 0 still looks once.
bool LoopbackSmtpServer::waitForEvent(const QString& name, int timeoutMs) const {
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        for (const QJsonObject& event : events()) {
            if (event.value(QStringLiteral("event")).toString() == name)
                return true;
        }
        if (elapsed.elapsed() >= TimeRoom::ms(timeoutMs))
            return false;
        // Keeps this thread's timers and sockets going, so that work in the test program that
        // leads to the event can proceed during the wait.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
}

// Listening on port 0 lets the system choose a free port. Once closed, nothing holds the number; 0
// means that listening failed.
int LoopbackSmtpServer::unusedPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

// Makes a self-signed certificate valid for two days, with an unencrypted key so that no
// passphrase is asked for. `alternativeNames` uses openssl's syntax, such as DNS:localhost. The
// pair is empty on failure.
TestCertificates::Pair TestCertificates::make(const QString& folder, const QString& name,
                                              const QString& alternativeNames) {
    const Pair pair{QDir(folder).filePath(name + QStringLiteral("-cert.pem")),
                    QDir(folder).filePath(name + QStringLiteral("-key.pem"))};
    QProcess openssl;
    openssl.start(
        QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
         QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + name,
         QStringLiteral("-addext"), QStringLiteral("subjectAltName=") + alternativeNames,
         QStringLiteral("-keyout"), pair.keyFile, QStringLiteral("-out"), pair.certFile});
    if (!openssl.waitForFinished(TimeRoom::ms(15000)) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0)
        return {};
    return pair;
}

// Expects headers as [name, value] arrays. A header that occurs several times gives all its values
// in recorded order, and case is ignored, as mail header names require.
QStringList recordedHeaders(const QJsonObject& message, const QString& name) {
    QStringList values;
    const QJsonArray headers = message.value(QStringLiteral("headers")).toArray();
    for (const QJsonValue& header : headers) {
        const QJsonArray pair = header.toArray();
        if (pair.at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            values.append(pair.at(1).toString());
    }
    return values;
}
