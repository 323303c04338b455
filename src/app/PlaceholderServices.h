#pragma once

#include "app/shell/AppServices.h"

#include <QString>

// What the program runs on until the data file and the real main window exist: a data
// "file" that opens whenever the data folder can be made and records nothing, and an empty
// main window with the menu bar.
class PlaceholderServices final : public AppServices {
public:
    DbOpenResult dbOpen() override;
    void commitDatabase() override {}
    QString databaseFilePath() const override { return mDatabaseFilePath; }
    void dbLog_Insert(const QString&, const QString&) override {}
    void ClearLog() override {}

    IMainWindow* createMainWindow(bool bForceDemo) override;
    void showPreferences(IMonitorContainer*) override {}
    void showReportManager() override {}

private:
    QString mDatabaseFilePath;
};
