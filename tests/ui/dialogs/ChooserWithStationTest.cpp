// The chooser while the station's own serial link holds the saved port open.
// The sensor panel has a text constant named like GoogleTest's FAIL macro; this file never
// uses the macro.
#include <gtest/gtest.h>
#undef FAIL
#include "ConnectionDialogsFixture.h"
#include "DataFileFixture.h"

#include "core/SocatPair.h"

#include "app/controls/PopupMenuPXR.h"
#include "datafile/clsT_Settings.h"
#include "monitor/SettingsKeys.h"
#include "monitor/ccMainSerial.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "ui/dialogs/winSelectCOMPort.h"
#include "ui/main/winMain.h"

#include <QApplication>
#include <QPointer>

namespace {
class ChooserWithStationTest : public DataFileFixture {
protected:
    void TearDown() override {
        if (window)
            window->close();
        delete window.data();
        QApplication::processEvents();
        SerialPortList::install(nullptr);
        DataFileFixture::TearDown();
    }
    QPointer<winMain> window;
    FixedPortList portList;
};

TEST_F(ChooserWithStationTest, ThePortTheLinkHoldsIsListedWithoutBeingOpenedAgain) {
    SocatPair pair;
    ASSERT_TRUE(pair.ready());
    Preferences::setBooleanValue(PreferenceKeys::FirstRun, false);
    gDataFile::clsT_Settings::setIntegerValue(SettingsKeys::data_mod, QString(), 2);
    Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kSerialPort);
    Preferences::setStringValue(PreferenceKeys::SerialPortName, pair.endA());
    window = new winMain(false);
    QApplication::processEvents();
    ASSERT_TRUE(window->container()->serialPortOpen());
    // The link's lock keeps the availability test from opening it a second time.
    ASSERT_FALSE(SerialPortList::installed().isAvailable(pair.endA()));

    portList.paths = {pair.endA(), pair.endB()};
    SerialPortList::install(&portList);
    winSelectCOMPort chooser;
    chooser.Fill();
    EXPECT_EQ(chooser.pmSerialPort->itemText(0), pair.endA());
    EXPECT_EQ(chooser.pmSerialPort->currentIndex(), 0);
    EXPECT_TRUE(chooser.bStartedWithPort());
}
} // namespace
