#include "mail/SmtpSender.h"
#include "mail/LoopbackSmtpServer.h"
#include "mail/SmtpErrorCodes.h"
#include "mail/SmtpMessage.h"
#include "mail/SmtpSettings.h"
#include "mail/SmtpTransfer.h"
#include "support/FakeClock.h"
#include "support/Ipv6Loopback.h"
#include "support/LimitedChild.h"
#include "support/PlainCLocale.h"
#include "support/StandInNameService.h"
#include "support/TimeRoom.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <curl/curl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace {
// A hang guard beyond the bounds an exchange is given: on loopback it takes well under a
// second on an idle machine.
constexpr int kReportWaitMs = 30000;

// The longest an exchange may take by its own bounds: the whole of it, and then the wait for
// the answer to the end of the message, which the shorter bound holds.
int exchangeBoundMs(const SmtpSettings& s) {
    return s.transferTimeoutMs + std::min(s.connectTimeoutMs, s.transferTimeoutMs);
}

// What a sender reported, caught from its signals.
struct Report {
    enum class Kind {
        None,
        Sent,
        SocketError,
        ConnectionFailed,
        ServerError,
        TemporaryServerError,
        OutcomeUnknown,
        NoThread
    };
    Kind kind = Kind::None;
    int code = 0;
    QString text;
    int count = 0;
    // "address code text" of each refused recipient, in the order reported.
    QStringList refused;
    // The server accepted the end of the message, for whichever addresses it took.
    bool taken = false;
    // The server put off the message at its data, not the session.
    bool putOff = false;
};

class ReportCatcher {
public:
    explicit ReportCatcher(SmtpClient& client) {
        QObject::connect(&client, &SmtpClient::mailSent, &mContext,
                         [this] { note(Report::Kind::Sent, 0, {}); });
        QObject::connect(&client, &SmtpClient::socketError, &mContext, [this](int code, const QString& text) {
            note(Report::Kind::SocketError, code, text);
        });
        QObject::connect(&client, &SmtpClient::serverError, &mContext, [this](int code, const QString& text) {
            note(Report::Kind::ServerError, code, text);
        });
        QObject::connect(
            &client, &SmtpClient::connectionFailed, &mContext,
            [this](int code, const QString& text) { note(Report::Kind::ConnectionFailed, code, text); });
        QObject::connect(
            &client, &SmtpClient::temporaryServerError, &mContext,
            [this](int code, const QString& text) { note(Report::Kind::TemporaryServerError, code, text); });
        QObject::connect(
            &client, &SmtpClient::outcomeUnknown, &mContext,
            [this](int code, const QString& text) { note(Report::Kind::OutcomeUnknown, code, text); });
        QObject::connect(&client, &SmtpClient::threadRefused, &mContext,
                         [this] { note(Report::Kind::NoThread, 0, {}); });
        QObject::connect(&client, &SmtpClient::recipientRefused, &mContext,
                         [this](const QString& address, int code, const QString& text) {
                             EXPECT_EQ(mReport.count, 0) << "refusals come before the report";
                             mReport.refused.append(address + " " + QString::number(code) + " " + text);
                         });
        QObject::connect(&client, &SmtpClient::messageTaken, &mContext, [this] {
            EXPECT_EQ(mReport.count, 0) << "before the report";
            mReport.taken = true;
        });
        QObject::connect(&client, &SmtpClient::messagePutOff, &mContext, [this] {
            EXPECT_EQ(mReport.count, 0) << "before the report";
            mReport.putOff = true;
        });
    }

    // Waits until a report came: at most the exchange's own bound, then the room of a hang.
    const Report& wait(int boundMs) {
        if (mReport.count == 0) {
            QTimer::singleShot(boundMs + TimeRoom::ms(kReportWaitMs), &mLoop, &QEventLoop::quit);
            mLoop.exec();
        }
        return mReport;
    }
    const Report& report() const { return mReport; }

private:
    void note(Report::Kind kind, int code, const QString& text) {
        mReport.kind = kind;
        mReport.code = code;
        mReport.text = text;
        ++mReport.count;
        mLoop.quit();
    }

    QObject mContext;
    QEventLoop mLoop;
    Report mReport;
};

void processEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class SmtpSenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sCertificates = new QTemporaryDir;
        const QString folder = sCertificates->path();
        sServerCert = TestCertificates::make(folder, QStringLiteral("localhost"),
                                             QStringLiteral("IP:127.0.0.1,DNS:localhost"));
        sForeignCert = TestCertificates::make(folder, QStringLiteral("foreign"),
                                              QStringLiteral("IP:127.0.0.1,DNS:localhost"));
        sOtherHostCert =
            TestCertificates::make(folder, QStringLiteral("elsewhere"), QStringLiteral("DNS:elsewhere.test"));
    }
    static void TearDownTestSuite() {
        delete sCertificates;
        sCertificates = nullptr;
    }

    void SetUp() override {
        ASSERT_FALSE(sServerCert.certFile.isEmpty()) << "openssl could not make a certificate";
        ASSERT_TRUE(mFolder.isValid());
        mServer = std::make_unique<LoopbackSmtpServer>(mFolder.path());
    }

    void startServer(LoopbackSmtpServer::Options options,
                     const TestCertificates::Pair& certificate = sServerCert) {
        if (options.tls != LoopbackSmtpServer::Tls::None) {
            options.certFile = certificate.certFile;
            options.keyFile = certificate.keyFile;
        }
        ASSERT_TRUE(mServer->start(options)) << mServer->error().toStdString();
    }

    SmtpSettings settings(bool secure = false) const {
        SmtpSettings s;
        s.server = QStringLiteral("127.0.0.1");
        s.port = mServer->port();
        s.secure = secure;
        s.secureConnectionType = QStringLiteral("TLS v1.2");
        s.caFile = sServerCert.certFile;
        s.connectTimeoutMs = 5000;
        s.transferTimeoutMs = 8000;
        return s;
    }

    static SmtpMessage message(const QString& recipients = QStringLiteral("a@x.com, b@y.com")) {
        SmtpMessage m;
        m.setFrom(QStringLiteral("station@x.com"));
        m.setTo(QStringLiteral("station@x.com"));
        m.addBccRecipients(recipients);
        m.setSubject(QStringLiteral("Kestrow Alarm"));
        m.setTextBody(QStringLiteral("Kestrow Alarm\r\nLocation: field 7\r\n.\r\nEMail ID: 42"));
        return m;
    }

    // Sends one message and waits for its report.
    Report sendAndWait(const SmtpMessage& m, const SmtpSettings& s) {
        SmtpSender sender;
        ReportCatcher catcher(sender);
        EXPECT_EQ(sender.send(m, s), SmtpClient::Start::Started);
        return catcher.wait(exchangeBoundMs(s));
    }

    static inline QTemporaryDir* sCertificates = nullptr;
    static inline TestCertificates::Pair sServerCert;
    static inline TestCertificates::Pair sForeignCert;
    static inline TestCertificates::Pair sOtherHostCert;

    FakeClock mClock;
    QTemporaryDir mFolder;
    std::unique_ptr<LoopbackSmtpServer> mServer;
};

LoopbackSmtpServer::Options withTls(LoopbackSmtpServer::Tls tls) {
    LoopbackSmtpServer::Options options;
    options.tls = tls;
    return options;
}

LoopbackSmtpServer::Options deferring(int greetings, int transactions, int data) {
    LoopbackSmtpServer::Options options;
    options.deferGreetings = greetings;
    options.deferTransactions = transactions;
    options.deferData = data;
    return options;
}

LoopbackSmtpServer::Options deferringSender() {
    LoopbackSmtpServer::Options options;
    options.deferSenders = 1;
    return options;
}

LoopbackSmtpServer::Options deferringDataCommand() {
    LoopbackSmtpServer::Options options;
    options.deferDataCommands = 1;
    return options;
}

LoopbackSmtpServer::Options mixedRefusals() {
    LoopbackSmtpServer::Options options;
    options.refuseRecipients = {"station@x.com", "b@y.com"};
    options.deferRecipients = {"a@x.com"};
    return options;
}

QStringList toStringList(const QJsonValue& value) {
    QStringList list;
    for (const QJsonValue& item : value.toArray())
        list.append(item.toString());
    return list;
}

QStringList contentTypes(const QJsonObject& message) {
    QStringList types;
    for (const QJsonValue& part : message.value(QStringLiteral("parts")).toArray())
        types.append(part.toObject().value(QStringLiteral("content_type")).toString());
    return types;
}

