#pragma once

#include "records/Database.h"
#include "records/PXR_ActiveRecord.h"
#include "records/PXR_ActiveRecord_Base.h"
#include "records/SQLiteDatabase.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

// Collects the messages of failed record-layer assertions while it lives.
class AssertLog {
public:
    AssertLog();
    ~AssertLog();
    const QStringList& messages() const { return mMessages; }
    bool contains(const QString& text) const;

private:
    QStringList mMessages;
};

// Collects the SQL text of every statement the connection runs while it lives.
class SqlTrace {
public:
    // With `expanded`, each statement is recorded with its bound values in place.
    explicit SqlTrace(SQLiteDatabase& db, bool expanded = false);
    ~SqlTrace();
    const QStringList& statements() const { return mStatements; }
    int count(const QString& sql) const { return int(mStatements.count(sql)); }
    void clear() { mStatements.clear(); }

    QStringList mStatements;
    bool mExpanded;

private:
    SQLiteDatabase& mDb;
};

// A record of the data file's log table.
class clsT_Log : public PXR_ActiveRecord::Base {
    PXR_ACTIVE_RECORD(clsT_Log, "gTest.clsT_Log", PXR_ActiveRecord::Base)
public:
    qint64 ilog_id = 0;
    QDateTime dtmLogDate;
    QString sLogMessage;
    QString sLocation;
    bool bIsTest = false;

    static void DeclareFields(PXR_ActiveRecord::FieldDeclarations<clsT_Log>& f) {
        f.Add("i", "log_id", &clsT_Log::ilog_id)
            .Add("dtm", "LogDate", &clsT_Log::dtmLogDate)
            .Add("s", "LogMessage", &clsT_Log::sLogMessage)
            .Add("s", "Location", &clsT_Log::sLocation)
            .Add("b", "IsTest", &clsT_Log::bIsTest);
    }
    using Base::ReadRecord;
};

// A record with one column of every kind, that logs its events and can be told to
// fail in one of them.
class clsT_Sample : public PXR_ActiveRecord::Base {
    PXR_ACTIVE_RECORD(clsT_Sample, "gTest.clsT_Sample", PXR_ActiveRecord::Base)
public:
    qint64 isample_id = 0;
    QString sName;
    double dAmount = 0;
    int iCount = 0;
    QDateTime dtDay;
    QDateTime dtmStamp;
    bool bFlag = false;
    QVariant vExtra;

    static void DeclareFields(PXR_ActiveRecord::FieldDeclarations<clsT_Sample>& f) {
        f.Add("i", "sample_id", &clsT_Sample::isample_id)
            .Add("s", "name", &clsT_Sample::sName)
            .Add("d", "amount", &clsT_Sample::dAmount)
            .Add("i", "count", &clsT_Sample::iCount)
            .Add("dt", "day", &clsT_Sample::dtDay)
            .Add("dtm", "stamp", &clsT_Sample::dtmStamp)
            .Add("b", "flag", &clsT_Sample::bFlag)
            .Add("v", "extra", &clsT_Sample::vExtra);
    }

    QStringList events;
    QString failIn;       // the event that throws
    QStringList problems; // appended by the Validate event
    using Base::ReadRecord;

protected:
    void AfterCreate() override { raise("AfterCreate"); }
    void AfterDelete() override { raise("AfterDelete"); }
    void AfterSave() override { raise("AfterSave"); }
    void AfterUpdate() override { raise("AfterUpdate"); }
    void BeforeCreate() override { raise("BeforeCreate"); }
    void BeforeDelete() override { raise("BeforeDelete"); }
    void BeforeSave() override { raise("BeforeSave"); }
    void BeforeUpdate() override { raise("BeforeUpdate"); }
    void ValidateEvent(PXR_ActiveRecord::ValidationErrors* errors) override;

private:
    void raise(const char* event);
};

// The failure a test event handler raises.
class HandlerFailure : public std::runtime_error {
public:
    HandlerFailure() : std::runtime_error("handler failed") {}
};

// A temporary folder for data files: in memory-backed /dev/shm when there is one, since
// every commit of a data file waits for its sync to reach the disk.
QString dataFileTempTemplate();

// A fresh SQLite file in a temporary folder with the log and sample tables, the record
// layer connected to it and both classes registered.
class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a new connection and makes it the one the record layer uses.
    void connect(std::shared_ptr<SQLiteDatabase> db);
    std::shared_ptr<SQLiteDatabase> openSecond(int busyTimeoutMs = 50) const;
    qint64 rowCount(const QString& table) const;
    QVariant cell(const QString& sql, const QVariantList& values = {}) const;

    QTemporaryDir dir{dataFileTempTemplate()};
    QString path;
    std::shared_ptr<SQLiteDatabase> db;
};

extern const char* const kCreateLog;
extern const char* const kCreateSample;
