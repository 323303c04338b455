#pragma once

#include "app/controls/AlternatingList.h"
#include "app/controls/PopupMenuPXR.h"
#include "app/controls/modGlobals_popup.h"
#include "core/PXR_Thread.h"
#include "app/shell/AppServices.h"
#include "app/shell/WindowMenuWindow.h"
#include "datafile/clsT_Comm.h"
#include "datafile/clsT_EMail.h"
#include "datafile/clsT_Mode.h"
#include "datafile/clsT_Transition.h"
#include "datafile/gDataFile.h"
#include "monitor/cSystemSettings.h"
#include "monitor/itrMain.h"
#include "platform/gui/CalendarControl.h"
#include "platform/gui/TimeControl.h"
#include "prefs/Preferences.h"
#include "reports/windows/winReport.h"
#include "reports/windows/winReports.h"
#include "support/FakeClock.h"
#include "support/RecordingDialogService.h"
#include "support/TempDataHome.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

// The main window's monitor container as the report manager reaches it: the settings object
// with the station's location name.
class ManagerStation final : public IMonitorContainer, public itrMain {
public:
    ManagerStation() : settings(std::make_unique<cSystemSettings>(*this)) {}
    void setBForceDemo(bool) override {}
    void Initialize(bool) override {}
    QString Location() const override { return {}; }
    cSystemSettings* GetSysSettings() const override { return settings.get(); }

    std::unique_ptr<cSystemSettings> settings;
};

// A main window among the open windows, as the shell's own is.
class ManagerMainWindow final : public WindowMenuWindow, public IMainWindow {
public:
    QWidget* window() override { return this; }
    IMonitorContainer* ccMainSerial1() override { return &station; }
    void RestoreAndBringToFront(bool) override {}

    ManagerStation station;
};

// A temporary data home with fresh preferences, a fixed clock and locale, recorded boxes,
// and every report manager closed at the end.
class ManagerFixture : public testing::Test {
protected:
    ManagerFixture() {
        Preferences::Reset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    ~ManagerFixture() override {
        winReports::CloseAll();
        // Closed windows delete themselves on the next turn of the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Preferences::Reset();
        QLocale::setDefault(QLocale::c());
    }

    // The open report manager, made when none is open.
    static winReports& Manager() { return *winReports::instance(); }
    // Picks a range in the popup as the user does.
    static void ChooseRange(winReports& window, const QString& name) {
        modGlobals::SetText(window.pmDates, name);
    }
    // The boxes shown since the test began, as "message / explanation".
    QStringList Boxes() const {
        QStringList boxes;
        for (const DialogService::Message& box : dialogs.asked)
            boxes << box.message + QStringLiteral(" / ") + box.explanation;
        return boxes;
    }
    // Saves a picture of the window in the test output folder.
    static void SavePicture(QWidget& window, const QString& name) {
        const QString folder = QStringLiteral(FULGARA_REPORT_OUTPUT_DIR);
        QDir().mkpath(folder);
        window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    TempDataHome home;
    FakeClock clock{QDateTime(QDate(2024, 7, 3), QTime(14, 30))};
    RecordingDialogService dialogs;
};

// The same with the data file opened in the temporary data home, and the history tables'
// own ways of adding rows. Rows belong to no location and are no test data.
class ManagerDataFixture : public ManagerFixture {
protected:
    void SetUp() override {
        gDataFile::ResetForTesting();
        ASSERT_TRUE(gDataFile::dbOpen());
    }
    // The next test starts without a connection into this test's folder; previews still
    // building are left to stop on their own first.
    void TearDown() override {
        winReports::CloseAll();
        CloseAllPreviews();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PXR_Thread::WaitForStoppingRuns();
        gDataFile::ResetForTesting();
    }
    // The report previews open now.
    static QList<winReport*> Previews() {
        QList<winReport*> previews;
        for (WindowMenuWindow* window : WindowMenuWindow::openWindows()) {
            if (auto* preview = qobject_cast<winReport*>(window))
                previews << preview;
        }
        return previews;
    }
    static void CloseAllPreviews() {
        for (WindowMenuWindow* window : WindowMenuWindow::openWindows()) {
            if (!qobject_cast<winReports*>(window))
                window->close();
        }
    }

    static void Comm(const QString& code, const QDateTime& time) {
        gDataFile::clsT_Comm::AddComm(QString(), code, time, false);
    }
    static void Mode(qint64 mode, const QDateTime& start, const QDateTime& stop, double duration) {
        gDataFile::clsT_Mode period;
        period.iMode = mode;
        period.dtmstart = start;
        period.dtmstop = stop;
        period.dDuration = duration;
        period.Save();
    }
    // The log and the transitions date their rows by the clock, which is put back afterwards.
    void Log(const QString& message, const QDateTime& time) {
        const QDateTime now = clock.now();
        clock.set(time);
        gDataFile::dbLog_Insert(message, QString());
        clock.set(now);
    }
    void Transition(const QString& description, const QDateTime& time) {
        const QDateTime now = clock.now();
        clock.set(time);
        gDataFile::clsT_Transition::AddTransition(description, false, QString());
        clock.set(now);
    }
    static void EMail(const QString& subject, const QString& body, const QDateTime& generated) {
        gDataFile::clsT_EMail mail;
        mail.sFromAddress = QStringLiteral("station@example.org");
        mail.sRecipient = QStringLiteral("crew@example.org");
        mail.dtmGenerated = generated;
        mail.sSubject = subject;
        mail.sTextBody = body;
        mail.Save();
    }
    // A moment of the fixed day, 2024-07-03.
    static QDateTime At(int hours, int minutes, int seconds = 0) {
        return QDateTime(QDate(2024, 7, 3), QTime(hours, minutes, seconds));
    }
    // Sets both pickers to the day and the times, as the user does.
    static void SetPeriod(winReports& window, const QDate& day, const QTime& start, const QTime& end) {
        window.calStart->calendar()->setSelectedDate(day);
        window.calEnd->calendar()->setSelectedDate(day);
        window.tmStart->setTime(start);
        window.tmend->setTime(end);
    }
    // Selects the list row of that text.
    static void ChooseReport(winReports& window, const QString& name) {
        for (int row = 0; row < window.lbReportTypes->rowCount(); ++row) {
            if (window.lbReportTypes->item(row, 0)->text() == name)
                window.setListIndex(row);
        }
        ASSERT_EQ(window.SelectedReportName(), name);
    }
};
