/*
 * Builds a monitor container for a test, drives it and reads back what it stored. The configure
 * functions and customOutputTo() write settings and preferences, which have to be in place before
 * start() creates the container. After that key() and tick() feed it input and time from the fake
 * clock, while transitions() and comms() list the rows it left in the data file. TearDown() takes
 * the container down before the base fixture ends.
 */
#include "ContainerFixture.h"

#include "core/UnhandledExceptions.h"
#include "datafile/clsT_Settings.h"
#include "datafile/clsT_Setup.h"
#include "datafile/clsT_UserProfile.h"
#include "mail/SmtpClient.h"
#include "mail/clsMail.h"
#include "monitor/SettingsKeys.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"

#include <QTimer>

#include <utility>

namespace {
// A transport that takes nothing: the queue rows stay waiting.
class IdleClient final : public SmtpClient {
public:
    Start send(const SmtpMessage&, const SmtpSettings&) override { return Start::Declined; }
    bool isBusy() const override { return true; }
};
} // namespace

void ContainerFixture::SetUp() {
    MonitorConnectionsFixture::SetUp();
    // The base fixture has already made connections of its own; they go, because the container is
    // given its own connection options in start().
    links.reset();
    // The handler captures this fixture, so TearDown() has to replace it before the object dies. A
    // null error is kept as "unknown".
    UnhandledExceptions::setHandler([this](const std::exception* error) {
        reportedErrors.append(error ? QString::fromUtf8(error->what()) : QStringLiteral("unknown"));
    });
    Preferences::setBooleanValue(PreferenceKeys::FirstRun, false);
}

void ContainerFixture::TearDown() {
    // A test that never called start() has no container to close.
    if (container)
        container->Event_Close();
    container.reset();
    // Events still queued run here, while the handler can still record an error and the data file
    // has not been torn down.
    settle(20);
    UnhandledExceptions::setHandler({});
    MonitorConnectionsFixture::TearDown();
}

void ContainerFixture::configure(const Station& s) {
    using gDataFile::clsT_Settings;
    const QString location;
    clsT_Settings::setIntegerValue(SettingsKeys::data_mod, location, s.dataMode);
    clsT_Settings::setIntegerValue(SettingsKeys::mode_change_timer, location, s.modeChangeMinutes);
    clsT_Settings::setIntegerValue(SettingsKeys::alarm_mode_threshold, location, s.threshold);
    clsT_Settings::setIntegerValue(SettingsKeys::alarm_range_setting, location, s.rangeSetting);
    Preferences::setIntegerValue(PreferenceKeys::data_autoRepeat, s.dataRepeat);
}

void ContainerFixture::configureMail(qint64 reminderMinutes) {
    auto setup = gDataFile::clsT_Setup::Get();
    setup->sEMailServer = QStringLiteral("127.0.0.1");
    setup->iEMailPort = 25;
    setup->sEMailFromAddress = QStringLiteral("station@x.com");
    setup->bEMailEnabled = true;
    setup->Save();
    gDataFile::clsT_UserProfile r;
    r.sEmail = QStringLiteral("duty@x.com");
    r.iAlarmStatusFrequency = reminderMinutes;
    r.Save();
}

void ContainerFixture::customOutputTo(const LoopbackPeer& peer) {
    Preferences::setBooleanValue(PreferenceKeys::CustomTCPEnabled, true);
    Preferences::setStringValue(PreferenceKeys::CustomTCPAddress, QStringLiteral("127.0.0.1"));
    Preferences::setIntegerValue(PreferenceKeys::CustomTCPPort, peer.port());
}

void ContainerFixture::start() {
    ccMainSerial::Options options;
    options.soundPlayer = &player;
    options.connections.listenAddress = QHostAddress::LocalHost;
    options.connections.customOutputTimeoutMs = 2000;
    options.restoreMain = [this](qint64 autoSize) {
        restoreCalls.append(autoSize);
        // The callback is emptied before it runs, so it fires once: a second restore raised from
        // inside it finds nothing to call.
        if (onRestore)
            std::exchange(onRestore, nullptr)();
    };
    container = std::make_unique<ccMainSerial>(std::move(options), nullptr);
    // Done before Initialize(), so that the mail timer is stopped and the idle client is in place
    // when the container starts working.
    container->oMail()->timer()->stop();
    container->oMail()->setClientFactoryForTesting(
        [] { return std::unique_ptr<SmtpClient>(new IdleClient); });
    container->Initialize(false);
}

bool ContainerFixture::key(const QString& text) {
    const bool result = container->HandleKeyDown(text);
    // The clock moves after the key is handled, so the first key is handled at the current time
    // and the next one a second later.
    clock.advance(1.0);
    return result;
}

void ContainerFixture::tick(double seconds) {
    clock.advance(seconds);
    container->Update(false);
}

QStringList ContainerFixture::transitions() const {
    QStringList result;
    // The count is taken once and each row is fetched by its offset: two rows are read at offsets
    // 0 and 1.
    const qint64 count = rowCount(QStringLiteral("t_transition"));
    for (qint64 i = 0; i < count; ++i)
        result << cell(QStringLiteral("SELECT description FROM t_transition ORDER BY rowid LIMIT 1 OFFSET ?"),
                       {i})
                      .toString();
    return result;
}

QStringList ContainerFixture::comms() const {
    QStringList result;
    const qint64 count = rowCount(QStringLiteral("t_comm"));
    for (qint64 i = 0; i < count; ++i)
        result
            << cell(QStringLiteral("SELECT msg FROM t_comm ORDER BY rowid LIMIT 1 OFFSET ?"), {i}).toString();
    return result;
}