// The decoded body of the first part of that type, with its line ends as "\n".
QString bodyOfType(const QJsonObject& message, const QString& type) {
    for (const QJsonValue& part : message.value(QStringLiteral("parts")).toArray()) {
        if (part.toObject().value(QStringLiteral("content_type")).toString() == type)
            return part.toObject().value(QStringLiteral("body")).toString().replace("\r\n", "\n");
    }
    return {};
}

TEST_F(SmtpSenderTest, PlainMessageArrivesWithEnvelopeHeadersAndBody) {
    startServer({});
    const Report report = sendAndWait(message(), settings());
    ASSERT_EQ(report.kind, Report::Kind::Sent) << report.code << " " << report.text.toStdString();
    EXPECT_EQ(report.count, 1);

    const QList<QJsonObject> received = mServer->messages();
    ASSERT_EQ(received.size(), 1);
    const QJsonObject& m = received.first();
    EXPECT_EQ(m.value("mail_from").toString(), QStringLiteral("station@x.com"));
    EXPECT_EQ(toStringList(m.value("rcpt_tos")), QStringList({"station@x.com", "a@x.com", "b@y.com"}));
    EXPECT_FALSE(m.value("tls").toBool());
    EXPECT_TRUE(m.value("login").isNull());
    EXPECT_EQ(recordedHeaders(m, "From"), QStringList{"station@x.com"});
    EXPECT_EQ(recordedHeaders(m, "To"), QStringList{"station@x.com"});
    EXPECT_TRUE(recordedHeaders(m, "Bcc").isEmpty());
    // As a whole address: the Message-ID's random part may end in the same letter.
    EXPECT_FALSE(
        m.value("raw").toString().contains(QRegularExpression(QStringLiteral("(^|[^\\w.-])a@x\\.com"))));
    EXPECT_EQ(recordedHeaders(m, "X-Mailer"), QStringList{"Fulgara SMTP Mailer"});
    EXPECT_EQ(m.value("subject").toString(), QStringLiteral("Kestrow Alarm"));
    ASSERT_EQ(recordedHeaders(m, "Date").size(), 1);
    EXPECT_TRUE(recordedHeaders(m, "Date").first().contains("03 Jun 2024 12:00:00"))
        << recordedHeaders(m, "Date").first().toStdString();
    ASSERT_EQ(recordedHeaders(m, "Message-ID").size(), 1);
    EXPECT_TRUE(recordedHeaders(m, "Message-ID").first().endsWith("@x.com>"));
    EXPECT_EQ(contentTypes(m), QStringList({"multipart/mixed", "text/plain"}));
    // A line of a single dot is content, not the end of the message.
    EXPECT_EQ(bodyOfType(m, "text/plain"),
              QStringLiteral("Kestrow Alarm\nLocation: field 7\n.\nEMail ID: 42"));
    EXPECT_EQ(m.value("parts").toArray().at(1).toObject().value("encoding").toString(),
              QStringLiteral("quoted-printable"));
}

// A later try for some addresses: the station's own address had the message already and is
// left out of the envelope, while the header still names it.
TEST_F(SmtpSenderTest, ToAddressLeftOutOfTheEnvelopeIsStillTheHeadersTo) {
    startServer({});
    SmtpMessage m = message(QStringLiteral("b@y.com"));
    m.setToInEnvelope(false);
    const Report report = sendAndWait(m, settings());
    ASSERT_EQ(report.kind, Report::Kind::Sent) << report.code << " " << report.text.toStdString();
    ASSERT_EQ(mServer->messages().size(), 1);
    EXPECT_EQ(toStringList(mServer->messages().first().value("rcpt_tos")), QStringList{"b@y.com"});
    EXPECT_EQ(recordedHeaders(mServer->messages().first(), "To"), QStringList{"station@x.com"});
}

TEST_F(SmtpSenderTest, ProxyNamedByTheEnvironmentIsNotUsed) {
    startServer({});
    const QByteArray names[] = {"ALL_PROXY", "all_proxy", "SMTP_PROXY", "smtp_proxy"};
    const QByteArray unused = "http://127.0.0.1:" + QByteArray::number(LoopbackSmtpServer::unusedPort());
    for (const QByteArray& name : names)
        qputenv(name.constData(), unused);
    const Report report = sendAndWait(message(), settings());
    for (const QByteArray& name : names)
        qunsetenv(name.constData());
    EXPECT_EQ(report.kind, Report::Kind::Sent) << report.text.toStdString();
    EXPECT_EQ(mServer->messages().size(), 1);
}

TEST_F(SmtpSenderTest, HtmlBodyTravelsAsAlternativeToThePlainOne) {
    startServer({});
    SmtpMessage m = message();
    m.setTextBody(QStringLiteral("Alarm über Zürich"));
    m.setHtmlBody(
        QStringLiteral("<html><body bgcolor=\"#FF0000\">Alarm &uuml;ber Z\u00fcrich<br>EMail ID: 42</html>"));
    ASSERT_EQ(sendAndWait(m, settings()).kind, Report::Kind::Sent);

    ASSERT_EQ(mServer->messages().size(), 1);
    const QJsonObject received = mServer->messages().first();
    EXPECT_TRUE(contentTypes(received).contains("multipart/alternative"));
    EXPECT_EQ(bodyOfType(received, "text/plain"), m.textBody());
    EXPECT_EQ(bodyOfType(received, "text/html"), m.htmlBody());
    for (const QJsonValue& part : received.value("parts").toArray()) {
        const QJsonObject p = part.toObject();
        if (p.value("content_type").toString().startsWith("text/")) {
            EXPECT_EQ(p.value("charset").toString(), QStringLiteral("utf-8"));
            EXPECT_EQ(p.value("encoding").toString(), QStringLiteral("quoted-printable"));
        }
    }
}

TEST_F(SmtpSenderTest, UnsafeSubjectAndAddressesNeverReachTheServer) {
    startServer({});
    SmtpMessage m = message(QString());
    const QStringList rejected =
        m.addBccRecipients(QStringLiteral("a@x.com,,b@y.com\r\nRCPT TO:<evil@z.com>, <c@z.com>, , d@z.com"));
    EXPECT_EQ(rejected, QStringList({"b@y.com\r\nRCPT TO:<evil@z.com>", "<c@z.com>"}));
    m.setSubject(QStringLiteral("Alarm\r\nBcc: evil@z.com\r\nX-Injected: yes"));
    ASSERT_EQ(sendAndWait(m, settings()).kind, Report::Kind::Sent);

    ASSERT_EQ(mServer->messages().size(), 1);
    const QJsonObject received = mServer->messages().first();
    EXPECT_EQ(toStringList(received.value("rcpt_tos")), QStringList({"station@x.com", "a@x.com", "d@z.com"}));
    EXPECT_TRUE(recordedHeaders(received, "Bcc").isEmpty());
    EXPECT_TRUE(recordedHeaders(received, "X-Injected").isEmpty());
    EXPECT_EQ(received.value("subject").toString(), QStringLiteral("Alarm Bcc: evil@z.com X-Injected: yes"));
}

// Line length limits of mail apply to what is sent, not to what the user wrote.
TEST_F(SmtpSenderTest, LargeBodiesArriveWhole) {
    startServer({});
    SmtpMessage m = message();
    QString line;
    for (int i = 0; line.size() < 200000; ++i)
        line += QStringLiteral("Blitz %1 über Ort. ").arg(i);
    m.setTextBody(line + QStringLiteral("\r\n.\r\n..\r\n") + line);
    m.setHtmlBody(QStringLiteral("<p>") + line + QStringLiteral("</p>"));
    ASSERT_EQ(sendAndWait(m, settings()).kind, Report::Kind::Sent);

    ASSERT_EQ(mServer->messages().size(), 1);
    const QJsonObject received = mServer->messages().first();
    EXPECT_EQ(bodyOfType(received, "text/plain"), line + QStringLiteral("\n.\n..\n") + line);
    EXPECT_EQ(bodyOfType(received, "text/html"), m.htmlBody());
    for (const QString& sent : received.value("raw").toString().split("\r\n"))
        ASSERT_LE(sent.size(), 998);
}

