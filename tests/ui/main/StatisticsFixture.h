#pragma once

#include "MonitorFixture.h"

#include "ui/main/ccReport.h"

#include "app/controls/FlowLabel.h"
#include "core/modGlobals.h"
#include "datafile/clsT_Comm.h"
#include "datafile/clsT_Settings.h"
#include "datafile/gDataFile.h"
#include "strings/mStrings.h"

#include <QApplication>
#include <QStringList>

#include <functional>
#include <memory>

// A data file with the three controllers, a host standing in for the monitor container and
// a statistics panel opened on it as the container opens it.
class StatisticsFixture : public MonitorFixture {
protected:
    // The container's side of the panel: its settings and controllers are the fixture's; a
    // restart logs its start-up row and rebuilds them from what is stored, as the container's.
    class Host : public itrMain {
    public:
        explicit Host(StatisticsFixture& fixture) : f(fixture) {}
        QString Location() const override { return f.main.Location(); }
        cSystemSettings* GetSysSettings() const override { return f.main.settings.get(); }
        clsModeController* GetAlarmController() const override { return f.alarm.get(); }
        clsModeControllerCaution* GetCautionController() const override { return f.caution.get(); }
        clsModeControllerWarning* GetWarningController() const override { return f.warning.get(); }
        void Initialize(bool) override {
            Record(QStringLiteral("Initialize"));
            if (onInitialize)
                onInitialize();
            gDataFile::dbLog_Insert(mStrings::System_Settings() + QStringLiteral(" Server Startup"),
                                    QString());
            f.LoadSettings();
            f.BuildControllers();
        }
        void RefreshSettings(bool) override {
            Record(QStringLiteral("RefreshSettings"));
            f.BuildControllers();
        }

        // Each call with the resetting flag and whether the wait cursor showed.
        QStringList calls;
        std::function<void()> onInitialize;

    private:
        void Record(const QString& name) {
            const QCursor* cursor = QApplication::overrideCursor();
            const bool waiting = cursor && cursor->shape() == Qt::WaitCursor;
            calls << name + (modGlobals::bResettingSystem ? QStringLiteral(" resetting") : QString()) +
                         (waiting ? QStringLiteral(" wait") : QString());
        }
        StatisticsFixture& f;
    };

    void SetUp() override {
        MonitorFixture::SetUp();
        BuildControllers();
    }
    void TearDown() override {
        panel.reset();
        MonitorFixture::TearDown();
    }

    // A new panel opened as the container opens it: the host is set in the panel's Open.
    void OpenPanel(itrMain* withHost) {
        panel = std::make_unique<ccReport>();
        QObject::connect(panel.get(), &ccReport::Open, panel.get(), [this, withHost] {
            panel->setOMain(withHost);
            panel->SetBackgroundColor(Qt::white);
        });
        QObject::connect(panel.get(), &ccReport::CountsUpdated, panel.get(), [this] { ++recounts; });
        panel->show();
    }
    void OpenPanel() { OpenPanel(&host); }

    // One sensor message logged as the container logs it (a test row at the empty location)
    // and handed to the controllers.
    void Message(const QString& code, const QDateTime& time) {
        gDataFile::clsT_Comm::AddComm(main.Location(), code, time, true);
        const bool isAlarm = code == QLatin1String("UA");
        const bool isWarning = code == QLatin1String("UW");
        if (isAlarm || isWarning || code == QLatin1String("UC"))
            caution->SetFlash(time, isAlarm, isAlarm || isWarning);
        if (isAlarm || isWarning)
            warning->SetFlash(time, isAlarm);
        if (isAlarm)
            alarm->SetFlash(time, false);
    }
    void LogOnly(const QString& code, const QDateTime& time) {
        gDataFile::clsT_Comm::AddComm(main.Location(), code, time, true);
    }

    QDateTime Now() const { return clock.now().toLocalTime(); }

    static QString Dash() { return QString(QChar(0x2014)); }
    static QStringList Texts(std::initializer_list<const FlowLabel*> labels) {
        QStringList texts;
        for (const FlowLabel* label : labels)
            texts << label->text();
        return texts;
    }
    QStringList Counts() const {
        return Texts({panel->stXMinFlashCaution, panel->stXMinFlashWarning, panel->stXMinFlashAlarm,
                      panel->stXMinFlashAll});
    }
    QStringList Ages() const {
        return Texts({panel->stLastCautionFlash, panel->stLastWarningFlash, panel->stLastAlarmFlash,
                      panel->stLastAlarmAll});
    }
    QStringList Timers() const {
        return Texts({panel->stModeChangeTmrCaution, panel->stModeChangeTmrWarning,
                      panel->stModeChangeTmrAlarm, panel->stModeChangeTmrAll});
    }
    QStringList TimesInMode() const {
        return Texts(
            {panel->stTimeInCaution, panel->stTimeInWarning, panel->stTimeInAlarm, panel->stTotalTimeInMode});
    }

    Host host{*this};
    std::unique_ptr<ccReport> panel;
    int recounts = 0;
};
