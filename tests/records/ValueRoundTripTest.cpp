// Values that must come back from the data file as they were stored: dates whose wall
// time the local zone skips, dates outside four-digit years, and doubles that are no number.

#include "TestRecordTypes.h"
#include "support/LocalZone.h"

#include "records/PXR_ActiveRecord_Exceptions.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

using namespace PXR_ActiveRecord;

namespace {

class ValueRoundTripTest : public RecordsTest {
protected:
    // A row of t_sample holding `text` in `column`, as another program might have stored it.
    qint64 storedText(const char* column, const char* text) {
        db->SQLExecute(
            QStringLiteral("INSERT INTO t_sample (name, %1) VALUES ('stored', ?)").arg(QLatin1String(column)),
            {QString::fromUtf8(text)});
        EXPECT_FALSE(db->Error()) << db->ErrorMessage().toStdString();
        return db->LastRowID();
    }
    QVariant columnOf(const char* column, qint64 key) const {
        return cell(QStringLiteral("SELECT %1 FROM t_sample WHERE sample_id=?").arg(QLatin1String(column)),
                    {key});
    }
};

void expectZoneKnown(const char* zone) {
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral("/usr/share/zoneinfo/") + QLatin1String(zone)))
        << zone << " is unknown: the tests need the time zone data (Debian package tzdata)";
}

QDateTime utc(const char* text) {
    QDateTime moment = QDateTime::fromString(QLatin1String(text), Qt::ISODate);
    moment.setTimeSpec(Qt::UTC);
    return moment;
}

const QDateTime& property(const clsT_Sample& record, const char* column) {
    return QByteArrayView(column) == "day" ? record.dtDay : record.dtmStamp;
}

struct StoredDateCase {
    const char* name;
    const char* zone;
    const char* column; // "day" (a DATE column) or "stamp" (a DATETIME column)
    const char* text;
    const char* momentUtc; // the moment the text names
};

const StoredDateCase kStoredDates[] = {
    // Clocks go from 02:00 to 03:00: the wall time is read under the offset before the gap.
    {"BerlinGap", "Europe/Berlin", "stamp", "2024-03-31 02:30:00", "2024-03-31T01:30:00"},
    {"BerlinGapStart", "Europe/Berlin", "stamp", "2024-03-31 02:00:00", "2024-03-31T01:00:00"},
    {"NewYorkGap", "America/New_York", "stamp", "2024-03-10 02:15:00", "2024-03-10T07:15:00"},
    // Midnight does not exist there that day.
    {"SaoPauloMidnightDateColumn", "America/Sao_Paulo", "day", "2018-11-04", "2018-11-04T03:00:00"},
    {"SaoPauloMidnightDateTimeColumn", "America/Sao_Paulo", "stamp", "2018-11-04", "2018-11-04T03:00:00"},
    {"SaoPauloMidnightWithTime", "America/Sao_Paulo", "stamp", "2018-11-04 00:00:00", "2018-11-04T03:00:00"},
    // Twice that hour: either moment is that wall time.
    {"BerlinRepeatedHour", "Europe/Berlin", "stamp", "2024-10-27 02:30:00", ""},
    {"Ordinary", "Europe/Berlin", "stamp", "2024-03-01 10:20:30", "2024-03-01T09:20:30"},
    {"OrdinarySummer", "America/Sao_Paulo", "stamp", "2024-01-15 08:00:00", "2024-01-15T11:00:00"},
    {"DateOnlyInDateColumn", "Europe/Berlin", "day", "2024-02-29", "2024-02-28T23:00:00"},
    {"DateOnlyInDateTimeColumn", "Europe/Berlin", "stamp", "2024-02-29", "2024-02-28T23:00:00"},
    {"TSeparator", "Europe/Berlin", "stamp", "2024-03-01T10:20:30", "2024-03-01T09:20:30"},
    {"BlanksAround", "Europe/Berlin", "stamp", " 2024-03-01 10:20:30 ", "2024-03-01T09:20:30"},
    {"YearOne", "Europe/Berlin", "day", "0001-01-01", ""},
    {"YearNineThousand", "Europe/Berlin", "stamp", "9999-12-31 23:59:59", ""},
};

class StoredDates : public ValueRoundTripTest, public ::testing::WithParamInterface<StoredDateCase> {};

