/*
 * Checks how the settings dialog fills its controls from the settings object, what Restore
 * Defaults selects, and what closing does and leaves alone. Values reach the dialog by two routes:
 * stored in the data file or preferences and loaded by Reload(), or written straight into the
 * fields of host.settings. Either must happen before Open(), and a reload replaces the settings
 * object, so direct field changes come after it. Closing tests hold the dialog by QPointer,
 * because it deletes itself. The last tests cover the main windows behind the dialog and the
 * installed opener.
 */
#include "SystemSettingsFixture.h"

#include "app/controls/PopupMenuPXR.h"
#include "datafile/clsT_Settings.h"
#include "monitor/SettingsKeys.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "ui/main/MonitorWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using LoadTest = SystemSettingsFixture;

// A stored value and what its popup shows; an empty text means no row selected.
struct ShownCase {
    // Kept as plain text; ShownField() maps it to the matching field of the settings object.
    const char* key;
    qint64 stored;
    // Picks the popup from a dialog that does not exist yet when the table is built.
    QComboBox* (*popup)(winSystemSettings&);
    const char* shown;
};

// Gives failure messages a readable case instead of the struct's raw bytes.
void PrintTo(const ShownCase& c, std::ostream* out) {
    *out << c.key << " " << c.stored << " shows \"" << c.shown << "\"";
}

class ShownValueTest : public SystemSettingsFixture, public ::testing::WithParamInterface<ShownCase> {};

// The settings object's field for each key of the table below.
qint64 cSystemSettings::*ShownField(const QString& key) {
    namespace K = SettingsKeys;
    // Pointers to members name a field without an object; the test applies them to whatever
    // settings object is loaded at the time.
    const std::pair<QLatin1String, qint64 cSystemSettings::*> fields[] = {
        {K::mode_change_timer, &cSystemSettings::iModeChangeTimer},
        {K::alarm_mode_threshold, &cSystemSettings::iAlarmModeThreshold},
        {K::system_failure_alert, &cSystemSettings::iSystemFailureAlert},
        {K::data_mod, &cSystemSettings::iDataMode},
        {K::alarm_range_setting, &cSystemSettings::iAlarmRangeSetting},
        {K::auto_size, &cSystemSettings::iAutoSize},
        {K::warning_mode_cleared, &cSystemSettings::iWarningModeCleared},
        {K::caution_mode_active, &cSystemSettings::iCautionModeActive},
    };
    for (const auto& [name, field] : fields) {
        if (key == name)
            return field;
    }
    // Reached when a key in the case table has no entry above. The test stops on it before the
    // pointer is used.
    return nullptr;
}

TEST_P(ShownValueTest, StoredValueSelectsItsRowOrKeepsTheLayoutRow) {
    const ShownCase& c = GetParam();
    // Loads first, because this creates a new settings object and would undo a field written
    // earlier.
    StoreAndReload(QString::fromLatin1(c.key), c.stored);
    // The data file's values outside a setting's range are replaced on loading, but the
    // fields are public: a value without a row can still reach the dialog from a caller.
    auto field = ShownField(QString::fromLatin1(c.key));
    ASSERT_NE(field, nullptr) << c.key;
    // Puts the raw value back over whatever loading made of it. For mode_change_timer 50 the
    // dialog thus really meets 50, finds no such row and keeps "30".
    host.settings.get()->*field = c.stored;
    winSystemSettings& d = Open();
    QComboBox* popup = c.popup(d);
    EXPECT_EQ(popup->currentText(), QString::fromUtf8(c.shown));
    if (QString::fromUtf8(c.shown).isEmpty()) {
        // An empty text alone could also come from a row with an empty label; -1 proves that
        // nothing is selected.
        EXPECT_EQ(popup->currentIndex(), -1);
    }
}

// The plus sign turns the lambda, which captures nothing, into a plain function pointer that the
// struct can hold. The stated return type converts each popup class to QComboBox.
#define POPUP(name)                                                                                          \
    +[](winSystemSettings& d) -> QComboBox* {                                                                \
        return d.name;                                                                                       \
    }

