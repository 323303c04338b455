#pragma once

#include "DataFileFixture.h"

#include "app/controls/AlternatingList.h"
#include "app/controls/PopupMenuPXR.h"
#include "datafile/clsT_UserProfile.h"
#include "monitor/cSystemSettings.h"
#include "monitor/itrMain.h"
#include "records/PXR_Database.h"
#include "ui/notifications/winNotifications1.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QToolButton>

#include <QStringList>

#include <functional>
#include <memory>

// The monitor container as the window sees it: the settings object and a count of the
// notification-line refreshes.
class NotificationHost : public itrMain {
public:
    QString Location() const override { return QStringLiteral("Test"); }
    cSystemSettings* GetSysSettings() const override { return settings.get(); }
    void UpdateNotificationSettings() override { ++updateCalls; }

    std::unique_ptr<cSystemSettings> settings;
    int updateCalls = 0;
};

// A data file, a container, the window built over them (not shown) and a count of beeps.
class NotificationWindowFixture : public DataFileFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the window over what the data file holds now.
    winNotifications1& open();
    // Stores a recipient with the address, changed by `edit`.
    void store(const QString& address, const std::function<void(gDataFile::clsT_UserProfile&)>& edit = {});

    // The list's addresses, top first.
    QStringList listed() const;
    int selectedRow() const;
    void select(int row);
    // The stored recipients' addresses in address order.
    QStringList storedAddresses() const;
    // One column of the stored recipient with that address.
    QVariant stored(const QString& address, const QString& column) const;
    // The messages of the boxes shown so far: "message / explanation".
    QStringList boxes() const;
    // The folder this test saves its pictures into.
    static QString screenshotFolder();

    NotificationHost host;
    std::unique_ptr<winNotifications1> window;
    int beeps = 0;
};
