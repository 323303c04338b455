#pragma once

#include <QWidget>

class itrMain;

// The settings summary: the alarm rule, the network note and the notification state, each
// with a button that opens where it is changed.
class ccSettings : public QWidget {
    Q_OBJECT
public:
    explicit ccSettings(QWidget* parent = nullptr);
    ~ccSettings() override;

    itrMain* oMain() const { return moMain; }
    void setOMain(itrMain* main) { moMain = main; }

    void UpdateAlarmSettingsText();
    void UpdateNotificationSettings();

private:
    itrMain* moMain = nullptr;
};
