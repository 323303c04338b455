#pragma once

#include "support/FakeClock.h"
#include "support/LocalZone.h"
#include "support/TempDataHome.h"

#include "reports/cReport_Overview.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariantMap>

#include <gtest/gtest.h>

// Reaches the builder's steps that a test checks one at a time.
class cReport_OverviewTestAccess {
public:
    static void BuildData(cReport_Overview& report) { report.ReadRequestAndBuildData(); }
};

// A data file in a private data home, the clock standing at 2024-07-03 12:00:00, the time
// zone one with daylight saving and the short formats of US English.
class OverviewFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A local moment from "yyyy-MM-dd HH:mm:ss".
    static QDateTime At(const char* text);
    static QVariantMap Request(const QString& range, const QDateTime& start, const QDateTime& end,
                               qint64 iMode = -1);

    // One sensor message of the empty location, the station's own.
    static void AddFlash(const char* code, const char* time);
    // A closed mode period of every location's query.
    static void AddMode(qint64 mode, const char* start, const char* stop);

    // The periods of a build of the request on the calling thread.
    static std::vector<std::shared_ptr<clsReport_OverView_Data>> Build(const QVariantMap& request);

    LocalZone zone{"Europe/Berlin"};
    TempDataHome home;
    FakeClock clock{QDateTime(QDate(2024, 7, 3), QTime(12, 0, 0))};
    QLocale previousLocale;
};
