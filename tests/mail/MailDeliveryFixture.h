#pragma once

#include "mail/LoopbackSmtpServer.h"
#include "mail/MailEngineFixture.h"

#include "datafile/gDataFile.h"
#include "platform/Clock.h"
#include "support/TimeRoom.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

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

    // ---- a station killed with SIGKILL ----
    // The child that runs the station until it is killed: where its data file is, its clock, and
    // where the server the test started records what it receives.
    static constexpr char kChildHome[] = "FULGARA_MAIL_KILLED_HOME";
    static constexpr char kChildNow[] = "FULGARA_MAIL_KILLED_NOW";
    static constexpr char kChildServerFolder[] = "FULGARA_MAIL_KILLED_SERVER_FOLDER";
    // What the child says once the state to be killed in is on disk, followed by its clock.
    static constexpr char kReady[] = "STATION READY ";

    // Runs the disabled case `childCase` of this test program in a process of its own until it
    // is ready, then kills it with SIGKILL; the clock goes on from where the child's stood.
    void runStationAndKillIt(const char* childCase, const QString& serverFolder) {
        const QString childTemp = mFolder.path() + "/child";
        ASSERT_TRUE(QDir().mkpath(childTemp));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildHome, qEnvironmentVariable("FULGARA_DATA_HOME"));
        environment.insert(kChildNow, QString::number(Clock::totalSecondsNow(), 'f', 3));
        environment.insert(kChildServerFolder, serverFolder);
        // Whatever the child leaves behind lands in this test's folder, which goes with it.
        environment.insert("TMPDIR", childTemp);
        environment.remove("GTEST_TOTAL_SHARDS");
        environment.remove("GTEST_SHARD_INDEX");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start("/proc/self/exe",
                    {QString("--gtest_filter=") + childCase, "--gtest_also_run_disabled_tests"});
        ASSERT_TRUE(child.waitForStarted(TimeRoom::ms(10000)));
        double childNow = 0;
        QByteArray output;
        QElapsedTimer waited;
        waited.start();
        while (childNow == 0 && waited.elapsed() < TimeRoom::ms(120000)) {
            if (!child.canReadLine() && !child.waitForReadyRead(1000)) {
                if (child.state() == QProcess::NotRunning)
                    break;
                continue;
            }
            const QByteArray line = child.readLine();
            output += line;
            if (line.startsWith(kReady))
                childNow = line.mid(qstrlen(kReady)).trimmed().toDouble();
        }
        ASSERT_GT(childNow, 0) << output.toStdString();
        ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGKILL), 0);
        ASSERT_TRUE(child.waitForFinished(TimeRoom::ms(10000)));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        clock.set(TotalSeconds::toDateTime(childNow));
    }

    // In the child: false when the case runs by itself rather than for runStationAndKillIt.
    // Opens the test's data file on the test's clock, and reads what the test's server received.
    bool enterKilledStation() {
        if (!qEnvironmentVariableIsSet(kChildHome))
            return false;
        qputenv("FULGARA_DATA_HOME", qgetenv(kChildHome));
        gDataFile::ResetForTesting();
        EXPECT_TRUE(gDataFile::dbOpen());
        clock.set(TotalSeconds::toDateTime(qEnvironmentVariable(kChildNow).toDouble()));
        // The child starts no server.
        mServer = std::make_unique<LoopbackSmtpServer>(qEnvironmentVariable(kChildServerFolder));
        return true;
    }

    // In the child, its state on disk: says so, and waits to be killed. Nothing more happens
    // here: the report of a try in flight is never handled. Should the test be gone, the child
    // ends by itself.
    static void waitToBeKilled() {
        std::printf("%s%.3f\n", kReady, Clock::totalSecondsNow());
        std::fflush(stdout);
        const pid_t parent = getppid();
        QElapsedTimer waited;
        waited.start();
        while (getppid() == parent && waited.elapsed() < TimeRoom::ms(600000))
            QThread::msleep(50);
    }

    static inline QTemporaryDir* sCertificates = nullptr;
    static inline TestCertificates::Pair sServerCert;
    QTemporaryDir mFolder;
    std::unique_ptr<LoopbackSmtpServer> mServer;
};
