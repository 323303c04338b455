#pragma once

#include "support/FakeClock.h"
#include "support/RecordingDialogService.h"
#include "support/TempDataHome.h"

#include "records/SQLiteDatabase.h"

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

// A private data folder with the data file opened in it, the clock standing at a fixed
// local moment, every box recorded and fresh, empty preferences.
class DataFileFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    SQLiteDatabase& db() const;
    // Full path of the data file in the private data folder.
    QString dataFilePath() const;

    // One value read through a connection of its own, so only what is committed counts;
    // empty when there is no row.
    QVariant cell(const QString& sql, const QVariantList& values = {}) const;
    qint64 rowCount(const QString& table) const;

    // 2024-06-03 12:00:00 local.
    static QDateTime startMoment();

    TempDataHome home;
    FakeClock clock{startMoment()};
    RecordingDialogService dialogs;
};

// The same setting without an open data file: for tests of the opening itself.
class DataFileClosedFixture : public DataFileFixture {
protected:
    void SetUp() override;
};
