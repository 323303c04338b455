#pragma once

#include "DataFileFixture.h"

#include "monitor/cSystemSettings.h"
#include "monitor/clsModeController.h"
#include "monitor/clsModeControllerCaution.h"
#include "monitor/clsModeControllerWarning.h"
#include "monitor/itrMain.h"

#include <QDateTime>
#include <QString>

#include <memory>

// Stands in for the monitor container: a location key and the current settings object.
class FakeMain : public itrMain {
public:
    QString Location() const override { return location; }
    cSystemSettings* GetSysSettings() const override { return settings.get(); }

    QString location;
    std::unique_ptr<cSystemSettings> settings;
};

// A data file, a loaded settings object pinned to the address 10.0.0.57, and the three
// controllers built the way the container builds them (caution, warning, alarm).
class MonitorFixture : public DataFileFixture {
protected:
    static constexpr char kAddress[] = "10.0.0.57";

    void SetUp() override;
    void TearDown() override;

    // A new settings object for `main`, loaded.
    void LoadSettings();
    // Timer in minutes, threshold and range setting of the alarm rule.
    void Configure(qint64 modeChangeTimer, qint64 threshold = 1, qint64 rangeSetting = 0);

    // Drops the controllers and builds new ones, as the container does when it re-initializes.
    void BuildControllers();
    void DropControllers();
    // Closes the data file and the preferences and opens both again, as a program restart
    // does; the controllers and the settings object are rebuilt from what was stored.
    void Restart();

    // One sensor message at `time`, handed on as the container does: logged first, then
    // given to the caution, warning and alarm controllers. The alarm controller gets "UW"
    // and "UC" only when the range setting counts them.
    void Flash(const QString& code, const QDateTime& time);
    // The same at the clock's present moment.
    void FlashNow(const QString& code) { Flash(code, clock.now().toLocalTime()); }

    // 2024-06-03 at the given local time.
    static QDateTime Today(int hour, int minute, int second = 0);
    static double Seconds(const QDateTime& moment);

    // A settings key's stored text, read through a connection of its own; invalid when the
    // key has no row.
    QVariant StoredSetting(const QString& key) const;
    double StoredDouble(const QString& key) const;

    FakeMain main;
    std::unique_ptr<clsModeControllerCaution> caution;
    std::unique_ptr<clsModeControllerWarning> warning;
    std::unique_ptr<clsModeController> alarm;
};