TEST_F(SmtpSenderTest, NonAsciiAndLongSubjectsArriveAsWritten) {
    startServer({});
    const QString subjects[] = {QStringLiteral("Gewitter über Zürich – Alarm ⚡"),
                                QString(300, QChar(0x00e9)) + QStringLiteral(" end")};
    for (const QString& subject : subjects) {
        SmtpMessage m = message();
        m.setSubject(subject);
        ASSERT_EQ(sendAndWait(m, settings()).kind, Report::Kind::Sent);
    }
    const QList<QJsonObject> received = mServer->messages();
    ASSERT_EQ(received.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(received.at(i).value("subject").toString(), subjects[i]);
}

struct TlsCase {
    const char* name;
    LoopbackSmtpServer::Tls serverTls;
    bool secure;
};

class SmtpSenderTlsTest : public SmtpSenderTest, public ::testing::WithParamInterface<TlsCase> {};

TEST_P(SmtpSenderTlsTest, MessageTravelsEncrypted) {
    startServer(withTls(GetParam().serverTls));
    ASSERT_EQ(sendAndWait(message(), settings(GetParam().secure)).kind, Report::Kind::Sent);
    ASSERT_EQ(mServer->messages().size(), 1);
    EXPECT_TRUE(mServer->messages().first().value("tls").toBool());
}

// Each connection type is a lowest version: none pins an old one that the server refuses.
TEST_P(SmtpSenderTlsTest, EveryConnectionTypeConnects) {
    startServer(withTls(GetParam().serverTls));
    const char* types[] = {"SSL v2.3", "TLS v1", "TLS v1.1", "TLS v1.2", "tls V1.2", ""};
    for (const char* type : types) {
        SmtpSettings s = settings(GetParam().secure);
        s.secureConnectionType = QString::fromLatin1(type);
        const Report report = sendAndWait(message(), s);
        EXPECT_EQ(report.kind, Report::Kind::Sent) << type << ": " << report.code;
    }
    EXPECT_EQ(mServer->messages().size(), std::size(types));
}

TEST_P(SmtpSenderTlsTest, LogsInOnlyWhenAsked) {
    LoopbackSmtpServer::Options options = withTls(GetParam().serverTls);
    options.login = QStringLiteral("station:s3cret pass");
    startServer(options);

    SmtpSettings s = settings(GetParam().secure);
    s.userName = QStringLiteral("station");
    s.password = QStringLiteral("s3cret pass");
    ASSERT_EQ(sendAndWait(message(), s).kind, Report::Kind::Sent);
    s.requiresAuthentication = true;
    ASSERT_EQ(sendAndWait(message(), s).kind, Report::Kind::Sent);

    const QList<QJsonObject> received = mServer->messages();
    ASSERT_EQ(received.size(), 2);
    EXPECT_TRUE(received.at(0).value("login").isNull());
    EXPECT_EQ(received.at(1).value("login").toString(), QStringLiteral("station"));
}

TEST_P(SmtpSenderTlsTest, LoginRefusedIsAServerError) {
    LoopbackSmtpServer::Options options = withTls(GetParam().serverTls);
    options.login = QStringLiteral("station:right");
    startServer(options);

    SmtpSettings s = settings(GetParam().secure);
    s.requiresAuthentication = true;
    s.userName = QStringLiteral("station");
    s.password = QStringLiteral("wrong-Pa55word");
    const Report report = sendAndWait(message(), s);
    EXPECT_EQ(report.kind, Report::Kind::ServerError);
    EXPECT_EQ(report.code, 535);
    EXPECT_TRUE(report.text.contains("Authentication credentials invalid")) << report.text.toStdString();
    EXPECT_FALSE(report.text.contains("Pa55word"));
    EXPECT_TRUE(mServer->messages().isEmpty());
}

// The AUTH commands the server received, each telling whether the connection was encrypted.
QList<bool> authCommandsOverTls(const LoopbackSmtpServer& server) {
    QList<bool> commands;
    for (const QJsonObject& event : server.events()) {
        if (event.value("event").toString() == QLatin1String("auth"))
            commands.append(event.value("tls").toBool());
    }
    return commands;
}

// A server that offers a login but no STARTTLS: the login is withheld and the message not
// sent, while a message without a login still goes in the clear as before.
TEST_F(SmtpSenderTest, LoginIsNeverSentToAServerWithoutStartTls) {
    LoopbackSmtpServer::Options options;
    options.login = QStringLiteral("station:s3cret pass");
    startServer(options);

    SmtpSettings s = settings();
    s.requiresAuthentication = true;
    s.userName = QStringLiteral("station");
    s.password = QStringLiteral("s3cret pass");
    const Report refused = sendAndWait(message(), s);
    EXPECT_EQ(refused.kind, Report::Kind::SocketError);
    EXPECT_EQ(refused.code, SmtpErrorCodes::kNoStartTlsForLogin);
    EXPECT_EQ(refused.text, QStringLiteral("Login Not Sent: Server Offers No STARTTLS"));
    EXPECT_TRUE(authCommandsOverTls(*mServer).isEmpty());
    EXPECT_TRUE(mServer->messages().isEmpty());

    s.requiresAuthentication = false;
    ASSERT_EQ(sendAndWait(message(), s).kind, Report::Kind::Sent);
    ASSERT_EQ(mServer->messages().size(), 1);
    EXPECT_FALSE(mServer->messages().first().value("tls").toBool());
    EXPECT_TRUE(mServer->messages().first().value("login").isNull());
    EXPECT_TRUE(authCommandsOverTls(*mServer).isEmpty());
}

TEST_P(SmtpSenderTlsTest, TheLoginTravelsOnlyEncrypted) {
    LoopbackSmtpServer::Options options = withTls(GetParam().serverTls);
    options.login = QStringLiteral("station:s3cret pass");
    startServer(options);

    SmtpSettings s = settings(GetParam().secure);
    s.requiresAuthentication = true;
    s.userName = QStringLiteral("station");
    s.password = QStringLiteral("s3cret pass");
    ASSERT_EQ(sendAndWait(message(), s).kind, Report::Kind::Sent);
    EXPECT_EQ(authCommandsOverTls(*mServer), QList<bool>{true});
}

struct CertificateCase {
    const char* name;
    LoopbackSmtpServer::Tls serverTls;
    bool secure;
    // The server presents "elsewhere" (right CA, wrong host) instead of a certificate that
    // the client's CA file does not vouch for.
    bool wrongHost;
};

class SmtpSenderCertificateTest : public SmtpSenderTest,
                                  public ::testing::WithParamInterface<CertificateCase> {};

TEST_P(SmtpSenderCertificateTest, UntrustedServerGetsNoMessage) {
    const CertificateCase& c = GetParam();
    startServer(withTls(c.serverTls), c.wrongHost ? sOtherHostCert : sForeignCert);
    SmtpSettings s = settings(c.secure);
    s.caFile = c.wrongHost ? sOtherHostCert.certFile : sServerCert.certFile;
    s.requiresAuthentication = true;
    s.userName = QStringLiteral("station");
    s.password = QStringLiteral("never-sent");
    const Report report = sendAndWait(message(), s);
    EXPECT_EQ(report.kind, Report::Kind::SocketError);
    EXPECT_EQ(report.text, SmtpErrorCodes::DescribeErrorCode(report.code));
    EXPECT_TRUE(mServer->messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Modes, SmtpSenderTlsTest,
                         ::testing::Values(TlsCase{"StartTls", LoopbackSmtpServer::Tls::StartTls, false},
                                           TlsCase{"Implicit", LoopbackSmtpServer::Tls::Implicit, true}),
                         [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Certificates, SmtpSenderCertificateTest,
    ::testing::Values(CertificateCase{"ForeignCaStartTls", LoopbackSmtpServer::Tls::StartTls, false, false},
                      CertificateCase{"ForeignCaImplicit", LoopbackSmtpServer::Tls::Implicit, true, false},
                      CertificateCase{"WrongHostStartTls", LoopbackSmtpServer::Tls::StartTls, false, true},
                      CertificateCase{"WrongHostImplicit", LoopbackSmtpServer::Tls::Implicit, true, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SmtpSenderTest, RefusalsAtEachStepAreServerErrorsInTheServersWords) {
    const struct {
        const char* name;
        QStringList refuseRecipients;
        QStringList deferRecipients;
        bool refuseData;
        const char* text;
        QStringList refused;
        // The station's own address in the envelope took the message; that is no delivery.
        bool stationReceives;
    } cases[] = {
        {"every recipient",
         {"station@x.com", "a@x.com", "b@y.com"},
         {},
         false,
         "<b@y.com>: Recipient address rejected",
         {"station@x.com 550 5.1.1 <station@x.com>: Recipient address rejected",
          "a@x.com 550 5.1.1 <a@x.com>: Recipient address rejected",
          "b@y.com 550 5.1.1 <b@y.com>: Recipient address rejected"},
         false},
        {"message", {}, {}, true, "Message content rejected by policy", {}, false},
        {"every blind copy, the station's own address taken",
         {"a@x.com", "b@y.com"},
         {},
         false,
         "<b@y.com>: Recipient address rejected",
         {"a@x.com 550 5.1.1 <a@x.com>: Recipient address rejected",
          "b@y.com 550 5.1.1 <b@y.com>: Recipient address rejected"},
         true},
        {"every blind copy, the station's own address only for now",
         {"a@x.com", "b@y.com"},
         {"station@x.com"},
         false,
         "<b@y.com>: Recipient address rejected",
         {"station@x.com 451 4.2.1 <station@x.com>: Mailbox busy, try again later",
          "a@x.com 550 5.1.1 <a@x.com>: Recipient address rejected",
          "b@y.com 550 5.1.1 <b@y.com>: Recipient address rejected"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackSmtpServer server(mFolder.path() + "/" + QString::number(&c - cases));
        QDir().mkpath(mFolder.path() + "/" + QString::number(&c - cases));
        LoopbackSmtpServer::Options options;
        options.refuseRecipients = c.refuseRecipients;
        options.deferRecipients = c.deferRecipients;
        options.refuseData = c.refuseData;
        ASSERT_TRUE(server.start(options)) << server.error().toStdString();
        SmtpSettings s = settings();
        s.port = server.port();
        const Report report = sendAndWait(message(), s);
        EXPECT_EQ(report.kind, Report::Kind::ServerError);
        EXPECT_EQ(report.code, 550);
        EXPECT_TRUE(report.text.contains(QLatin1String(c.text))) << report.text.toStdString();
        EXPECT_EQ(report.refused, c.refused);
        EXPECT_EQ(report.taken, c.stationReceives);
        EXPECT_FALSE(report.putOff) << "a refusal is no \"later\"";
        if (c.stationReceives) {
            ASSERT_EQ(server.messages().size(), 1);
            EXPECT_EQ(toStringList(server.messages().first().value("rcpt_tos")),
                      QStringList{"station@x.com"});
        } else {
            EXPECT_TRUE(server.messages().isEmpty());
        }
    }
}

// A refused address is reported with the server's reply, and every address the server
// accepted still gets the message, whichever place the refused one has in the envelope.
TEST_F(SmtpSenderTest, RefusedRecipientsAreReportedAndTheOthersGetTheMessage) {
    const struct {
        const char* name;
        QStringList refuse;
        QStringList defer;
        QStringList received;
    } cases[] = {
        {"first blind copy", {"a@x.com"}, {}, {"station@x.com", "b@y.com", "c@z.com"}},
        {"middle blind copy", {"b@y.com"}, {}, {"station@x.com", "a@x.com", "c@z.com"}},
        {"last blind copy", {"c@z.com"}, {}, {"station@x.com", "a@x.com", "b@y.com"}},
        {"the To address", {"station@x.com"}, {}, {"a@x.com", "b@y.com", "c@z.com"}},
        {"all but one", {"station@x.com", "a@x.com", "c@z.com"}, {}, {"b@y.com"}},
        {"one only for now", {}, {"b@y.com"}, {"station@x.com", "a@x.com", "c@z.com"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = mFolder.path() + "/" + QString::number(&c - cases);
        QDir().mkpath(folder);
        LoopbackSmtpServer server(folder);
        LoopbackSmtpServer::Options options;
        options.refuseRecipients = c.refuse;
        options.deferRecipients = c.defer;
        ASSERT_TRUE(server.start(options)) << server.error().toStdString();
        SmtpSettings s = settings();
        s.port = server.port();

        const Report report = sendAndWait(message("a@x.com, b@y.com, c@z.com"), s);

        EXPECT_EQ(report.kind, Report::Kind::Sent) << report.code << " " << report.text.toStdString();
        EXPECT_EQ(report.count, 1);
        EXPECT_TRUE(report.taken);
        QStringList expected;
        for (const QString& address : c.refuse)
            expected.append(address + " 550 5.1.1 <" + address + ">: Recipient address rejected");
        for (const QString& address : c.defer)
            expected.append(address + " 451 4.2.1 <" + address + ">: Mailbox busy, try again later");
        EXPECT_EQ(report.refused, expected);
        const QList<QJsonObject> received = server.messages();
        ASSERT_EQ(received.size(), 1);
        EXPECT_EQ(toStringList(received.first().value("rcpt_tos")), c.received);
    }
}

// A "try again later" reply at any step before the server took the message leaves it with
// the sender; the report carries the reply that said so.
TEST_F(SmtpSenderTest, TryAgainLaterRepliesLeaveTheMessageWithTheSender) {
    LoopbackSmtpServer::Options blindCopiesDeferred;
    blindCopiesDeferred.deferRecipients = {"a@x.com", "b@y.com"};
    LoopbackSmtpServer::Options oneRefusedOneDeferred;
    oneRefusedOneDeferred.refuseRecipients = {"b@y.com"};
    oneRefusedOneDeferred.deferRecipients = {"a@x.com"};
    const struct {
        const char* name;
        LoopbackSmtpServer::Options options;
        int code;
        const char* text;
        qsizetype refused;
        // The station's own address in the envelope took the message; that is no delivery.
        bool stationReceives;
        // Told apart from a session put off: the reply came to the message's data.
        bool messagePutOff;
    } cases[] = {
        {"busy at the greeting", deferring(1, 0, 0), 421, "4.3.2 fixture.test Service busy, try again later",
         0, false, false},
        {"sender put off", deferringSender(), 451, "4.7.1 <station@x.com>: Sender put off, try again later",
         0, false, false},
        {"every recipient greylisted", deferring(0, 1, 0), 451,
         "4.7.1 <b@y.com>: Greylisted, try again later", 3, false, false},
        {"the data command put off", deferringDataCommand(), 451, "4.3.0 Not now, try again later", 0, false,
         true},
        {"no room for the message", deferring(0, 0, 1), 452,
         "4.3.1 Insufficient system storage, try again later", 0, false, true},
        // Every recipient refused, one of them only for now: a later try may reach that one.
        {"every recipient refused, one for now", mixedRefusals(), 451,
         "4.2.1 <a@x.com>: Mailbox busy, try again later", 3, false, false},
        {"every blind copy for now, the station's own address taken", blindCopiesDeferred, 451,
         "4.2.1 <b@y.com>: Mailbox busy, try again later", 2, true, false},
        {"every blind copy refused, one for now, the station's own address taken", oneRefusedOneDeferred, 451,
         "4.2.1 <a@x.com>: Mailbox busy, try again later", 2, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = mFolder.path() + "/" + QString::number(&c - cases);
        QDir().mkpath(folder);
        LoopbackSmtpServer server(folder);
        ASSERT_TRUE(server.start(c.options)) << server.error().toStdString();
        SmtpSettings s = settings();
        s.port = server.port();

        const Report report = sendAndWait(message(), s);

        EXPECT_EQ(report.count, 1);
        EXPECT_EQ(report.kind, Report::Kind::TemporaryServerError);
        EXPECT_EQ(report.code, c.code);
        EXPECT_EQ(report.text, QString::fromLatin1(c.text));
        EXPECT_EQ(report.refused.size(), c.refused);
        EXPECT_EQ(report.taken, c.stationReceives);
        EXPECT_EQ(report.putOff, c.messagePutOff);
        if (c.stationReceives) {
            ASSERT_EQ(server.messages().size(), 1);
            EXPECT_EQ(toStringList(server.messages().first().value("rcpt_tos")),
                      QStringList{"station@x.com"});
        } else {
            EXPECT_TRUE(server.messages().isEmpty());
        }
        EXPECT_EQ(server.eventsNamed("deferred").size() + server.eventsNamed("rcpt refused").size(),
                  c.refused == 0 ? 1 : c.refused);
    }
}

// Up to the moment the server asks for the message, a failed exchange leaves the message
// with the sender, which may send it again without delivering it twice.
TEST_F(SmtpSenderTest, FailuresBeforeTheServerAsksForTheMessageLeaveItWithTheSender) {
    enum class Server { Absent, HangsUpAtOnce, HangsUpAfterGreeting, NeverGreets, QuietAfterGreeting };
    const QString timeout = QString::fromUtf8(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
    const struct {
        const char* name;
        Server server;
        int code;
        QString text;
    } cases[] = {
        {"nothing listens", Server::Absent, CURLE_COULDNT_CONNECT, "Couldn't connect to server"},
        {"hangs up at once", Server::HangsUpAtOnce, SmtpErrorCodes::kLostConnection, "Lost Connection"},
        {"hangs up after its greeting", Server::HangsUpAfterGreeting, SmtpErrorCodes::kLostConnection,
         "Lost Connection"},
        {"takes the connection and never greets", Server::NeverGreets, CURLE_OPERATION_TIMEDOUT, timeout},
        {"goes quiet after its greeting", Server::QuietAfterGreeting, CURLE_OPERATION_TIMEDOUT, timeout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTcpServer server;
        SmtpSettings s = settings();
        if (c.server == Server::Absent) {
            s.port = LoopbackSmtpServer::unusedPort();
        } else {
            ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
            s.port = server.serverPort();
            const bool greet =
                c.server == Server::HangsUpAfterGreeting || c.server == Server::QuietAfterGreeting;
            const bool hangUp = c.server == Server::HangsUpAtOnce || c.server == Server::HangsUpAfterGreeting;
            QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, greet, hangUp] {
                QTcpSocket* socket = server.nextPendingConnection();
                if (greet)
                    socket->write("220 fixture.test ESMTP\r\n");
                if (hangUp)
                    socket->disconnectFromHost();
            });
        }
        // Bounds the quiet cases; their report ends the wait.
        if (c.code == CURLE_OPERATION_TIMEDOUT)
            s.transferTimeoutMs = 1000;
        const Report report = sendAndWait(message(), s);
        EXPECT_EQ(report.count, 1);
        EXPECT_EQ(report.kind, Report::Kind::ConnectionFailed);
        EXPECT_EQ(report.code, c.code);
        EXPECT_EQ(report.text, c.text);
    }
}

TEST_F(SmtpSenderTest, UnusablePortIsAnInvalidPort) {
    const struct {
        const char* server;
        int port;
    } cases[] = {{"127.0.0.1", 0}, {"127.0.0.1", 65536}, {"127.0.0.1", -25}, {"[::1]", 0}, {"", 0}};
    for (const auto& c : cases) {
        SmtpSettings s = settings();
        s.server = QString::fromLatin1(c.server);
        s.port = c.port;
        const Report report = sendAndWait(message(), s);
        EXPECT_EQ(report.kind, Report::Kind::SocketError) << c.server << ":" << c.port;
        EXPECT_EQ(report.code, 107) << c.server << ":" << c.port;
        EXPECT_EQ(report.text, QStringLiteral("Invalid Port Error"));
    }
}

// A server that no name service could know fails as a name that is not found, as it does on
// the tunnel and the custom output: error 103, and the message waits for a setting that works.
TEST_F(SmtpSenderTest, ServerThatCannotBeKnownIsANameNotFound) {
    startServer({});
    for (const QString& server :
         {QString(), QStringLiteral("   "), QStringLiteral("bad host\r\n"), QStringLiteral("bü cher.test"),
          QStringLiteral("[not-ipv6]"), QStringLiteral("[127.0.0.1]")}) {
        SCOPED_TRACE(server.toStdString());
        SmtpSettings s = settings();
        s.server = server;
        const Report report = sendAndWait(message(), s);
        EXPECT_EQ(report.count, 1);
        EXPECT_EQ(report.kind, Report::Kind::ConnectionFailed);
        EXPECT_EQ(report.code, SmtpErrorCodes::kNameResolutionError);
        EXPECT_EQ(report.text, QStringLiteral("Name Resolution Error"));
    }
    EXPECT_TRUE(mServer->events().isEmpty());
}

// An IPv6 server written bare, as the operator would, or in brackets, as in a URL.
TEST_F(SmtpSenderTest, ServerGivenAsAnIpv6LiteralIsReached) {
    if (!Ipv6Loopback::usable())
        GTEST_SKIP() << Ipv6Loopback::kSkipReason;
    LoopbackSmtpServer::Options options;
    options.host = QStringLiteral("::1");
    startServer(options);
    for (const QString& server : {QStringLiteral("::1"), QStringLiteral("[::1]")}) {
        SCOPED_TRACE(server.toStdString());
        SmtpSettings s = settings();
        s.server = server;
        const Report report = sendAndWait(message(), s);
        EXPECT_EQ(report.count, 1);
        EXPECT_EQ(report.kind, Report::Kind::Sent) << report.code << " " << report.text.toStdString();
    }
    EXPECT_EQ(mServer->messages().size(), 2);
}

// The server got the whole message and its final dot, then went quiet: it may have taken it.
TEST_F(SmtpSenderTest, StalledServerEndsWithATimeout) {
    LoopbackSmtpServer::Options options;
    options.stallData = true;
    startServer(options);
    SmtpSettings s = settings();
    s.transferTimeoutMs = 1500;
    // The wait for the last answer is bounded by the shorter bound: bounded by the longer, or
    // by the mail library's own two minutes, it would outlast the wait for the report.
    s.connectTimeoutMs = 600000;
    const Report report = sendAndWait(message(), s);
    EXPECT_EQ(report.count, 1);
    EXPECT_EQ(report.kind, Report::Kind::OutcomeUnknown);
    EXPECT_EQ(report.code, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(report.text, QString::fromUtf8(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)));
    EXPECT_TRUE(mServer->waitForEvent(QStringLiteral("stalled"), 0));
}

TEST_F(SmtpSenderTest, HangUpAfterTheMessageLeavesItsOutcomeUnknown) {
    SmtpMessage withHtml = message();
    withHtml.setHtmlBody(QStringLiteral("<p>Kestrow Alarm</p>\r\n.\r\n"));
    const struct {
        const char* name;
        LoopbackSmtpServer::Tls tls;
        SmtpMessage message;
    } cases[] = {
        {"plain body", LoopbackSmtpServer::Tls::None, message()},
        {"with an HTML body", LoopbackSmtpServer::Tls::None, withHtml},
        {"encrypted", LoopbackSmtpServer::Tls::Implicit, withHtml},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = mFolder.path() + "/" + QString::number(&c - cases);
        QDir().mkpath(folder);
        LoopbackSmtpServer server(folder);
        LoopbackSmtpServer::Options options = withTls(c.tls);
        options.certFile = sServerCert.certFile;
        options.keyFile = sServerCert.keyFile;
        options.dropData = true;
        ASSERT_TRUE(server.start(options)) << server.error().toStdString();
        SmtpSettings s = settings(c.tls == LoopbackSmtpServer::Tls::Implicit);
        s.port = server.port();
        const Report report = sendAndWait(c.message, s);
        EXPECT_EQ(report.kind, Report::Kind::OutcomeUnknown);
        EXPECT_EQ(report.code, SmtpErrorCodes::kLostConnection);
        EXPECT_EQ(report.text, QStringLiteral("Lost Connection"));
        EXPECT_TRUE(server.waitForEvent(QStringLiteral("dropped"), 0));
    }
}

// A server that asks for the message and then hangs up, or stops reading, before all of it
// has arrived cannot have taken it: the message stays with the sender for another try. The
// message is larger than what the connection buffers hold, so its end never leaves.
TEST_F(SmtpSenderTest, BreakBeforeTheEndOfTheMessageLeavesItWithTheSender) {
    enum class AfterAsking { HangsUp, StopsReading };
    const struct {
        const char* name;
        AfterAsking after;
        int code;
    } cases[] = {
        {"hangs up", AfterAsking::HangsUp, SmtpErrorCodes::kLostConnection},
        {"stops reading", AfterAsking::StopsReading, CURLE_OPERATION_TIMEDOUT},
    };
    SmtpMessage large = message();
    QString body;
    const QString line = QString(70, u'x') + QStringLiteral("\r\n");
    for (int i = 0; i < 12 * 1024 * 1024 / line.size(); ++i)
        body += line;
    large.setTextBody(body);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        bool asked = false;
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, &asked, after = c.after] {
            QTcpSocket* socket = server.nextPendingConnection();
            // Once the buffer is full nothing more is taken from the connection.
            socket->setReadBufferSize(64 * 1024);
            socket->write("220 fixture.test ESMTP\r\n");
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &asked, after] {
                while (!asked && socket->canReadLine()) {
                    const QByteArray command = socket->readLine().toUpper();
                    if (command.startsWith("DATA")) {
                        asked = true;
                        socket->write("354 go ahead\r\n");
                        socket->flush();
                        if (after == AfterAsking::HangsUp)
                            socket->disconnectFromHost();
                        return;
                    }
                    socket->write(command.startsWith("QUIT") ? "221 bye\r\n" : "250 OK\r\n");
                }
            });
        });
        SmtpSettings s = settings();
        s.port = server.serverPort();
        s.transferTimeoutMs = 3000;

        const Report report = sendAndWait(large, s);

        EXPECT_TRUE(asked);
        EXPECT_EQ(report.count, 1);
        EXPECT_EQ(report.kind, Report::Kind::ConnectionFailed);
        EXPECT_EQ(report.code, c.code);
    }
}

// Whatever answers on the port, the sender ends with one report; only a well-formed refusal
// counts as the server's, and a server that talks nonsense is not one that was out of reach.
// A reply line that never ends cannot be told from a server that went quiet, and is tried
// again as one.
TEST_F(SmtpSenderTest, MalformedGreetingsEndInOneReport) {
    const struct {
        QByteArray greeting;
        Report::Kind kind;
        int code;
        // Null: the mail library's own words for its failure.
        const char* text;
    } cases[] = {
        {"hello there\r\n", Report::Kind::SocketError, 0, nullptr},
        {"999 what\r\n", Report::Kind::SocketError, 0, nullptr},
        {QByteArray(70000, 'x'), Report::Kind::ConnectionFailed, 0, nullptr},
        {QByteArray("554-") + QByteArray(100, '\0') + "\r\n", Report::Kind::SocketError, 0, nullptr},
        {"554-first\r\n554 second\x01line\r\n", Report::Kind::ServerError, 554, "first second line"},
        {"550 go away\r\n", Report::Kind::ServerError, 550, "go away"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.greeting.left(20).toStdString());
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        const QByteArray greeting = c.greeting;
        QObject::connect(&server, &QTcpServer::newConnection, &server,
                         [&server, greeting] { server.nextPendingConnection()->write(greeting); });
        SmtpSettings s = settings();
        s.port = server.serverPort();
        s.transferTimeoutMs = 1000;
        const Report report = sendAndWait(message(), s);
        EXPECT_EQ(report.count, 1);
        EXPECT_EQ(report.kind, c.kind);
        if (c.code != 0) {
            EXPECT_EQ(report.code, c.code);
        }
        if (c.text) {
            EXPECT_EQ(report.text, QString::fromLatin1(c.text));
        } else {
            ASSERT_GT(report.code, CURLE_OK);
            ASSERT_LT(report.code, CURL_LAST);
            EXPECT_EQ(report.text, QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(report.code))));
        }
    }
}

TEST_F(SmtpSenderTest, OneMessageAtATime) {
    LoopbackSmtpServer::Options options;
    options.stallData = true;
    startServer(options);
    SmtpSender sender;
    EXPECT_FALSE(sender.isBusy());
    ASSERT_EQ(sender.send(message(), settings()), SmtpClient::Start::Started);
    EXPECT_TRUE(sender.isBusy());
    EXPECT_EQ(sender.send(message(), settings()), SmtpClient::Start::Declined);

    SmtpMessage noSender;
    noSender.setFrom(QStringLiteral("not an address"));
    noSender.setTo(QStringLiteral("a@x.com"));
    SmtpSender idle;
    EXPECT_EQ(idle.send(noSender, settings()), SmtpClient::Start::Declined);
    EXPECT_FALSE(idle.isBusy());
}

TEST_F(SmtpSenderTest, SenderDestroyedMidSendEndsQuietly) {
    LoopbackSmtpServer::Options options;
    options.stallData = true;
    startServer(options);

    // Bounds of two minutes: a sender that waited for its worker to time out would take them,
    // far beyond the room of a hang, whatever the machine's speed.
    SmtpSettings s = settings();
    s.connectTimeoutMs = 120000;
    s.transferTimeoutMs = 120000;
    auto sender = std::make_unique<SmtpSender>();
    ReportCatcher catcher(*sender);
    ASSERT_EQ(sender->send(message(), s), SmtpClient::Start::Started);
    ASSERT_TRUE(mServer->waitForEvent(QStringLiteral("stalled"), kReportWaitMs));

    QElapsedTimer elapsed;
    elapsed.start();
    sender.reset();
    EXPECT_LT(elapsed.elapsed(), TimeRoom::ms(kReportWaitMs)) << "the worker was waited for";
    // Once the sender is gone its worker posts nothing more, so a report, if any, is already
    // waiting in the queue: one pass delivers it.
    QCoreApplication::processEvents();
    EXPECT_EQ(catcher.report().count, 0);
}

TEST_F(SmtpSenderTest, NextMessageSentFromTheReportOfTheLast) {
    startServer({});
    SmtpSender sender;
    const SmtpSettings s = settings();
    int reports = 0;
    QObject::connect(&sender, &SmtpClient::mailSent, [&] {
        if (++reports < 3) {
            EXPECT_EQ(sender.send(message(), s), SmtpClient::Start::Started);
        }
    });
    ASSERT_EQ(sender.send(message(), s), SmtpClient::Start::Started);
    QElapsedTimer elapsed;
    elapsed.start();
    while (reports < 3 && elapsed.elapsed() < TimeRoom::ms(kReportWaitMs))
        processEventsFor(20);
    EXPECT_EQ(reports, 3);
    EXPECT_FALSE(sender.isBusy());
    EXPECT_EQ(mServer->messages().size(), 3);
}

TEST_F(SmtpSenderTest, SenderDeletedByItsOwnReport) {
    startServer({});
    QPointer<SmtpSender> sender = new SmtpSender;
    int reports = 0;
    QObject::connect(sender, &SmtpClient::mailSent, [&] {
        ++reports;
        delete sender.data();
    });
    ASSERT_EQ(sender->send(message(), settings()), SmtpClient::Start::Started);
    QElapsedTimer elapsed;
    elapsed.start();
    while (sender && elapsed.elapsed() < TimeRoom::ms(kReportWaitMs))
        processEventsFor(20);
    EXPECT_TRUE(sender.isNull());
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(mServer->messages().size(), 1);
}
// The child's answer, given only as the program ends: whatever the case left behind is torn
// down first, as at any end of the program.
bool sChildHeld = false;
void answerAtTheEnd() {
    _exit(sChildHeld ? LimitedChild::kCaseHeld : 1);
}

// With no new thread able to start, as when the address space is used up, a send says so and
// leaves the sender as it was; once threads can start again the same sender delivers, once.
// The library's own thread, which looks up a server's name, is told apart the same way.
TEST_F(SmtpSenderTest, SendWhoseThreadIsRefusedLeavesNothingBehind) {
    if (!LimitedChild::kLimitsApply)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    EXPECT_TRUE(LimitedChild::runCase(QStringLiteral("SmtpSenderTest.DISABLED_SendWithoutAThread"), {}));
}

// The child's side of the test above.
TEST_F(SmtpSenderTest, DISABLED_SendWithoutAThread) {
    constexpr long kRoom = 64;
    constexpr rlim_t kHangSeconds = 20;
    // Registered before any sender exists, so that it runs after the statics they leave.
    std::atexit(answerAtTheEnd);
    startServer({});
    SmtpSender sender;
    ReportCatcher catcher(sender);
    auto dropped = std::make_unique<SmtpSender>();
    SmtpSettings named = settings();
    named.server = QStringLiteral("mail.invalid");
    if (!LimitedChild::limitWithoutNewThreads(kRoom, kHangSeconds))
        _exit(2);

    const SmtpClient::Start refused = sender.send(message(), settings());
    const bool idle = !sender.isBusy();
    const SmtpClient::Start droppedStart = dropped->send(message(), settings());
    // Destroyed with its start refused: the end of the program must not trip over it.
    dropped.reset();
    SmtpTransfer lookup(message(), named);
    const SmtpOutcome looked = lookup.run();
    if (!LimitedChild::liftAddressSpaceLimit())
        _exit(2);
    QCoreApplication::processEvents();
    const int reportsWhileRefused = catcher.report().count;

    const SmtpClient::Start again = sender.send(message(), settings());
    const Report& report = catcher.wait(exchangeBoundMs(settings()));
    const qsizetype received = mServer->messages().size();
    const bool held = refused == SmtpClient::Start::NoThread && idle &&
                      droppedStart == SmtpClient::Start::NoThread &&
                      looked.kind == SmtpOutcome::Kind::NoThread && reportsWhileRefused == 0 &&
                      again == SmtpClient::Start::Started && report.count == 1 &&
                      report.kind == Report::Kind::Sent && received == 1;
    if (!held)
        fprintf(stderr,
                "refused %d, idle %d, dropped %d, lookup kind %d (%s), reports while refused %d, again %d, "
                "reports %d of kind %d, received %lld\n",
                int(refused), idle, int(droppedStart), int(looked.kind), qPrintable(looked.detail),
                reportsWhileRefused, int(again), report.count, int(report.kind), qlonglong(received));
    sChildHeld = held && !HasFailure();
}

// The server given by name, one written in other than ASCII too: the stand-in name service
// knows each by its ASCII form only, as a real one does.
TEST_F(SmtpSenderTest, ServerGivenByNameIsReached) {
    startServer({});
    StandInNameService::reset();
    StandInNameService::answer("mail.test", "127.0.0.1");
    StandInNameService::answer("xn--bcher-kva.test", "127.0.0.1");
    for (const QString& name : {QStringLiteral("mail.test"), QStringLiteral("bücher.test")}) {
        SCOPED_TRACE(name.toStdString());
        SmtpSettings s = settings();
        s.server = name;
        const Report report = sendAndWait(message(), s);
        EXPECT_EQ(report.count, 1);
        EXPECT_EQ(report.kind, Report::Kind::Sent);
    }
    EXPECT_EQ(mServer->messages().size(), 2);
    EXPECT_EQ(StandInNameService::asked(), QList<QByteArray>({"mail.test", "xn--bcher-kva.test"}));
    StandInNameService::reset();
}

// A program started with an empty environment (a service, env -i) has the plain C locale, in
// which no conversion through the locale can make a name's ASCII form: the name must reach the
// server all the same.
TEST_F(SmtpSenderTest, ServerGivenByANonAsciiNameIsReachedWhateverTheLocale) {
    startServer({});
    StandInNameService::reset();
    StandInNameService::answer("xn--bcher-kva.test", "127.0.0.1");
    SmtpSettings s = settings();
    s.server = QStringLiteral("bücher.test");
    Report report;
    {
        const PlainCLocale plain;
        report = sendAndWait(message(), s);
    }
    EXPECT_EQ(report.count, 1);
    EXPECT_EQ(report.kind, Report::Kind::Sent) << report.code << " " << report.text.toStdString();
    EXPECT_EQ(mServer->messages().size(), 1);
    EXPECT_EQ(StandInNameService::asked(), QList<QByteArray>({"xn--bcher-kva.test"}));
    StandInNameService::reset();
}

// Bounds far beyond any wait of a test: an exchange that ends within one ended for another
// reason than its bounds.
SmtpSettings unbounded(SmtpSettings s) {
    constexpr int kTenMinutesMs = 600000;
    s.connectTimeoutMs = kTenMinutesMs;
    s.transferTimeoutMs = kTenMinutesMs;
    return s;
}

// A name the system takes longer to find than the exchange may take to connect ends the
// exchange at that bound, while the lookup still goes on: the message stays for another try.
TEST_F(SmtpSenderTest, NameFoundTooLateEndsTheExchangeAtItsConnectBound) {
    StandInNameService::reset();
    StandInNameService::hold("mail.test");
    SmtpSettings s = unbounded(settings());
    s.server = QStringLiteral("mail.test");
    s.port = LoopbackSmtpServer::unusedPort();
    s.connectTimeoutMs = 1000;
    const Report report = sendAndWait(message(), s);
    const int stillLooking = StandInNameService::waiting();
    StandInNameService::reset();
    EXPECT_EQ(report.count, 1);
    EXPECT_EQ(report.kind, Report::Kind::ConnectionFailed);
    EXPECT_EQ(report.code, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(stillLooking, 1) << "the report waited for the lookup";
}

// One exchange on a thread of its own, as the sender runs it; says when run() has returned.
class TransferThread {
public:
    TransferThread(const SmtpMessage& message, const SmtpSettings& settings) : mTransfer(message, settings) {
        mThread = std::thread([this] {
            mTransfer.run();
            const std::lock_guard<std::mutex> hold(mLock);
            mEnded = true;
            mChanged.notify_all();
        });
    }
    ~TransferThread() { mThread.join(); }

    void cancel() { mTransfer.cancel(); }
    bool waitForEnd(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> hold(mLock);
        return mChanged.wait_for(hold, limit, [this] { return mEnded; });
    }

private:
    SmtpTransfer mTransfer;
    std::mutex mLock;
    std::condition_variable mChanged;
    bool mEnded = false;
    std::thread mThread;
};

// Whatever holds an exchange, a cancel ends it at once, so that the program's end, which
// waits for the exchanges it cancelled, never waits for the network. The exchange's own bounds
// are ten minutes, the lookup's one: a cancel that waited for either would show.
TEST_F(SmtpSenderTest, CancelEndsTheExchangeWhateverTheServerOrItsNameDo) {
    // A hang guard: once cancelled, an exchange has about two seconds of waiting left at most.
    const std::chrono::milliseconds endWait(TimeRoom::ms(20000));
    const std::chrono::milliseconds readyWait(TimeRoom::ms(kReportWaitMs));

    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    LoopbackSmtpServer::Options stalling;
    stalling.stallData = true;
    startServer(stalling);
    QTcpSocket* greeted = nullptr;

    const struct {
        const char* name;
        // Where the exchange is sent.
        std::function<void(SmtpSettings&)> aim;
        // Waits until the exchange is held there.
        std::function<bool()> held;
        // Lets it go, so that a failed case ends too.
        std::function<void()> letGo;
        // Lookups that must still be waiting once the exchange has ended.
        int lookups;
    } cases[] = {
        {"its server's name is being looked up",
         [](SmtpSettings& s) {
             StandInNameService::hold("mail.test");
             s.server = QStringLiteral("mail.test");
         },
         [readyWait] { return StandInNameService::waitForWaiting(1, readyWait); },
         [] { StandInNameService::reset(); }, 1},
        {"the server took the connection and says nothing",
         [&silent](SmtpSettings& s) { s.port = silent.serverPort(); },
         [&silent, &greeted, readyWait] {
             if (!silent.waitForNewConnection(int(readyWait.count())))
                 return false;
             greeted = silent.nextPendingConnection();
             return greeted != nullptr;
         },
         [&greeted] { delete greeted; }, 0},
        {"the server never answers the message", [](SmtpSettings&) {},
         [this] { return mServer->waitForEvent(QStringLiteral("stalled"), kReportWaitMs); },
         [this] { mServer->stop(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpSettings s = unbounded(settings());
        c.aim(s);
        TransferThread exchange(message(), s);
        const bool held = c.held();
        EXPECT_TRUE(held);
        exchange.cancel();
        const bool ended = exchange.waitForEnd(endWait);
        const int stillLooking = StandInNameService::waiting();
        c.letGo();
        EXPECT_TRUE(ended) << "the cancelled exchange went on";
        EXPECT_EQ(stillLooking, c.lookups) << "ended only once the lookup had";
    }
}

// Runs the event loop until `condition` holds, the time room of `ms` at most.
bool spinUntil(const std::function<bool()>& condition, int ms) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition() && elapsed.elapsed() < TimeRoom::ms(ms))
        processEventsFor(10);
    return condition();
}

// Cancelled once the server has been asked to take the message, the exchange never tells it the
// message has ended: the server would take what it got for all of it, and the message, tried
// again later, would reach its recipients twice, the first time cut short.
TEST_F(SmtpSenderTest, CancelledExchangeNeverEndsItsMessage) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    bool asked = false;
    bool closed = false;
    QByteArray afterData;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        socket->write("220 fixture.test ESMTP\r\n");
        QObject::connect(socket, &QTcpSocket::disconnected, &server, [&closed] { closed = true; });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &asked, &afterData] {
            while (!asked && socket->canReadLine()) {
                const QByteArray command = socket->readLine().toUpper();
                // The answer to the DATA command never comes: the exchange is cancelled while it
                // waits for it.
                asked = command.startsWith("DATA");
                if (!asked)
                    socket->write("250 OK\r\n");
            }
            if (asked)
                afterData += socket->readAll();
        });
    });
    SmtpSettings s = unbounded(settings());
    s.port = server.serverPort();
    {
        TransferThread exchange(message(), s);
        ASSERT_TRUE(spinUntil([&asked] { return asked; }, kReportWaitMs));
        exchange.cancel();
        ASSERT_TRUE(spinUntil([&exchange] { return exchange.waitForEnd(std::chrono::milliseconds(0)); }, 20000));
    }
    ASSERT_TRUE(spinUntil([&closed] { return closed; }, kReportWaitMs));
    EXPECT_FALSE(afterData.startsWith(".\r\n") || afterData.contains("\r\n.\r\n"))
        << "sent after the DATA command: " << afterData.toStdString();
}