TEST_P(StoredDates, ReadAsADateAndKeptWhenAnotherColumnIsUpdated) {
    const StoredDateCase& c = GetParam();
    expectZoneKnown(c.zone);
    LocalZone zone(c.zone);
    const qint64 key = storedText(c.column, c.text);

    clsT_Sample record;
    ASSERT_TRUE(record.Load(key));
    const QDateTime read = property(record, c.column);
    ASSERT_TRUE(read.isValid()) << "read as no date";
    if (*c.momentUtc) {
        EXPECT_EQ(read.toUTC(), utc(c.momentUtc));
    }
    EXPECT_FALSE(record.IsModified()) << "the saved value compares equal to the date read";

    record.sName = "renamed";
    record.Save();
    EXPECT_EQ(columnOf(c.column, key).toString(), QString::fromUtf8(c.text)) << "the date was rewritten";
    EXPECT_FALSE(record.IsModified());

    clsT_Sample reread;
    ASSERT_TRUE(reread.Load(key));
    EXPECT_EQ(property(reread, c.column), read);
}

TEST_P(StoredDates, ChangedDateIsWrittenAsItsOwnText) {
    const StoredDateCase& c = GetParam();
    expectZoneKnown(c.zone);
    LocalZone zone(c.zone);
    const qint64 key = storedText(c.column, c.text);

    clsT_Sample record;
    ASSERT_TRUE(record.Load(key));
    QDateTime& date = QByteArrayView(c.column) == "day" ? record.dtDay : record.dtmStamp;
    if (date.date().year() == 9999)
        date = date.addDays(-2);
    else
        date = date.addDays(1);
    EXPECT_TRUE(record.IsModified());
    record.Save();
    const QString expected =
        QByteArrayView(c.column) == "day" ? SqlDateText::DateText(date) : SqlDateText::DateTimeText(date);
    EXPECT_EQ(columnOf(c.column, key).toString(), expected);
    EXPECT_FALSE(record.IsModified());
}

INSTANTIATE_TEST_SUITE_P(Texts, StoredDates, ::testing::ValuesIn(kStoredDates),
                         [](const ::testing::TestParamInfo<StoredDateCase>& c) { return c.param.name; });

TEST_F(ValueRoundTripTest, GapDateIsKeptAcrossARegistrationMadeMeanwhile) {
    expectZoneKnown("Europe/Berlin");
    LocalZone zone("Europe/Berlin");
    const qint64 key = storedText("stamp", "2024-03-31 02:30:00");
    clsT_Sample record;
    ASSERT_TRUE(record.Load(key));
    PXR_ActiveRecord::Table(*db, "t_sample", clsT_Sample::StaticType());
    ASSERT_NE(record.SavedPropertyValues()->Table(), GetTableInfo(clsT_Sample::StaticType()).get());
    EXPECT_FALSE(record.IsModified());
    record.iCount = 4;
    record.Save();
    EXPECT_EQ(columnOf("stamp", key).toString(), "2024-03-31 02:30:00");
    EXPECT_FALSE(record.IsModified());
}

TEST_F(ValueRoundTripTest, TextsThatNameNoDateReadAsNoDateAndStayAsTheyAre) {
    for (const char* text : {"0000-01-01 00:00:00", "2023-02-29", "soon"}) {
        SCOPED_TRACE(text);
        db->SQLExecute("DELETE FROM t_sample");
        const qint64 key = storedText("stamp", text);
        clsT_Sample record;
        ASSERT_TRUE(record.Load(key));
        EXPECT_FALSE(record.dtmStamp.isValid());
        EXPECT_FALSE(record.IsModified());
        record.Save();
        EXPECT_EQ(columnOf("stamp", key).toString(), QString::fromUtf8(text))
            << "an unmodified record is not written";
    }
}

struct YearCase {
    const char* name;
    QDate date;         // noon of this day, local time
    const char* stored; // nullptr: refused
};

const YearCase kYears[] = {
    {"BeforeYearOne", QDate(-1, 12, 31), nullptr},
    {"YearOne", QDate(1, 1, 1), "0001-01-01 12:00:00"},
    {"Year9999", QDate(9999, 12, 31), "9999-12-31 12:00:00"},
    {"Year10000", QDate(10000, 1, 1), nullptr},
    {"FarFuture", QDate(123456, 6, 1), nullptr},
};

