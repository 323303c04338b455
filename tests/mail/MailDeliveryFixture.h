#pragma once

#include "mail/LoopbackSmtpServer.h"
#include "mail/MailEngineFixture.h"

#include "platform/Clock.h"
#include "support/TimeRoom.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The engine with its real transport against the loopback server: what the server received
// and what the engine recorded.
class MailDeliveryFixture : public MailEngineFixture {
protected:
    // A hang guard beyond the bounds an exchange is given below (8 s for all of it, 5 s for the
    // answer to the end of the message): on loopback it takes well under a second on an idle
    // machine.
    static constexpr int kExchangeBoundMs = 8000 + 5000;
    static constexpr int kReportWaitMs = 30000;

    static QStringList toStringList(const QJsonValue& value) {
        QStringList list;
        for (const QJsonValue& item : value.toArray())
            list.append(item.toString());
        return list;
    }

    static QString bodyOfType(const QJsonObject& message, const QString& type) {
        for (const QJsonValue& part : message.value(QStringLiteral("parts")).toArray()) {
            if (part.toObject().value(QStringLiteral("content_type")).toString() == type)
                return part.toObject().value(QStringLiteral("body")).toString().replace("\r\n", "\n");
        }
        return {};
    }

    static void SetUpTestSuite() {
        sCertificates = new QTemporaryDir;
        sServerCert = TestCertificates::make(sCertificates->path(), QStringLiteral("localhost"),
                                             QStringLiteral("IP:127.0.0.1,DNS:localhost"));
    }
    static void TearDownTestSuite() {
        delete sCertificates;
        sCertificates = nullptr;
    }

    void SetUp() override {
        MailEngineFixture::SetUp();
        ASSERT_TRUE(mFolder.isValid());
        mServer = std::make_unique<LoopbackSmtpServer>(mFolder.path());
    }
    void TearDown() override {
        engine.reset();
        mServer.reset();
        MailEngineFixture::TearDown();
    }

    void startServer(LoopbackSmtpServer::Options options = {}) {
        if (options.tls != LoopbackSmtpServer::Tls::None) {
            ASSERT_FALSE(sServerCert.certFile.isEmpty()) << "openssl could not make a certificate";
            options.certFile = sServerCert.certFile;
            options.keyFile = sServerCert.keyFile;
        }
        ASSERT_TRUE(mServer->start(options)) << mServer->error().toStdString();
        configure(QStringLiteral("127.0.0.1"), mServer->port());
    }

    void makeRealEngine(int transferTimeoutMs = 8000) {
        makeEngine(true);
        SmtpSettings defaults;
        defaults.caFile = sServerCert.certFile;
        defaults.connectTimeoutMs = 5000;
        defaults.transferTimeoutMs = transferTimeoutMs;
        engine->setTransportDefaults(defaults);
        engine->bEMailCheckedForOldMessaged = true;
    }

    // Runs the step and waits for the report of what it handed over, if anything.
    bool runAndWait(const std::function<void()>& step) {
        QEventLoop loop;
        QTimer::singleShot(kExchangeBoundMs + TimeRoom::ms(kReportWaitMs), &loop, &QEventLoop::quit);
        const auto sent = QObject::connect(engine.get(), &clsMail::MailSent, &loop, &QEventLoop::quit);
        const auto failed = QObject::connect(engine.get(), &clsMail::MailError, &loop, &QEventLoop::quit);
        step();
        if (engine->isMessageInFlight())
            loop.exec();
        QObject::disconnect(sent);
        QObject::disconnect(failed);
        return !engine->isMessageInFlight();
    }
    bool pumpAndWait() {
        return runAndWait([this] { engine->SendNextMessage(); });
    }
    // One tick of the queue timer, the fake clock moved on by its period.
    bool tickAndWait() {
        clock.advance(clsMail::kTimerPeriodMs / 1000.0);
        return runAndWait([this] { engine->TimerEvent(); });
    }

    // Ticks until the server holds `count` messages, then a few more so that a message sent
    // twice would show; false when a tick fails.
    bool tickUntilReceived(qsizetype count) {
        for (int tick = 0; tick < 60 && mServer->messages().size() < count; ++tick)
            if (!tickAndWait())
                return false;
        for (int tick = 0; tick < 3; ++tick)
            if (!tickAndWait())
                return false;
        return true;
    }

    // A server that is down: nothing listens on its port until it is started there.
    int configureServerThatIsDown() {
        const int port = LoopbackSmtpServer::unusedPort();
        configure(QStringLiteral("127.0.0.1"), port);
        return port;
    }
    qsizetype refusals() const {
        qsizetype count = 0;
        for (const QJsonObject& event : mServer->events())
            count += event.value(QStringLiteral("event")).toString() == u"refused" ? 1 : 0;
        return count;
    }

    // How many received messages carry the address in their envelope.
    qsizetype receipts(const QString& address) const {
        qsizetype count = 0;
        for (const QJsonObject& m : mServer->messages())
            count += toStringList(m.value("rcpt_tos")).contains(address) ? 1 : 0;
        return count;
    }

    QDateTime now() const { return Clock::currentDateTime(); }

    static inline QTemporaryDir* sCertificates = nullptr;
    static inline TestCertificates::Pair sServerCert;
    QTemporaryDir mFolder;
    std::unique_ptr<LoopbackSmtpServer> mServer;
};