bool sEndAsked = false;
// The child's answer, given as the very last thing the program does: the end has waited for
// whatever it waits for, and the lookup it began must still be waiting then.
void answerWhetherTheLookupStillWaits() {
    _exit(sEndAsked && StandInNameService::waiting() == 1 ? LimitedChild::kCaseHeld : 1);
}

// The program ends while one message waits for its server's name (the system would take a
// minute) and another for a server that took the connection and says nothing: its end waits
// for neither.
TEST_F(SmtpSenderTest, TheEndWaitsNeitherForANameNorForASilentServer) {
    EXPECT_TRUE(LimitedChild::runCase(QStringLiteral("SmtpSenderTest.DISABLED_EndWhileTheNetworkHolds"), {}));
}

// The child's side of the test above.
TEST_F(SmtpSenderTest, DISABLED_EndWhileTheNetworkHolds) {
    // Registered before any sender exists, so that it runs after the statics they leave.
    std::atexit(answerWhetherTheLookupStillWaits);
    // A hang guard: neither exchange has a wait left once cancelled.
    alarm(unsigned(TimeRoom::seconds(30)));
    StandInNameService::hold("mail.test");
    // Never closed, nor the connection it takes: a server that closed would end the exchange
    // by itself.
    auto* silent = new QTcpServer;
    ASSERT_TRUE(silent->listen(QHostAddress::LocalHost, 0));

    SmtpSettings named = unbounded(settings());
    named.server = QStringLiteral("mail.test");
    named.port = LoopbackSmtpServer::unusedPort();
    SmtpSettings quiet = unbounded(settings());
    quiet.port = silent->serverPort();
    auto looking = std::make_unique<SmtpSender>();
    auto waiting = std::make_unique<SmtpSender>();
    ASSERT_EQ(looking->send(message(), named), SmtpClient::Start::Started);
    ASSERT_EQ(waiting->send(message(), quiet), SmtpClient::Start::Started);
    ASSERT_TRUE(StandInNameService::waitForWaiting(1, std::chrono::milliseconds(TimeRoom::ms(kReportWaitMs))));
    ASSERT_TRUE(silent->waitForNewConnection(TimeRoom::ms(kReportWaitMs)));
    ASSERT_NE(silent->nextPendingConnection(), nullptr);

    // As the program's end destroys the e-mail engine and its senders.
    looking.reset();
    waiting.reset();
    sEndAsked = !HasFailure();
}

