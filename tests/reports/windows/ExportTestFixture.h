#pragma once

// A real data file in a temporary data home, filled through the history tables' own classes
// (and, for rows only a damaged file can hold, through plain statements), with the locale,
// the zone and the clock pinned.

#include "../ReportTestSupport.h"

#include "datafile/clsT_Comm.h"
#include "datafile/clsT_EMail.h"
#include "datafile/clsT_Log.h"
#include "datafile/clsT_Mode.h"
#include "datafile/clsT_Transition.h"
#include "datafile/gDataFile.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"
#include "records/SqlDateText.h"
#include "support/TempDataHome.h"

#include <QDir>
#include <QFile>

#include <optional>

namespace ExportTest {

inline QDateTime At(const char* text) {
    const QDateTime moment = SqlDateText::Parse(QString::fromLatin1(text));
    EXPECT_TRUE(moment.isValid()) << text;
    return moment;
}

inline QByteArray Bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class DataFile : public ReportTest::ReportFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(gDataFile::dbOpen());
        ASSERT_TRUE(QDir().mkpath(Folder()));
    }
    void TearDown() override { gDataFile::ResetForTesting(); }

    static SQLiteDatabase& db() { return *gDataFile::gDB(); }
    static void Exec(const QString& sql, const QVariantList& values = {}) {
        db().SQLExecute(sql, values);
        ASSERT_FALSE(db().Error()) << db().ErrorMessage().toStdString();
    }

    static void Message(const char* occurred, const QString& code, const QString& location = {}) {
        gDataFile::clsT_Comm::AddComm(location, code, At(occurred), false);
    }
    // `stop` null: a period still open.
    static void ModePeriod(const char* start, const char* stop, qint64 mode, double duration) {
        gDataFile::clsT_Mode period;
        period.dtmstart = At(start);
        if (stop)
            period.dtmstop = At(stop);
        period.iMode = mode;
        period.dDuration = duration;
        period.Save();
    }
    static void LogLine(const char* when, const QString& message) {
        gDataFile::clsT_Log line;
        line.dtmLogDate = At(when);
        line.sLogMessage = message;
        line.Save();
    }
    static void Transition(const char* when, const QString& description) {
        gDataFile::clsT_Transition change;
        change.dtmOccurred = At(when);
        change.sdescription = description;
        change.Save();
    }

    // The folder the export files go to.
    QString Folder() const { return home.path() + QStringLiteral("/exports"); }
    QString FilePath(const QString& name) const { return Folder() + QLatin1Char('/') + name; }
    // Files in the export folder, to see that nothing was left beside the chosen one.
    QStringList FolderEntries() const {
        return QDir(Folder()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                        QDir::Name);
    }

    TempDataHome home;
};

} // namespace ExportTest
