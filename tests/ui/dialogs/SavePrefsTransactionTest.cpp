/*
 * Checks what SavePrefs does with and without a transaction already open on the record layer. Both
 * tests give the settings object a new timer value and location name, save, then compare the
 * stored timer row with the location preference. With a transaction held, neither shows its new
 * value, even after the guard is gone; without one, both do and no transaction is left open.
 */
#include "SystemSettingsFixture.h"

#include "monitor/SettingsKeys.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "records/PXR_ActiveRecord_Base.h"
#include "records/PXR_ActiveRecord_Context.h"
#include "records/PXR_ActiveRecord_DatabaseAdapter.h"

namespace {

using SavePrefsTransactionTest = SystemSettingsFixture;

PXR_ActiveRecord::DatabaseAdapter& recordLayer() {
    return *PXR_ActiveRecord::GetContext().ConnectionAdapter_Get(&PXR_ActiveRecord::Base::StaticType());
}

TEST_F(SavePrefsTransactionTest, HeldTransactionStaysOpenAndThePreferencesWait) {
    // A known name is stored first, so an untouched preference can be told from one overwritten
    // with "Ridge North".
    Preferences::setStringValue(PreferenceKeys::DEMOlocation_name, QStringLiteral("Fulgara Simulator.57"));
    host.settings->iModeChangeTimer = 45;
    host.settings->sLocationName = QStringLiteral("Ridge North");
    {
        // The inner block ends the guard's life before the last two checks, which therefore see
        // the state after the rollback.
        PXR_ActiveRecord::TransactionGuard held(recordLayer());
        host.settings->SavePrefs();
        EXPECT_TRUE(db().InTransaction());
        // 30 is the timer before the save; 45 would mean the new value had come through.
        EXPECT_EQ(StoredSetting(SettingsKeys::mode_change_timer), QStringLiteral("30"));
        EXPECT_EQ(Preferences::StringValue(PreferenceKeys::DEMOlocation_name, {}),
                  QStringLiteral("Fulgara Simulator.57"));
        // Not committed: the guard rolls the rows back.
    }
    EXPECT_EQ(StoredSetting(SettingsKeys::mode_change_timer), QStringLiteral("30"));
    EXPECT_EQ(Preferences::StringValue(PreferenceKeys::DEMOlocation_name, {}),
              QStringLiteral("Fulgara Simulator.57"));
}

TEST_F(SavePrefsTransactionTest, WithoutAHeldTransactionItCommitsThenSetsThePreferences) {
    host.settings->iModeChangeTimer = 45;
    host.settings->sLocationName = QStringLiteral("Ridge North");
    host.settings->SavePrefs();
    EXPECT_FALSE(db().InTransaction());
    EXPECT_EQ(StoredSetting(SettingsKeys::mode_change_timer), QStringLiteral("45"));
    EXPECT_EQ(Preferences::StringValue(PreferenceKeys::DEMOlocation_name, {}), QStringLiteral("Ridge North"));
}

} // namespace
