#pragma once

#include "DataFileServices.h"

#include "app/shell/AppServices.h"

#include <QString>

// The program's services: the real data file, and until the main window exists an empty
// one with the menu bar.
class PlaceholderServices final : public AppServices {
public:
    DbOpenResult dbOpen() override { return mDataFile.dbOpen(); }
    void commitDatabase() override { mDataFile.commitDatabase(); }
    QString databaseFilePath() const override { return mDataFile.databaseFilePath(); }
    void dbLog_Insert(const QString& message, const QString& location) override {
        mDataFile.dbLog_Insert(message, location);
    }
    void ClearLog() override { mDataFile.ClearLog(); }

    IMainWindow* createMainWindow(bool bForceDemo) override;
    void showPreferences(IMonitorContainer*) override {}
    void showReportManager() override {}

private:
    DataFileServices mDataFile;
};
