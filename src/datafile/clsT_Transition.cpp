/*
 * Stores mode transitions in t_transition and reads them back by exact values, by period or by a
 * free condition. The methods take their connection from History, which also runs the queries and
 * turns rows into records. Writing goes through a record's Save, both when a transition is added
 * and when a search finds nothing.
 */
#include "datafile/clsT_Transition.h"

#include "datafile/DataFileSchema.h"
#include "datafile/clsT_Comm_shared.h"
#include "platform/Clock.h"
#include "strings/mStrings.h"

namespace gDataFile {

// The switch has no default, so a compiler can warn when a new Change lacks a case. A value
// outside the enumeration gives an empty text. Rows store this localized text, so the same change
// is stored differently under another language.
QString clsT_Transition::Description(Change change) {
    switch (change) {
    case Change::AlarmEnter:
        return mStrings::Alarm();
    case Change::WarningEnter:
        return mStrings::Warning();
    case Change::CautionEnter:
        return mStrings::Caution();
    case Change::FailureEnter:
        return mStrings::Failure();
    case Change::AllClearEnter:
        return mStrings::AllClearEnter();
    case Change::AlarmExit:
        return mStrings::AlarmExit();
    case Change::WarningExit:
        return mStrings::WarningExit();
    case Change::CautionExit:
        return mStrings::CautionExit();
    }
    return {};
}

void clsT_Transition::CreateTable() {
    Schema::CreateTransition(*History::Connection());
}

// Unlike Find, it does not look for an equal row first: two calls with the same arguments add two
// rows.
void clsT_Transition::AddTransition(const QString& description, bool isTest, const QString& location) {
    clsT_Transition record;
    record.bIsTest = isTest;
    record.dtmOccurred = Clock::currentDateTime();
    record.sdescription = description;
    record.sLocation = location;
    // Save commits its own outermost level, durable under synchronous FULL. Inside a caller's
    // transaction the caller's commit carries the row: committing the connection here would
    // end that transaction under its feet.
    record.Save();
}

qint64 clsT_Transition::Count() {
    auto db = History::Connection();
    return History::Scalar(*db, QStringLiteral("SELECT COUNT(*)  FROM t_transition"));
}

std::unique_ptr<clsT_Transition> clsT_Transition::Find(const QString& location, const QDateTime& occurred,
                                                       bool isTest, const QString& description) {
    // Declared before the record set and thus destroyed after it, so the connection pointer is
    // held for as long as the rows are read.
    auto db = History::Connection();
    RecordSet rs =
        History::Select(*db,
                        QStringLiteral("SELECT * FROM t_transition WHERE location = ? AND occurred = ? AND "
                                       "isTest = ? AND description = ?"),
                        {location, History::DateText(occurred, "Date object"), isTest ? 1 : 0, description});
    // Should several rows match, one of them is returned and nothing is added.
    if (auto found = History::FirstRecord<clsT_Transition>(rs))
        return found;
    auto made = std::make_unique<clsT_Transition>();
    made->dtmOccurred = occurred;
    made->bIsTest = isTest;
    made->sdescription = description;
    made->sLocation = location;
    made->Save();
    return made;
}

// The result has no set order, since the query has no ORDER BY; callers that need one must sort. A
// start later than the end gives an empty list, because BETWEEN then matches nothing.
std::vector<std::unique_ptr<clsT_Transition>> clsT_Transition::GetTimePeriod(const QString& location,
                                                                             qint64 mode, qint64 unused,
                                                                             const QDateTime& start,
                                                                             const QDateTime& end) {
    Q_UNUSED(mode);
    Q_UNUSED(unused);
    auto db = History::Connection();
    RecordSet rs = History::Select(
        *db, QStringLiteral("SELECT * FROM t_transition WHERE location = ? AND occurred BETWEEN ? AND ?"),
        {location, History::DateText(start, "dtStart object"), History::DateText(end, "dtEnd object")});
    return History::Records<clsT_Transition>(rs);
}

// The condition becomes part of the SQL text, while the values are bound to its question marks, so
// their number and order must agree. An empty condition reads the whole table.
std::vector<std::unique_ptr<clsT_Transition>>
clsT_Transition::List(const PXR_ActiveRecord::ConstantSql& where, const QVariantList& values) {
    QString sql = QStringLiteral("SELECT * FROM t_transition");
    if (!where.IsEmpty())
        sql += QStringLiteral(" WHERE ") + where.ToString();
    auto db = History::Connection();
    RecordSet rs = History::Select(*db, sql, values);
    return History::Records<clsT_Transition>(rs);
}

} // namespace gDataFile
