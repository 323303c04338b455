#pragma once

#include "app/controls/BufferedCanvas.h"

#include <QColor>
#include <QString>

class itrMain;

// The mode indicator: the station's alert state as a coloured button with the mode's name,
// the time left, the mode that follows and the time of the next change, and the silence
// prompt while a mode sound repeats. The monitor container pushes the times left; the
// indicator asks the container for the rest.
class cvsMode : public BufferedCanvas {
    Q_OBJECT
public:
    // Display states.
    enum ActiveMode : qint64 {
        None = 0,
        Alarm = 1,
        AlarmGray = 2,
        Caution = 3,
        CautionGray = 4,
        Failure = 5,
        NoLightning = 6,
        NoLightningGray = 7,
        Warning = 8,
        WarningGray = 9,
    };

    explicit cvsMode(QWidget* parent = nullptr);
    ~cvsMode() override;

    // Seconds left in Caution, Warning and Alarm (-999 is an error) and of the wait for
    // sufficient sensor data.
    void DisplaySystemMode(double cautionLeft, double warningLeft, double alarmLeft, double sensorLeft);

    itrMain* oMain() const { return moMain; }
    void setOMain(itrMain* main);

    qint64 iCurrentMode() const { return miCurrentMode; }
    QString sTime() const { return msTime; }
    bool bMinutes() const { return mbMinutes; }
    QString sNextMode() const { return msNextMode; }
    QString sNextModeChangeTime() const { return msNextModeChangeTime; }
    QString sMessage() const { return msMessage; }
    bool bShowSilence() const { return mbShowSilence; }

signals:
    // Raised at the start of every mouse press, before the indicator's own handling.
    void MouseDown(int x, int y);

private:
    itrMain* moMain = nullptr;
    qint64 miCurrentMode = None;
    QString msTime;
    bool mbMinutes = false;
    QString msNextMode;
    QString msNextModeChangeTime;
    QString msMessage;
    bool mbShowSilence = false;
};
