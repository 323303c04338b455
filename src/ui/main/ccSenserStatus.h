#pragma once

#include "app/controls/ccBackdrop.h"

class QLabel;
class ccSensorStatusIndicator;

// The dashboard panel with the three sensor lamps (communication, self-test, battery)
// under its title. The monitor container pushes the states into the lamps.
class ccSenserStatus : public ccBackdrop {
    Q_OBJECT
public:
    explicit ccSenserStatus(QWidget* parent = nullptr);
    ~ccSenserStatus() override;

    static QString ACTIVE();
    static QString Communication();
    static QString FAIL();
    static QString INACTIVE();
    static QString PASS();
    static QString Sensor_Battery();
    static QString Sensor_Status();
    static QString Sensor_Test();
    static QString WAITING();

    ccSensorStatusIndicator* ccCommunications = nullptr;
    ccSensorStatusIndicator* ccSensorTest = nullptr;
    ccSensorStatusIndicator* ccBattery = nullptr;

    QLabel* titleLabel() const { return StaticText1; }

protected:
    void Event_Open() override;

private:
    QLabel* StaticText1 = nullptr;
};
