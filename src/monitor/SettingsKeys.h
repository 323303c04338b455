/*
 * Holds the texts under which settings are looked up in the data file, together with a location.
 * Changing a text makes rows already stored under the old one unreachable, and the next load would
 * store the default under the new one.
 */
#pragma once

#include <QLatin1String>

// Names of the settings-table rows that the settings object and the mode controllers keep.
namespace SettingsKeys {
// Written by the first load only; SavePrefs leaves it alone.
inline constexpr QLatin1String appstart{"appstart"};
inline constexpr QLatin1String data_mod{"data_mod"};
// In minutes; loading accepts 2 to 120 and otherwise uses 30.
inline constexpr QLatin1String mode_change_timer{"mode_change_timer"};
inline constexpr QLatin1String alarm_mode_threshold{"alarm_mode_threshold"};
inline constexpr QLatin1String alarm_range_setting{"alarm_range_setting"};
inline constexpr QLatin1String auto_size{"auto_size"};
// Loading accepts 1 or 2 here, while the six mode sounds below also accept 0.
inline constexpr QLatin1String system_failure_alert{"system_failure_alert"};
inline constexpr QLatin1String alarm_mode_active{"alarm_mode_active"};
inline constexpr QLatin1String alarm_mode_cleared{"alarm_mode_cleared"};
inline constexpr QLatin1String warning_mode_active{"warning_mode_active"};
inline constexpr QLatin1String warning_mode_cleared{"warning_mode_cleared"};
inline constexpr QLatin1String caution_mode_active{"caution_mode_active"};
inline constexpr QLatin1String caution_mode_cleared{"caution_mode_cleared"};
inline constexpr QLatin1String lightning_alert{"lightning_alert"};
inline constexpr QLatin1String kilometers{"kilometers"};

// Mode-controller state: last flash and end time in total seconds, the open period's row id.
inline constexpr QLatin1String LastAlarmFlash{"LastAlarmFlash"};
inline constexpr QLatin1String AlarmModeToEnd{"AlarmModeToEnd"};
// The mode's name leads here but sits inside LastAlarmFlash, so one prefix rule cannot build these
// keys.
inline constexpr QLatin1String AlarmLastModeID{"AlarmLastModeID"};
inline constexpr QLatin1String LastWarningFlash{"LastWarningFlash"};
inline constexpr QLatin1String WarningModeToEnd{"WarningModeToEnd"};
inline constexpr QLatin1String WarningLastModeID{"WarningLastModeID"};
inline constexpr QLatin1String LastCautionFlash{"LastCautionFlash"};
inline constexpr QLatin1String CautionModeToEnd{"CautionModeToEnd"};
inline constexpr QLatin1String CautionLastModeID{"CautionLastModeID"};
} // namespace SettingsKeys