// Two popups keep a preset row when the value has none: the timer stays on "30" (50 and 7) and the
// threshold on "1" (9 and 0). The others end with no row selected, as with auto_size 7 or
// alarm_range_setting -1. Rows with a match show that tags and untagged texts are both found:
// data_mod 3 gives the row tagged 3, and mode_change_timer 45 the text "45".
INSTANTIATE_TEST_SUITE_P(
    StoredValues, ShownValueTest,
    ::testing::Values(ShownCase{"mode_change_timer", 45, POPUP(cbModeChangeTimer), "45"},
                      ShownCase{"mode_change_timer", 50, POPUP(cbModeChangeTimer), "30"},
                      ShownCase{"mode_change_timer", 7, POPUP(cbModeChangeTimer), "30"},
                      ShownCase{"alarm_mode_threshold", 8, POPUP(cbAlarmModeThreshold), "8"},
                      ShownCase{"alarm_mode_threshold", 9, POPUP(cbAlarmModeThreshold), "1"},
                      ShownCase{"alarm_mode_threshold", 0, POPUP(cbAlarmModeThreshold), "1"},
                      ShownCase{"system_failure_alert", 0, POPUP(cbSystemFailureAlert), ""},
                      ShownCase{"system_failure_alert", 2, POPUP(cbSystemFailureAlert), "Repeated"},
                      ShownCase{"data_mod", 0, POPUP(cbDataMode), ""},
                      ShownCase{"data_mod", 3, POPUP(cbDataMode), "TCP/IP Tunnel"},
                      ShownCase{"alarm_range_setting", 5, POPUP(cbAlarmRangeSetting), ""},
                      ShownCase{"alarm_range_setting", -1, POPUP(cbAlarmRangeSetting), ""},
                      ShownCase{"alarm_range_setting", 2, POPUP(cbAlarmRangeSetting),
                                "Alarm, Warning and Caution Ranges"},
                      ShownCase{"auto_size", 1, POPUP(chkAutoSize), "Standard"},
                      ShownCase{"auto_size", 7, POPUP(chkAutoSize), ""},
                      ShownCase{"warning_mode_cleared", 0, POPUP(cbWarningModeCleared), "Off"},
                      ShownCase{"caution_mode_active", 2, POPUP(cbCautionModeActive), "Repeated"}));

TEST_F(LoadTest, BooleanSettingsSelectTheirRows) {
    // Set on the loaded object only; nothing is stored, so a Reload() here would lose both.
    host.settings->bPlayLightningAlert = false;
    host.settings->bKilometers = true;
    winSystemSettings& d = Open();
    EXPECT_EQ(d.cbLightningAlert->currentText(), QStringLiteral("Off"));
    EXPECT_EQ(d.pmDistanceUnit->currentText(), QStringLiteral("Kilometers"));
}

TEST_F(LoadTest, LocationNameIsShownWhollySelected) {
    host.settings->sLocationName = QStringLiteral("Ridge North");
    winSystemSettings& d = Open();
    EXPECT_EQ(d.txtLocationName->text(), QStringLiteral("Ridge North"));
    // With the whole name selected, typing replaces it at once.
    EXPECT_EQ(d.txtLocationName->selectedText(), QStringLiteral("Ridge North"));
    EXPECT_TRUE(d.txtLocationName->isEnabled());
}

TEST_F(LoadTest, AlarmRangeDisablesTheWarningSoundsOnly) {
    for (const qint64 range : {0, 1, 2}) {
        StoreAndReload(SettingsKeys::alarm_range_setting, range);
        winSystemSettings& d = Open();
        for (QWidget* w :
             {static_cast<QWidget*>(d.stWarningActiveLbl), static_cast<QWidget*>(d.stWarningClearedLbl),
              static_cast<QWidget*>(d.cbWarningModeActive), static_cast<QWidget*>(d.cbWarningModeCleared)})
            EXPECT_EQ(w->isEnabled(), range == 0) << "range " << range;
        for (QWidget* w :
             {static_cast<QWidget*>(d.stCautionActiveLbl), static_cast<QWidget*>(d.stCautionClearedLbl),
              static_cast<QWidget*>(d.cbCautionModeActive), static_cast<QWidget*>(d.cbCautionModeCleared)})
            EXPECT_TRUE(w->isEnabled()) << "range " << range;
    }
}

