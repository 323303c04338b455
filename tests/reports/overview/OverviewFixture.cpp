/*
 * Sets up and clears the shared state the overview tests run on: default locale, preferences and
 * data file. Helpers write flashes and mode periods into that file, and Build() reads them back as
 * the periods of a report.
 */
#include "OverviewFixture.h"

#include "datafile/clsT_Comm.h"
#include "datafile/clsT_Mode.h"
#include "datafile/gDataFile.h"
#include "prefs/Preferences.h"
#include "records/SqlDateText.h"

void OverviewFixture::SetUp() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Preferences::Reset();
    gDataFile::ResetForTesting();
    ASSERT_TRUE(gDataFile::dbOpen());
}

void OverviewFixture::TearDown() {
    // The data file is let go here, while the temporary data home still exists: members are
    // destroyed only after TearDown.
    gDataFile::ResetForTesting();
    Preferences::Reset();
    QLocale::setDefault(previousLocale);
}

QDateTime OverviewFixture::At(const char* text) {
    return SqlDateText::Parse(QString::fromLatin1(text));
}

QVariantMap OverviewFixture::Request(const QString& range, const QDateTime& start, const QDateTime& end,
                                     qint64 iMode) {
    return {{QStringLiteral("dtmStart"), start},
            {QStringLiteral("dtmEnd"), end},
            {QStringLiteral("DateRange"), range},
            {QStringLiteral("iMode"), iMode}};
}

void OverviewFixture::AddFlash(const char* code, const char* time) {
    gDataFile::clsT_Comm::AddComm(QString(), QString::fromLatin1(code), At(time), false);
}

void OverviewFixture::AddMode(qint64 mode, const char* start, const char* stop) {
    gDataFile::clsT_Mode period;
    period.iMode = mode;
    period.dtmstart = At(start);
    period.dtmstop = At(stop);
    // The duration is worked out from start and stop, so both must be set before it and the saving
    // must come after.
    period.CalcDuration();
    period.Save();
}

std::vector<std::shared_ptr<clsReport_OverView_Data>> OverviewFixture::Build(const QVariantMap& request) {
    cReport_Overview report(request, {}, {}, {}, {});
    // Runs the data step alone; no pages are laid out.
    cReport_OverviewTestAccess::BuildData(report);
    return report.Periods();
}
