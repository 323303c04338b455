#pragma once

#include "records/SQLiteDatabase.h"
#include "support/FakeClock.h"
#include "support/RecordingDialogService.h"
#include "support/TempDataHome.h"

#include <gtest/gtest.h>

#include <memory>

// A private data folder with the data file opened in it, a fake clock and a recording
// dialog service.
class DataFileFixture : public ::testing::Test {
protected:
    void SetUp() override;
    SQLiteDatabase& db();

    TempDataHome home;
    FakeClock clock{QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0))};
    RecordingDialogService dialogs;
};
