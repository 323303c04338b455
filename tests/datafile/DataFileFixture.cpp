/*
 * Starts and ends every test with empty preferences and no connection, and reads results back from
 * the file through separate read-only connections.
 */
#include "DataFileFixture.h"

#include "datafile/gDataFile.h"

#include "prefs/Preferences.h"
#include "records/PXR_Database.h"

#include <QDir>

void DataFileFixture::SetUp() {
    Preferences::Reset();
    gDataFile::ResetForTesting();
    ASSERT_TRUE(gDataFile::dbOpen());
}

// Does not call the base SetUp, which would open the data file; TearDown is inherited and works
// with or without a connection.
void DataFileClosedFixture::SetUp() {
    Preferences::Reset();
    gDataFile::ResetForTesting();
}

void DataFileFixture::TearDown() {
    // The next test starts without a connection into this test's folder.
    gDataFile::ResetForTesting();
    Preferences::Reset();
}

SQLiteDatabase& DataFileFixture::db() const {
    auto connection = gDataFile::gDB();
    if (!connection)
        throw std::logic_error("the data file is not open");
    return *connection;
}

QString DataFileFixture::dataFilePath() const {
    return QDir(home.dataFolder()).filePath(QString::fromUtf8(gDataFile::kDataFileName));
}

// A failing statement raises, so an empty result means that there was no row or the value was
// NULL. Columns count from 1.
QVariant DataFileFixture::cell(const QString& sql, const QVariantList& values) const {
    auto reader = SQLiteDatabase::Open(dataFilePath(), SQLiteDatabase::Mode::ReadOnly);
    RecordSet rs = PXR_Database::SQLSelectRaiseOnError(*reader, sql, values);
    return rs.AfterLastRow() ? QVariant() : rs.Value(1);
}

qint64 DataFileFixture::rowCount(const QString& table) const {
    return cell(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

QDateTime DataFileFixture::startMoment() {
    return QDateTime(QDate(2024, 6, 3), QTime(12, 0, 0));
}
