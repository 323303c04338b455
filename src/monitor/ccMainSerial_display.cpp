/*
 * Pushes the station's current state into the child views of its window. The methods decide
 * nothing; they hand over member values or remaining times asked for on the spot. Update therefore
 * sets mdtmNow, the sensor states and the system mode first and calls the Display methods last,
 * while ParseData repeats some of them after a key.
 */
#include "ccMainSerial.h"

#include "monitor/cSystemSettings.h"
#include "ui/main/ccDataMode.h"
#include "ui/main/ccLocation.h"
#include "ui/main/ccReport.h"
#include "ui/main/ccSenserStatus.h"
#include "ui/main/ccSensorStatusIndicator.h"
#include "ui/main/ccSettings.h"
#include "ui/main/cvsMode.h"

void ccMainSerial::DisplaySystemSettings() {
    if (mSysSettings) {
        mLocation->SetLocation(mSysSettings->sLocationName);
        mDataMode->mDataMode(mSysSettings->iDataMode);
    }
    // Outside the test on purpose of order: both calls run even when no settings object exists.
    mSettings->UpdateAlarmSettingsText();
    mSettings->UpdateNotificationSettings();
}

void ccMainSerial::DisplaySystemDateTime() {
    mLocation->SetDateTime(mdtmNow);
}

void ccMainSerial::DisplaySensorStatus() {
    mSensorStatus->ccCommunications->SetStatus(iSensorCommunicationState);
    mSensorStatus->ccSensorTest->SetStatus(iSensorTestState);
    mSensorStatus->ccBattery->SetStatus(iSensorBatteryState);
}

void ccMainSerial::DisplaySystemMode() {
    // Asked in this order on purpose: caution, warning, alarm, then the start-up watch.
    const double caution = GetCautionTimeLeft();
    const double warning = GetWarningTimeLeft();
    const double alarm = GetAlarmTimeLeft();
    const double sensor = GetSensorTimeLeft();
    mModeIndicator->DisplaySystemMode(caution, warning, alarm, sensor);
}

void ccMainSerial::DisplayLastFlashOccurred() {
    // The moment passed is that of the current pass, not the time of a flash.
    mReport->SetHistorical(mdtmNow);
}

void ccMainSerial::DisplayModeChangeTimers() {
    // Asked in this order on purpose: caution, warning, alarm.
    const double caution = GetCautionTimeLeft();
    const double warning = GetWarningTimeLeft();
    const double alarm = GetAlarmTimeLeft();
    mReport->SetTimers(caution, warning, alarm);
}

void ccMainSerial::UpdateNotificationSettings() {
    mSettings->UpdateNotificationSettings();
}