TEST_F(LoadTest, DataRepeatIsShownDisabledAndSwitchesTheSerialOutputButton) {
    for (const qint64 repeat : {0, 1, 2, 3}) {
        host.settings->iDataAutoRepeat = repeat;
        winSystemSettings& d = Open();
        // Tags 0 to 3 run in row order here, so the index can be compared with the value itself.
        EXPECT_EQ(d.cbDataRepeat->currentIndex(), repeat);
        EXPECT_FALSE(d.cbDataRepeat->isEnabled());
        EXPECT_TRUE(d.StaticText21->isEnabled());
        // The rows from 2 on are the two that include "Mode Change"; 0 and 1 leave the button
        // disabled.
        EXPECT_EQ(d.pbSerialSetup->isEnabled(), repeat >= 2) << "repeat " << repeat;
    }
}

TEST_F(LoadTest, LoadingTheDataModeAsksForNoConnectionAndStoresNothing) {
    for (const qint64 mode : {2, 3}) {
        StoreAndReload(SettingsKeys::data_mod, mode);
        // A cancelled choice sets this preference to 1, so a 3 that survives shows that no such
        // path ran.
        Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, 3);
        // Filling the popup selects a row just as a user's choice does, yet it must not ask for a
        // connection or store the mode.
        Open();
        EXPECT_EQ(connections.comPortAsked + connections.tunnelAsked, 0);
        EXPECT_EQ(StoredSetting(SettingsKeys::data_mod), QString::number(mode));
        EXPECT_EQ(Preferences::IntegerValue(PreferenceKeys::ConnectionMethod, 0), 3);
    }
}

TEST_F(LoadTest, RestoreDefaultsSelectsTheDefaultRowsAndCancelStoresNothing) {
    // Apart from the data mode, each value differs from the one that Restore Defaults selects,
    // such as 90 against 30 minutes, so a control that is not reset shows up. Range 2 also starts
    // the warning sounds disabled.
    const QList<std::pair<QString, qint64>> stored = {
        {SettingsKeys::mode_change_timer, 90},   {SettingsKeys::alarm_mode_threshold, 5},
        {SettingsKeys::alarm_range_setting, 2},  {SettingsKeys::auto_size, 0},
        {SettingsKeys::system_failure_alert, 2}, {SettingsKeys::alarm_mode_active, 0},
        {SettingsKeys::alarm_mode_cleared, 2},   {SettingsKeys::warning_mode_active, 0},
        {SettingsKeys::warning_mode_cleared, 2}, {SettingsKeys::caution_mode_active, 0},
        {SettingsKeys::caution_mode_cleared, 2}, {SettingsKeys::data_mod, 3}};
    for (const auto& [key, value] : stored)
        gDataFile::clsT_Settings::setIntegerValue(key, host.location, value);
    gDataFile::clsT_Settings::setBooleanValue(SettingsKeys::lightning_alert, host.location, false);
    gDataFile::clsT_Settings::setBooleanValue(SettingsKeys::kilometers, host.location, true);
    // The data repeat and the location name come from the preferences, not from the data file.
    Preferences::setIntegerValue(PreferenceKeys::data_autoRepeat, 3);
    Preferences::setStringValue(PreferenceKeys::DEMOlocation_name, QStringLiteral("Ridge North"));
    // One reload after all the writes; the settings object reads nothing new until then.
    Reload();

    QPointer<winSystemSettings> d = &Open();
    d->pbRestoreDefaults->click();

    EXPECT_EQ(d->cbModeChangeTimer->currentText(), QStringLiteral("30"));
    EXPECT_EQ(d->cbAlarmModeThreshold->currentText(), QStringLiteral("1"));
    EXPECT_EQ(d->cbAlarmRangeSetting->currentText(), QStringLiteral("Alarm Range Only"));
    EXPECT_EQ(d->chkAutoSize->currentText(), QStringLiteral("None"));
    EXPECT_EQ(d->cbSystemFailureAlert->currentText(), QStringLiteral("Once"));
    for (QComboBox* popup :
         {static_cast<QComboBox*>(d->cbAlarmModeActive), static_cast<QComboBox*>(d->cbAlarmModeCleared),
          static_cast<QComboBox*>(d->cbWarningModeActive), static_cast<QComboBox*>(d->cbWarningModeCleared),
          static_cast<QComboBox*>(d->cbCautionModeActive),
          static_cast<QComboBox*>(d->cbCautionModeCleared)}) {
        EXPECT_EQ(popup->currentText(), QStringLiteral("Once"));
        // Follows from the alarm range going back to its first row, which enables the warning
        // sounds again.
        EXPECT_TRUE(popup->isEnabled());
    }
    for (QWidget* label :
         {d->stWarningActiveLbl, d->stWarningClearedLbl, d->stCautionActiveLbl, d->stCautionClearedLbl})
        EXPECT_TRUE(label->isEnabled());
    EXPECT_EQ(d->cbLightningAlert->currentText(), QStringLiteral("On"));
    EXPECT_EQ(d->cbDataRepeat->currentText(), QStringLiteral("Data Repeat"));
    // The default repeat is row 1, which disables the button that the stored 3 had enabled.
    EXPECT_FALSE(d->pbSerialSetup->isEnabled());
    EXPECT_EQ(d->pmDistanceUnit->currentText(), QStringLiteral("U.S. Miles"));
    // Neither the location nor the data mode is a default.
    EXPECT_EQ(d->txtLocationName->text(), QStringLiteral("Ridge North"));
    EXPECT_EQ(d->cbDataMode->currentText(), QStringLiteral("TCP/IP Tunnel"));

    // The restored rows live in the controls only. Cancel drops them, so the stored values, the
    // loaded object and the log below must be as before, and the container gets no refresh.
    PressCancel(*d);
    EXPECT_TRUE(Closed(d));
    EXPECT_TRUE(NewLogRows().isEmpty());
    EXPECT_EQ(StoredSetting(SettingsKeys::mode_change_timer), QStringLiteral("90"));
    // Booleans are stored as text, hence "True" and not 1.
    EXPECT_EQ(StoredSetting(SettingsKeys::kilometers), QStringLiteral("True"));
    EXPECT_EQ(Preferences::IntegerValue(PreferenceKeys::data_autoRepeat, 0), 3);
    EXPECT_EQ(host.settings->iModeChangeTimer, 90);
    EXPECT_EQ(host.refreshCalls, 0);
}

