/*
 * Changes rows and clicks buttons in an open settings dialog and checks what follows at once,
 * without OK: which controls are enabled or shown, what is stored and which connection windows
 * were asked for. Settings and the fakes' answers go in first, then the fixture's Open() builds
 * the dialog, then the test acts on it. Selecting a row runs the dialog's reaction before the call
 * returns, so the checks follow directly. The fake connection windows are shared through the
 * fixture and count their calls.
 */
#include "SystemSettingsFixture.h"

#include "app/controls/PopupMenuPXR.h"
#include "app/controls/modGlobals_popup.h"
#include "datafile/clsT_Settings.h"
#include "monitor/SettingsKeys.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

using DependentsTest = SystemSettingsFixture;

QList<QWidget*> warningSounds(winSystemSettings& d) {
    return {d.stWarningActiveLbl, d.stWarningClearedLbl, d.cbWarningModeActive, d.cbWarningModeCleared};
}

// Warning mode active is stored as 0, the tag of the "Off" row, so a lost choice would show once
// the popup is enabled again.
TEST_F(DependentsTest, AlarmRangeBackToAlarmOnlyEnablesAllAndKeepsTheChoices) {
    StoreAndReload(SettingsKeys::alarm_range_setting, 2);
    StoreAndReload(SettingsKeys::warning_mode_active, 0);
    winSystemSettings& d = Open();
    for (QWidget* w : warningSounds(d))
        EXPECT_FALSE(w->isEnabled());

    // This popup's rows have no tags, so the index is the setting: 0 is "Alarm Range Only".
    d.cbAlarmRangeSetting->setCurrentIndex(0);
    for (QWidget* w : warningSounds(d))
        EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(d.cbWarningModeActive->currentText(), QStringLiteral("Off"));

    d.cbAlarmRangeSetting->setCurrentIndex(1);
    for (QWidget* w : warningSounds(d))
        EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(d.cbCautionModeActive->isEnabled());
    // No row selected changes nothing.
    d.cbAlarmRangeSetting->setCurrentIndex(-1);
    // Disabled is what index 1 left behind. Index 0 enables these controls, so treating -1 like 0
    // would fail here.
    for (QWidget* w : warningSounds(d))
        EXPECT_FALSE(w->isEnabled());
}

TEST_F(DependentsTest, DataRepeatSwitchesTheSerialOutputButton) {
    winSystemSettings& d = Open();
    // All steps run on one dialog, so their order counts: -1 follows 3 and expects the button
    // enabled, as 3 left it.
    const QList<std::pair<int, bool>> steps = {{2, true}, {1, false}, {3, true}, {-1, true}, {0, false}};
    for (const auto& [index, enabled] : steps) {
        d.cbDataRepeat->setCurrentIndex(index);
        EXPECT_EQ(d.pbSerialSetup->isEnabled(), enabled) << "index " << index;
    }
}

TEST_F(DependentsTest, SerialOutputButtonShowsTheEditorWhenThereIsOne) {
    // A click on a disabled button does nothing; 2 is a value that enables this one.
    host.settings->iDataAutoRepeat = 2;
    winSystemSettings& d = Open();
    d.pbSerialSetup->click();
    d.pbSerialSetup->click();
    EXPECT_EQ(connections.editorShown, 2);

    // With no connection windows installed the click must pass quietly, so the count stays at 2.
    ConnectionDialogs::install(nullptr);
    d.pbSerialSetup->click();
    EXPECT_EQ(connections.editorShown, 2);
}

struct DataModeCase {
    const char* name;
    // The row's tag, not its index: "TCP/IP Tunnel" has tag 3 but index 2.
    qint64 chosen;
    bool comPortAnswer;
    bool tunnelAnswer;
    bool installed;
    const char* shownAfter;
    qint64 storedDataMode;
    bool comPortShown;
    bool tunnelShown;
    qint64 connectionMethod; // the preference afterwards; 9 stands for "left alone"
};

void PrintTo(const DataModeCase& c, std::ostream* out) {
    *out << c.name;
}

// The fixture already derives from the test base class, so only the parameter interface is added;
// TestWithParam would bring that base in twice.
class DataModeTest : public SystemSettingsFixture, public ::testing::WithParamInterface<DataModeCase> {};

TEST_P(DataModeTest, ChoiceAsksForItsConnectionAndStoresTheModeAtOnce) {
    const DataModeCase& c = GetParam();
    connections.comPortAnswer = c.comPortAnswer;
    connections.tunnelAnswer = c.tunnelAnswer;
    if (!c.installed)
        ConnectionDialogs::install(nullptr);
    // No case expects the dialog to write 9, so a 9 afterwards proves that the preference was not
    // touched.
    Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, 9);
    winSystemSettings& d = Open();

    modGlobals::SetFromRowTag(d.cbDataMode, c.chosen);

    EXPECT_EQ(d.cbDataMode->currentText(), QString::fromUtf8(c.shownAfter));
    EXPECT_EQ(StoredSetting(SettingsKeys::data_mod), QString::number(c.storedDataMode));
    // isHidden() reads the button's own state, so the result does not depend on the dialog being
    // on screen.
    EXPECT_EQ(!d.pbCOMPort->isHidden(), c.comPortShown);
    EXPECT_EQ(!d.pbTunnel->isHidden(), c.tunnelShown);
    EXPECT_EQ(Preferences::IntegerValue(PreferenceKeys::ConnectionMethod, 0), c.connectionMethod);
}

// A refusal falls back to Demo: TunnelCancelled picks 3, gets false, and ends with "Demo" shown, 1
// stored, both buttons hidden and the preference at 1. In the last case both answers are true but
// nobody is there to give them, which counts as a refusal.
INSTANTIATE_TEST_SUITE_P(
    Choices, DataModeTest,
    ::testing::Values(
        DataModeCase{"SimulationCancelled", 2, false, false, true, "Demo", 1, false, false, 1},
        DataModeCase{"SimulationConfirmed", 2, true, false, true, "Simulation", 2, true, false, 9},
        DataModeCase{"TunnelCancelled", 3, false, false, true, "Demo", 1, false, false, 1},
        DataModeCase{"TunnelConfirmed", 3, false, true, true, "TCP/IP Tunnel", 3, false, true, 9},
        DataModeCase{"NoChooserInstalled", 3, true, true, false, "Demo", 1, false, false, 1}),
    [](const ::testing::TestParamInfo<DataModeCase>& param) { return std::string(param.param.name); });

TEST_F(DependentsTest, DataModeChosenWhileDisabledDoesNothing) {
    StoreAndReload(SettingsKeys::data_mod, 1);
    winSystemSettings& d = Open();
    d.cbDataMode->setEnabled(false);
    modGlobals::SetFromRowTag(d.cbDataMode, 3);
    EXPECT_EQ(connections.tunnelAsked, 0);
    EXPECT_EQ(StoredSetting(SettingsKeys::data_mod), QStringLiteral("1"));
}

TEST_F(DependentsTest, ConnectionButtonsAskAgainAndIgnoreTheAnswer) {
    winSystemSettings& d = Open();
    // click() needs an enabled button, not a visible one, so both can be pressed whatever the data
    // mode shows.
    d.pbCOMPort->click();
    d.pbTunnel->click();
    EXPECT_EQ(connections.comPortAsked, 1);
    EXPECT_EQ(connections.tunnelAsked, 1);
    EXPECT_EQ(d.cbDataMode->currentText(), QStringLiteral("Demo"));
}

} // namespace
