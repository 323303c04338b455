#pragma once

#include <QString>

// What the e-mail engine needs of the station around it: where it stands, its current alert
// settings and the sensor's health. The monitor container implements it; the engine keeps it
// as a plain pointer and never owns it, so the mail library stays free of the monitor's code.
class IMailHost {
public:
    virtual ~IMailHost() = default;

    // The location key of the settings and history tables.
    virtual QString Location() const = 0;
    // Read afresh at each use: the settings object behind them may be replaced at any time.
    virtual qint64 ModeChangeTimerMinutes() const = 0;
    virtual QString LocationName() const = 0;
    virtual qint64 DataMode() const = 0;
    virtual bool IsDataIsInsufficient() const = 0;

    // Sensor states: 1 good, 0 failed (or low), -1 no report.
    virtual int GetSensorCommunicationState() const = 0;
    virtual int GetSensorTestState() const = 0;
    virtual int Get_SensorBatteryState() const = 0;
};
