#include "ccSettings.h"

ccSettings::ccSettings(QWidget* parent) : QWidget(parent) {}

ccSettings::~ccSettings() = default;

void ccSettings::UpdateAlarmSettingsText() {}

void ccSettings::UpdateNotificationSettings() {}
