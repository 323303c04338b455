#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class itrMain;
namespace PXR_ActiveRecord {
class TransactionGuard;
}

// The station's alert settings: most kept per location in the data file's settings table,
// the location name, the serial data-repeat choice and the first-run flag in the preferences.
// A bag of public fields that dialogs change directly; LoadPrefs and SavePrefs move them.
//
// Releasing the object writes nothing: a load that stopped part-way leaves fields at 0, and
// writing those back would overwrite good settings. Saving is always an explicit call.
class cSystemSettings {
public:
    // Gives the machine's network address as text; the empty text when there is none.
    using AddressSource = std::function<QString()>;

    // Keeps the owner (not owned); loads nothing. Without an address source the machine's
    // first IPv4 address is used.
    explicit cSystemSettings(itrMain& main, AddressSource addressSource = {});
    ~cSystemSettings() = default;

    cSystemSettings(const cSystemSettings&) = delete;
    cSystemSettings& operator=(const cSystemSettings&) = delete;

    qint64 GetDataMode() const { return iDataMode; }
    // The mode-change timer in seconds.
    double GetModeChangeTimerSeconds() const;

    // A stored number outside what the settings dialogs can choose, or no whole number at
    // all, gives the setting's default and a line in the application log (once for this
    // object, however often it loads); the stored text stays until the next save.
    void LoadPrefs();
    // On a first start (a data file without any settings row yet) every setting and timer the
    // station reads stores its default as it reads it: the level returned holds them in one
    // transaction until its Commit, so that they go in with one commit (one disk sync) instead
    // of one each. nullptr on any later start, which writes nothing, or without a data file
    // this thread can write to.
    static std::unique_ptr<PXR_ActiveRecord::TransactionGuard> FirstStartDefaults();
    // Writes every stored field and commits the data file, then sets the two preferences.
    // Never writes "appstart". Inside a transaction that the record layer holds open it only
    // writes the settings rows: the holder commits, then calls SavePreferences, so that a
    // refused commit leaves the preferences as they were too.
    void SavePrefs();
    // The location name and the serial data repeat, into the preferences.
    void SavePreferences();

    // `<root><settings>` with the mode-change timer, threshold and range setting.
    QString WriteXMLSettings() const;
    // Applies and saves every "settings" element of the text in turn. Text that is not
    // well-formed XML raises UnsupportedFormatException before anything changes.
    void ReadXMLSettings(const QString& text);

    qint64 iModeChangeTimer = 0;
    qint64 iDataMode = 0;
    qint64 iDataAutoRepeat = 0;
    qint64 iAutoSize = 0;
    qint64 iAlarmRangeSetting = 0;
    qint64 iAlarmModeThreshold = 0;
    qint64 iSystemFailureAlert = 0;
    qint64 iAlarmModeActive = 0;
    qint64 iAlarmModeCleared = 0;
    qint64 iWarningModeActive = 0;
    qint64 iWarningModeCleared = 0;
    qint64 iCautionModeActive = 0;
    qint64 iCautionModeCleared = 0;
    bool bPlayLightningAlert = false;
    bool bKilometers = false;
    QString sLocationName;
    // The first load on this data file; stored once, never written back.
    QDateTime dtmAppStart;

    // The location name used when none is stored, from the machine's address.
    static QString DefaultLocationName(const QString& address);

private:
    itrMain& oMain;
    AddressSource mAddressSource;
    // The fallbacks this object has logged already.
    QSet<QString> mLoggedRefusals;
};
