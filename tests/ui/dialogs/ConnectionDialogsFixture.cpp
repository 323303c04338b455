/*
 * Gives each test empty preferences, the fixture's own port list and a beep that only counts, and
 * takes all three away again afterwards.
 */
#include "ConnectionDialogsFixture.h"

#include "prefs/Preferences.h"
#include "ui/dialogs/winSelectCOMPort.h"

#include <QApplication>

void ConnectionDialogsFixture::SetUp() {
    Preferences::Reset();
    SerialPortList::install(&portList);
    winSelectCOMPort::setBeep([this] { ++beeps; });
}

void ConnectionDialogsFixture::TearDown() {
    // The beep captures this fixture, so it has to go before the fixture is destroyed.
    winSelectCOMPort::setBeep({});
    SerialPortList::install(nullptr);
    QApplication::processEvents();
    Preferences::Reset();
}

qint64 ConnectionDialogsFixture::storedInteger(const QString& key) {
    return Preferences::IntegerValue(key, -1);
}

QString ConnectionDialogsFixture::storedString(const QString& key) {
    return Preferences::StringValue(key, QStringLiteral("<absent>"));
}
