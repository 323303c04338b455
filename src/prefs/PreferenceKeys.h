#pragma once

#include <QLatin1String>
#include <QStringList>

// The vocabulary of the preferences file, with the defaults its readers pass where one
// default serves every reader.
namespace PreferenceKeys {
// Integer: how the station receives its data.
inline constexpr QLatin1String ConnectionMethod{"ConnectionMethod"};
enum ConnectionMethods : int { kSerialPort = 1, kSimulatorServer = 2, kTCPTunnel = 3 };
inline constexpr QLatin1String SerialPortName{"SerialPortName"};
// Integer: listening port of the simulator output server.
inline constexpr QLatin1String SIMPORT{"SIMPORT"};
inline constexpr int kDefaultSIMPORT = 6784;
inline constexpr QLatin1String TunnelAddress{"TunnelAddress"};
// Integer. Readers differ: 0 in the monitor container and the set-up check, this one in
// the TCP address dialog.
inline constexpr QLatin1String TunnelPort{"TunnelPort"};
inline constexpr int kDefaultTunnelPortInDialog = 6784;
inline constexpr QLatin1String TunnelIPAddress{"TunnelIPAddress"};
inline constexpr QLatin1String CustomTCPEnabled{"CustomTCPEnabled"};
inline constexpr QLatin1String CustomTCPAddress{"CustomTCPAddress"};
inline constexpr QLatin1String CustomTCPPort{"CustomTCPPort"};

// Texts sent on entering Caution, Warning, Alarm, System Failure and on leaving Caution,
// Warning, Alarm; the TCP and the serial sets share the defaults.
inline constexpr QLatin1String CustomCaution{"CustomCaution"};
inline constexpr QLatin1String CustomWarning{"CustomWarning"};
inline constexpr QLatin1String CustomAlarm{"CustomAlarm"};
inline constexpr QLatin1String CustomFail{"CustomFail"};
inline constexpr QLatin1String CustomCautionExit{"CustomCautionExit"};
inline constexpr QLatin1String CustomWarningExit{"CustomWarningExit"};
inline constexpr QLatin1String CustomAlarmExit{"CustomAlarmExit"};
inline constexpr QLatin1String CustomSerialCaution{"CustomSerialCaution"};
inline constexpr QLatin1String CustomSerialWarning{"CustomSerialWarning"};
inline constexpr QLatin1String CustomSerialAlarm{"CustomSerialAlarm"};
inline constexpr QLatin1String CustomSerialFail{"CustomSerialFail"};
inline constexpr QLatin1String CustomSerialCautionExit{"CustomSerialCautionExit"};
inline constexpr QLatin1String CustomSerialWarningExit{"CustomSerialWarningExit"};
inline constexpr QLatin1String CustomSerialAlarmExit{"CustomSerialAlarmExit"};
inline constexpr QLatin1String kDefaultCaution{"TC"};
inline constexpr QLatin1String kDefaultWarning{"TW"};
inline constexpr QLatin1String kDefaultAlarm{"TA"};
inline constexpr QLatin1String kDefaultFail{"TF"};
inline constexpr QLatin1String kDefaultCautionExit{"TCE"};
inline constexpr QLatin1String kDefaultWarningExit{"TWE"};
inline constexpr QLatin1String kDefaultAlarmExit{"TAE"};

// Integer: range of the last flash.
inline constexpr QLatin1String LastFlash{"LastFlash"};
enum FlashRanges : int { kFlashCaution = 1, kFlashWarning = 2, kFlashAlarm = 3 };
// Double: total seconds of the last sensor self-test pass.
inline constexpr QLatin1String LastSensorSelfPass{"LastSensorSelfPass"};
inline constexpr QLatin1String DEMOlocation_name{"DEMOlocation_name"};
inline constexpr QLatin1String location_name{"location_name"};
inline constexpr QLatin1String FirstRun{"FirstRun"};
inline constexpr bool kDefaultFirstRun = true;
inline constexpr QLatin1String data_autoRepeat{"data_autoRepeat"};
inline constexpr QLatin1String AllowOthersToMonitor{"AllowOthersToMonitor"};
inline constexpr bool kDefaultAllowOthersToMonitor = true;
inline constexpr QLatin1String ListeningPort{"ListeningPort"};
inline constexpr QLatin1String WindowMaximized{"WindowMaximized"};
// String: Base64 of the printer set-up.
inline constexpr QLatin1String kPrintSettings{"kPrintSettings"};
inline constexpr QLatin1String UseSmallerFont{"UseSmallerFont"};
inline constexpr QLatin1String ImportedEMailPrefs{"ImportedEMailPrefs"};

// Old e-mail settings, read once by the migrations into the data file.
inline constexpr QLatin1String EMailEnabled{"EMailEnabled"};
inline constexpr QLatin1String TestEmailsEnabled{"TestEmailsEnabled"};
inline constexpr QLatin1String EMailFromAddress{"EMailFromAddress"};
inline constexpr QLatin1String EMailServer{"EMailServer"};
inline constexpr QLatin1String EMailUserName{"EMailUserName"};
inline constexpr QLatin1String EMailPassword{"EMailPassword"};
inline constexpr QLatin1String EMailConnectionType{"EMailConnectionType"};
inline constexpr QLatin1String EMailEMailPort{"EMailEMailPort"};
inline constexpr QLatin1String EMailAuthentication{"EMailAuthentication"};
inline constexpr QLatin1String Secure{"Secure"};
// The eight notification events of the old recipient lists, in their order.
QStringList NotificationEvents();
// "Recipients" followed by the event name.
QString RecipientsKey(const QString& eventName);
// The old subject and message keys, spelled as the old program wrote them.
QStringList OldSubjectAndMessageKeys();
// Every old e-mail key that the migrations read (not ImportedEMailPrefs): once their
// values are in the data file, the migrations remove these keys.
QStringList OldEMailKeys();
} // namespace PreferenceKeys