// A server on the test's own event loop that answers every command until the DATA command, and
// then, as told, never answers it, or asks for the message and stops reading it: what came
// after the DATA command is kept.
class DataStopServer {
public:
    enum class AtData { NeverAnswers, StopsReading };

    explicit DataStopServer(AtData at) {
        mServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&mServer, &QTcpServer::newConnection, &mServer, [this, at] {
            QTcpSocket* socket = mServer.nextPendingConnection();
            // Once the buffer is full nothing more is taken from the connection.
            socket->setReadBufferSize(64 * 1024);
            socket->write("220 fixture.test ESMTP\r\n");
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, at] {
                while (!mAsked && socket->canReadLine()) {
                    const QByteArray command = socket->readLine().toUpper();
                    mAsked = command.startsWith("DATA");
                    if (!mAsked) {
                        socket->write("250 OK\r\n");
                    } else if (at == AtData::StopsReading) {
                        socket->write("354 go ahead\r\n");
                        socket->flush();
                        return;
                    }
                }
                if (mAsked && at == AtData::NeverAnswers)
                    mAfterData += socket->readAll();
            });
        });
    }
    quint16 port() const { return mServer.serverPort(); }
    bool asked() const { return mAsked; }
    const QByteArray& afterData() const { return mAfterData; }