TEST_F(LoadTest, ClosingBringsTheFirstOpenMainWindowForward) {
    FakeMainWindow first;
    FakeMainWindow second;
    first.show();
    second.show();
    // Both are hidden before the dialog opens, so whichever is visible afterwards was shown by the
    // closing. The fake's own RestoreAndBringToFront() does nothing and cannot be the cause.
    first.hide();
    second.hide();

    QPointer<winSystemSettings> d = &Open();
    d->close();
    EXPECT_TRUE(Closed(d));
    EXPECT_TRUE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
    EXPECT_EQ(host.refreshCalls, 0);
    EXPECT_TRUE(NewLogRows().isEmpty());
}

// No main window exists here, so the closing finds none to bring forward and must still finish.
TEST_F(LoadTest, ClosingWithoutAMainWindowOnlyCloses) {
    QPointer<winSystemSettings> d = &Open();
    PressCancel(*d);
    EXPECT_TRUE(Closed(d));
}

TEST_F(LoadTest, OpenerShowsANewDialogAtEachCallOverTheMainWindow) {
    FakeMainWindow mainWindow;
    mainWindow.show();
    installSystemSettingsOpener();
    const auto dialogs = [] {
        int n = 0;
        // The cast gives null for other windows, so the comparison adds 1 for each settings dialog
        // and 0 for the rest.
        for (WindowMenuWindow* w : WindowMenuWindow::openWindows())
            n += qobject_cast<winSystemSettings*>(w) != nullptr;
        return n;
    };
    MonitorWindows::openers().systemSettings(host);
    MonitorWindows::openers().systemSettings(host);
    // Two calls give two dialogs: an open one is not reused.
    EXPECT_EQ(dialogs(), 2);
    for (WindowMenuWindow* w : WindowMenuWindow::openWindows()) {
        if (auto* d = qobject_cast<winSystemSettings*>(w)) {
            EXPECT_TRUE(d->isVisible());
            // The dialog has a parent but is still a window of its own, not a control inside the
            // main window.
            EXPECT_TRUE(d->isWindow());
            EXPECT_EQ(d->parentWidget(), &mainWindow);
            // The opener hands back no dialog, so they are entered here for TearDown(). The main
            // window is local and deletes its child dialogs when the test ends; the tracked
            // pointers are null by then.
            opened.append(d);
        }
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Cleared again because the openers outlive this test.
    MonitorWindows::openers().systemSettings = nullptr;
}

} // namespace
