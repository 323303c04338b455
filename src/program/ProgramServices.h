#pragma once

#include "program/DataFileServices.h"

#include "app/shell/AppServices.h"

#include <QString>

// The program's services: the real data file, the real main window, the preferences window
// and the report manager.
class ProgramServices final : public AppServices {
public:
    // Installs the openers of the program's windows that the monitor container reaches, and
    // the closing of the report manager when the main window's container shuts down.
    ProgramServices();

    DbOpenResult dbOpen() override { return mDataFile.dbOpen(); }
    void commitDatabase() override { mDataFile.commitDatabase(); }
    QString databaseFilePath() const override { return mDataFile.databaseFilePath(); }
    void dbLog_Insert(const QString& message, const QString& location) override {
        mDataFile.dbLog_Insert(message, location);
    }
    void ClearLog() override { mDataFile.ClearLog(); }

    // The window deletes itself when it closes. An exception of its container's
    // initialization passes to the caller with no window left behind.
    IMainWindow* createMainWindow(bool bForceDemo) override;
    // The single preferences window, shown modeless.
    void showPreferences(IMonitorContainer* controller) override;
    // The single report manager, made or brought to the front.
    void showReportManager() override;

private:
    DataFileServices mDataFile;
};
