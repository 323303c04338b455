#pragma once

#include "DataFileFixture.h"

#include "app/shell/AppServices.h"
#include "app/shell/WindowMenuWindow.h"
#include "monitor/cSystemSettings.h"
#include "monitor/itrMain.h"
#include "ui/dialogs/ConnectionDialogs.h"
#include "ui/dialogs/winSystemSettings.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

// The monitor container as the dialog sees it: a location, the settings object, and a
// record of each settings refresh.
class FakeHost : public itrMain {
public:
    QString Location() const override { return location; }
    cSystemSettings* GetSysSettings() const override { return settings.get(); }
    void RefreshSettings(bool) override {
        ++refreshCalls;
        if (onRefresh)
            onRefresh();
    }

    QString location;
    std::unique_ptr<cSystemSettings> settings;
    int refreshCalls = 0;
    std::function<void()> onRefresh;
};

// The connection part's windows, answered from the test.
class FakeConnectionDialogs : public ConnectionDialogs {
public:
    bool AskForCOMPort(QWidget*) override {
        ++comPortAsked;
        return comPortAnswer;
    }
    bool AskForTunnelAddress(QWidget*) override {
        ++tunnelAsked;
        return tunnelAnswer;
    }
    void ShowSerialTransitionSetup() override { ++editorShown; }

    bool comPortAnswer = false;
    bool tunnelAnswer = false;
    int comPortAsked = 0;
    int tunnelAsked = 0;
    int editorShown = 0;
};

// A main window as the dialog finds it among the open windows.
class FakeMainWindow : public WindowMenuWindow, public IMainWindow {
public:
    QWidget* window() override { return this; }
    IMonitorContainer* ccMainSerial1() override { return nullptr; }
    void RestoreAndBringToFront(bool) override {}
};

// A data file, a loaded settings object (address 10.0.0.57) behind a fake container, and
// the dialogs a test opens, closed again at the end.
class SystemSettingsFixture : public DataFileFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores the integer setting and loads the settings object again, as a container
    // that started with it would have.
    void StoreAndReload(const QString& key, qint64 value);
    void Reload();

    winSystemSettings& Open();
    // Presses OK or Cancel as the user does.
    static void PressOK(winSystemSettings& dialog);
    static void PressCancel(winSystemSettings& dialog);
    // True once the dialog has closed (it deletes itself then).
    static bool Closed(const QPointer<winSystemSettings>& dialog);

    // The application log's messages written since the test began, oldest first, read
    // through a connection of its own: only committed rows count.
    QStringList NewLogRows() const;
    QString StoredSetting(const QString& key) const;

    FakeHost host;
    FakeConnectionDialogs connections;
    QList<QPointer<winSystemSettings>> opened;
    qint64 logRowsBefore = 0;
};