class Years : public ValueRoundTripTest, public ::testing::WithParamInterface<YearCase> {};

TEST_P(Years, OnlyFourDigitYearsAreStored) {
    const YearCase& c = GetParam();
    clsT_Sample record;
    record.sName = "dated";
    record.dtmStamp = QDateTime(c.date, QTime(12, 0));
    ASSERT_TRUE(record.dtmStamp.isValid());
    if (c.stored) {
        record.Save();
        EXPECT_EQ(columnOf("stamp", record.ID()).toString(), c.stored);
        clsT_Sample reread;
        ASSERT_TRUE(reread.Load(record.ID()));
        EXPECT_EQ(reread.dtmStamp, record.dtmStamp);
        return;
    }
    try {
        record.Save();
        FAIL() << "stored";
    } catch (const PXR_ActiveRecord::DatabaseException& e) {
        EXPECT_EQ(e.Message(),
                  "The date of column stamp lies outside the years 1 to 9999 and cannot be stored.");
    }
    EXPECT_TRUE(record.IsNew());
    EXPECT_EQ(db->TransactionLevel(), 0);
    EXPECT_EQ(rowCount("t_sample"), 0);

    // An update is refused alike, and leaves the stored date as it was.
    record.dtmStamp = QDateTime(QDate(2024, 3, 1), QTime(12, 0));
    record.Save();
    record.dtmStamp = QDateTime(c.date, QTime(12, 0));
    EXPECT_THROW(record.Save(), PXR_ActiveRecord::DatabaseException);
    EXPECT_EQ(columnOf("stamp", record.ID()).toString(), "2024-03-01 12:00:00");
    EXPECT_EQ(db->TransactionLevel(), 0);
}

INSTANTIATE_TEST_SUITE_P(Dates, Years, ::testing::ValuesIn(kYears),
                         [](const ::testing::TestParamInfo<YearCase>& c) { return c.param.name; });

struct DoubleCase {
    const char* name;
    double value;
    const char* stored; // typeof(amount), and its text for a real
    double readBack;
};

constexpr double kInf = std::numeric_limits<double>::infinity();

const DoubleCase kDoubles[] = {
    {"NaN", std::numeric_limits<double>::quiet_NaN(), "null", 1.7e308},
    {"NegativeNaN", -std::numeric_limits<double>::quiet_NaN(), "null", 1.7e308},
    {"NoValue", 1.7e308, "null", 1.7e308},
    {"Infinity", kInf, "real:Inf", kInf},
    {"NegativeInfinity", -kInf, "real:-Inf", -kInf},
    {"Largest", std::numeric_limits<double>::max(), "real:1.79769313486232e+308",
     std::numeric_limits<double>::max()},
    {"Zero", 0.0, "real:0.0", 0.0},
    {"Fraction", -2.5, "real:-2.5", -2.5},
};

class Doubles : public ValueRoundTripTest, public ::testing::WithParamInterface<DoubleCase> {};

TEST_P(Doubles, StoredAndThenNotModified) {
    const DoubleCase& c = GetParam();
    clsT_Sample record;
    record.sName = "measured";
    record.dAmount = c.value;
    record.Save();
    const QString stored =
        cell("SELECT typeof(amount) || coalesce(':' || amount, '') FROM t_sample WHERE sample_id=?",
             {record.ID()})
            .toString();
    EXPECT_EQ(stored, c.stored);
    EXPECT_FALSE(record.IsModified()) << "after the insert";

    // Saved again unmodified: no statement runs.
    SqlTrace trace(*db);
    record.Save();
    EXPECT_FALSE(trace.statements().join('\n').contains("UPDATE"));

    record.iCount = 2;
    record.Save();
    EXPECT_FALSE(record.IsModified()) << "after an update";

    clsT_Sample reread;
    ASSERT_TRUE(reread.Load(record.ID()));
    EXPECT_EQ(reread.dAmount, c.readBack);
    EXPECT_FALSE(reread.IsModified());
}

INSTANTIATE_TEST_SUITE_P(Values, Doubles, ::testing::ValuesIn(kDoubles),
                         [](const ::testing::TestParamInfo<DoubleCase>& c) { return c.param.name; });

} // namespace