private:
    QTcpServer mServer;
    bool mAsked = false;
    QByteArray mAfterData;
};

// The program's end reports what each exchange reached, as the exchange would have reported it
// while the program ran, before endAtExit() returns: sent when the server answered the end of
// the message, even in the short wait the end gives that answer; an unknown outcome when the
// whole message went out unanswered; left with the sender when it was cut short before its end.
// It waits neither for a name being looked up nor for the server's own bounds, ten minutes here.
TEST_F(SmtpSenderTest, TheEndReportsWhatTheExchangeReached) {
    const int readyWait = TimeRoom::ms(kReportWaitMs);
    SmtpMessage large = message();
    QString body;
    const QString line = QString(70, u'x') + QStringLiteral("\r\n");
    for (int i = 0; i < 12 * 1024 * 1024 / line.size(); ++i)
        body += line;
    large.setTextBody(body);

    struct Case {
        const char* name;
        LoopbackSmtpServer::Options server;
        // Where the exchange goes, once the loopback server started.
        std::function<void(SmtpSettings&)> aim;
        // Waits until the exchange is where the end meets it.
        std::function<bool()> held;
        // Runs on a thread of its own once the end has begun.
        std::function<void()> duringTheEnd;
        SmtpMessage message;
        Report::Kind kind;
        int code;
        int received;
    };
    LoopbackSmtpServer::Options holding;
    holding.holdData = true;
    LoopbackSmtpServer::Options stalling;
    stalling.stallData = true;
    std::unique_ptr<DataStopServer> dataStop;
    const auto toDataStop = [&dataStop](DataStopServer::AtData at) {
        return [&dataStop, at](SmtpSettings& s) {
            dataStop = std::make_unique<DataStopServer>(at);
            s.port = dataStop->port();
        };
    };
    const auto dataStopAsked = [&dataStop, readyWait] {
        return spinUntil([&dataStop] { return dataStop->asked(); }, readyWait);
    };
    const Case cases[] = {
        {"the server answered the message just before the end",
         holding,
         [](SmtpSettings&) {},
         [this, readyWait] {
             return mServer->waitForEvent(QStringLiteral("held"), readyWait) && mServer->releaseAnswers() &&
                    mServer->waitForEvent(QStringLiteral("message"), readyWait);
         },
         {},
         message(),
         Report::Kind::Sent,
         0,
         1},
        {"the server answers the message during the end", holding, [](SmtpSettings&) {},
         [this, readyWait] { return mServer->waitForEvent(QStringLiteral("held"), readyWait); },
         [this] { mServer->releaseAnswers(); }, message(), Report::Kind::Sent, 0, 1},
        {"the server never answers the message",
         stalling,
         [](SmtpSettings&) {},
         [this, readyWait] { return mServer->waitForEvent(QStringLiteral("stalled"), readyWait); },
         {},
         message(),
         Report::Kind::OutcomeUnknown,
         CURLE_ABORTED_BY_CALLBACK,
         0},
        {"the server never answers the DATA command",
         {},
         toDataStop(DataStopServer::AtData::NeverAnswers),
         dataStopAsked,
         {},
         message(),
         Report::Kind::ConnectionFailed,
         CURLE_ABORTED_BY_CALLBACK,
         0},
        {"the server stops reading the message",
         {},
         toDataStop(DataStopServer::AtData::StopsReading),
         dataStopAsked,
         {},
         large,
         Report::Kind::ConnectionFailed,
         CURLE_ABORTED_BY_CALLBACK,
         0},
        {"the server's name is being looked up",
         {},
         [](SmtpSettings& s) {
             StandInNameService::hold("mail.test");
             s.server = QStringLiteral("mail.test");
         },
         [readyWait] { return StandInNameService::waitForWaiting(1, std::chrono::milliseconds(readyWait)); },
         {},
         message(),
         Report::Kind::ConnectionFailed,
         CURLE_ABORTED_BY_CALLBACK,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = mFolder.path() + "/" + QString::number(&c - cases);
        QDir().mkpath(folder);
        mServer = std::make_unique<LoopbackSmtpServer>(folder);
        ASSERT_TRUE(mServer->start(c.server)) << mServer->error().toStdString();
        StandInNameService::reset();
        SmtpSettings s = unbounded(settings());
        c.aim(s);
        SmtpSender sender;
        ReportCatcher catcher(sender);
        ASSERT_EQ(sender.send(c.message, s), SmtpClient::Start::Started);
        ASSERT_TRUE(c.held());

        std::thread during;
        if (c.duringTheEnd)
            during = std::thread(c.duringTheEnd);
        sender.endAtExit();
        const Report report = catcher.report();
        const int stillLooking = StandInNameService::waiting();
        if (during.joinable())
            during.join();
        StandInNameService::reset();

        EXPECT_FALSE(sender.isBusy());
        EXPECT_EQ(report.count, 1);
        EXPECT_EQ(report.kind, c.kind);
        EXPECT_EQ(report.code, c.code);
        EXPECT_EQ(report.taken, c.kind == Report::Kind::Sent);
        EXPECT_EQ(mServer->messages().size(), c.received);
        if (s.server == QStringLiteral("mail.test")) {
            EXPECT_EQ(stillLooking, 1) << "ended only once the lookup had";
        }
        if (dataStop) {
            EXPECT_FALSE(dataStop->afterData().contains("\r\n.\r\n")) << "the message was ended";
            dataStop.reset();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(catcher.report().count, 1) << "reported twice";
    }
}

} // namespace
