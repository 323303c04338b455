#pragma once

#include "strings/Localized.h"

#include <QString>

// The dialog's own named texts, looked up under "winSystemSettings.<name>".
namespace winSystemSettingsText {

#define FULGARA_DIALOG_TEXT(Name, English)                                                                   \
    inline QString Name() {                                                                                  \
        return Localized(QStringLiteral("winSystemSettings." #Name), QStringLiteral(English));               \
    }

FULGARA_DIALOG_TEXT(General_Settings, "General Settings")
FULGARA_DIALOG_TEXT(Distance, "Unit of Distance:")
FULGARA_DIALOG_TEXT(SerialPortDataRepeat, "Serial Port Data Repeat:")
FULGARA_DIALOG_TEXT(System_Mode_Settings, "System Mode Settings")
FULGARA_DIALOG_TEXT(Mode_Change_Timer, "Mode Change Timer:")
FULGARA_DIALOG_TEXT(Alarm_Mode_Threshold, "Alarm Count Threshold:")
FULGARA_DIALOG_TEXT(Alarm_Range_Setting, "Alarm Range Setting:")
FULGARA_DIALOG_TEXT(Alert_Settings, "Alert Settings")
FULGARA_DIALOG_TEXT(System_Failure, "System Failure:")
FULGARA_DIALOG_TEXT(Alarm_Mode_Active, "Alarm Mode Active:")
FULGARA_DIALOG_TEXT(Alarm_Mode_Cleared, "Alarm Mode Cleared:")
FULGARA_DIALOG_TEXT(Warning_Mode_Active, "Warning Mode Active:")
FULGARA_DIALOG_TEXT(Warning_Mode_Cleared, "Warning Mode Cleared:")
FULGARA_DIALOG_TEXT(Caution_Mode_Active, "Caution Mode Active:")
FULGARA_DIALOG_TEXT(Caution_Mode_Cleared, "Caution Mode Cleared:")
FULGARA_DIALOG_TEXT(Lightning_Alert, "Lightning Flash Beeper:")
FULGARA_DIALOG_TEXT(Auto_Size, "Auto Size:")
FULGARA_DIALOG_TEXT(Restore_Defaults, "Restore Defaults")
FULGARA_DIALOG_TEXT(Data_Mode, "Data Mode:")
FULGARA_DIALOG_TEXT(Miles, "U.S. Miles")
FULGARA_DIALOG_TEXT(Kilometers, "Kilometers")
// The box shown when OK could not store the settings.
FULGARA_DIALOG_TEXT(Save_Failed, "The system settings could not be saved.")
FULGARA_DIALOG_TEXT(Save_Failed_Explanation,
                    "The data file refused the change, so nothing was stored and the settings stay as "
                    "they were. Close other programs that use the data file or free some disk space, "
                    "then press OK again.")

#undef FULGARA_DIALOG_TEXT

// Fixed, not looked up: the same words head the field and its change-log rows.
inline QString LocationNameLabel() {
    return QStringLiteral("Location Name:");
}
// The window's title as its layout gives it; loading appends "System Settings".
inline QString LayoutTitle() {
    return QStringLiteral("Fulgara Simulator");
}

} // namespace winSystemSettingsText
