#pragma once

#include "app/shell/AppServices.h"

#include <QString>

// The data half of the program's services: start-up and the menu commands reach the real
// data file through it.
class DataFileServices {
public:
    // An exception while opening ends like a failed open: the caller shows its start-up
    // message; the error itself goes to the error log, which the user can send in.
    AppServices::DbOpenResult dbOpen();
    // Makes durable what was written outside any transaction of the record layer.
    void commitDatabase();
    QString databaseFilePath() const;
    void dbLog_Insert(const QString& message, const QString& location);
    void ClearLog();
};
