// Values that must come back from the data file as they were stored: dates whose wall
// time the local zone skips, dates outside four-digit years, doubles that are no number,
// texts that are no UTF-8, integers too wide for their member, and every kind of member in
// every kind of column.

#include "TestRecordTypes.h"
#include "support/LocalZone.h"

#include "records/PXR_ActiveRecord_Exceptions.h"
#include "records/UnreadableRows.h"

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
    for (const char* text : {"0000-01-01 00:00:00", "2023-02-29", "soon", "", " "}) {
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

        // Nor does an update of another column rewrite it, once or twice.
        for (const int count : {4, 5}) {
            record.iCount = count;
            record.Save();
            EXPECT_EQ(cell("SELECT quote(stamp) FROM t_sample WHERE sample_id=?", {key}).toString(),
                      cell("SELECT quote(?)", {QString::fromUtf8(text)}).toString())
                << "the text was rewritten";
            EXPECT_FALSE(record.IsModified());
        }
        clsT_Sample reread;
        ASSERT_TRUE(reread.Load(key));
        EXPECT_FALSE(reread.dtmStamp.isValid());
    }
}

// A date column holding a number or a blob, as another program may have stored it: a date
// member cannot hold its storage class, so while the date is unchanged the value goes back as
// it was; a date given to it is written as its own text.
TEST_F(ValueRoundTripTest, NumbersAndBlobsInADateColumnKeepTheirStorageClass) {
    const struct {
        const char* stored; // an SQL literal
        bool readsAsDate;
    } cases[] = {
        {"20240301", false},
        {"-7", false},
        {"3855900000.25", false},
        {"X'00FF41'", false},
        {"X''", false},
        {"CAST('2024-03-01 10:20:30' AS BLOB)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        db->SQLExecute("DELETE FROM t_sample");
        db->SQLExecute(QStringLiteral("INSERT INTO t_sample (name, stamp) VALUES ('stored', %1)")
                           .arg(QLatin1String(c.stored)));
        ASSERT_FALSE(db->Error()) << db->ErrorMessage().toStdString();
        const qint64 key = db->LastRowID();
        const auto stored = [&] {
            return cell("SELECT typeof(stamp) || ' ' || quote(stamp) FROM t_sample WHERE sample_id=?", {key})
                .toString()
                .toStdString();
        };
        const std::string before = stored();
        clsT_Sample record;
        ASSERT_TRUE(record.Load(key));
        EXPECT_EQ(record.dtmStamp.isValid(), c.readsAsDate);
        EXPECT_FALSE(record.IsModified());
        for (const int count : {4, 5}) {
            record.iCount = count;
            record.Save();
            EXPECT_EQ(stored(), before) << "written " << count;
            EXPECT_FALSE(record.IsModified());
        }
        clsT_Sample reread;
        ASSERT_TRUE(reread.Load(key));
        reread.sName = "renamed";
        reread.Save();
        EXPECT_EQ(stored(), before) << "written by a record loaded afresh";

        record.dtmStamp = QDateTime(QDate(2024, 3, 2), QTime(12, 0));
        EXPECT_TRUE(record.IsModified());
        record.Save();
        EXPECT_EQ(stored(), "text '2024-03-02 12:00:00'");
    }
}

// A NULL stays NULL, and a date given to a row whose text was none is written as its own text.
TEST_F(ValueRoundTripTest, NoDateTextGivesWayToADateAndNullStaysNull) {
    db->SQLExecute("INSERT INTO t_sample (name) VALUES ('unstamped')");
    const qint64 null = db->LastRowID();
    clsT_Sample unstamped;
    ASSERT_TRUE(unstamped.Load(null));
    unstamped.iCount = 4;
    unstamped.Save();
    EXPECT_EQ(cell("SELECT quote(stamp) FROM t_sample WHERE sample_id=?", {null}).toString(), "NULL");

    const qint64 soon = storedText("stamp", "soon");
    clsT_Sample record;
    ASSERT_TRUE(record.Load(soon));
    record.dtmStamp = QDateTime(QDate(2024, 3, 1), QTime(12, 0));
    EXPECT_TRUE(record.IsModified());
    record.Save();
    EXPECT_EQ(columnOf("stamp", soon).toString(), "2024-03-01 12:00:00");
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

// One member of each kind the binding tells apart, each in a column of its own.
class clsT_Kinds : public Base {
    PXR_ACTIVE_RECORD(clsT_Kinds, "gTest.clsT_Kinds", Base)
public:
    qint64 ikinds_id = 0;
    QString swords;
    QString sblank; // a null text
    int iwhole = 7;
    qint64 ibig = 12345678901234;
    double dfraction = 2.5;
    bool bflag = true;
    QDateTime dtmmoment{QDate(2024, 3, 1), QTime(10, 20, 30)};
    static void DeclareFields(FieldDeclarations<clsT_Kinds>& f) {
        f.Add("i", "kinds_id", &clsT_Kinds::ikinds_id)
            .Add("s", "words", &clsT_Kinds::swords)
            .Add("s", "blank", &clsT_Kinds::sblank)
            .Add("i", "whole", &clsT_Kinds::iwhole)
            .Add("i", "big", &clsT_Kinds::ibig)
            .Add("d", "fraction", &clsT_Kinds::dfraction)
            .Add("b", "flag", &clsT_Kinds::bflag)
            .Add("dtm", "moment", &clsT_Kinds::dtmmoment);
    }
};

struct ColumnKindCase {
    const char* declared; // the declared type of every column but the key
    const char* stored;   // typeof(column):column of each, in the order of the members
};

// As the record layer has always stored them: each member is converted by the column's type.
const ColumnKindCase kColumnKinds[] = {
    {"TEXT", "text:42.5|text:|text:7|text:12345678901234|text:2.5|text:true|text:2024-03-01 10:20:30"},
    {"INTEGER",
     "integer:0|integer:0|integer:7|integer:12345678901234|integer:3|integer:1|text:2024-03-01 10:20:30"},
    {"BIGINT",
     "integer:0|integer:0|integer:7|integer:12345678901234|integer:3|integer:1|text:2024-03-01 10:20:30"},
    {"DOUBLE",
     "real:42.5|real:0.0|real:7.0|real:12345678901234.0|real:2.5|real:1.0|text:2024-03-01 10:20:30"},
    {"BOOLEAN", "integer:1|integer:0|integer:1|integer:1|integer:1|integer:1|text:2024-03-01 10:20:30"},
    // Bound as text; the column's numeric affinity turns what reads as a number into one.
    {"DATETIME",
     "real:42.5|text:|integer:7|integer:12345678901234|real:2.5|text:true|text:2024-03-01 10:20:30"},
    {"", "text:42.5|text:|text:7|text:12345678901234|text:2.5|text:true|text:2024-03-01 10:20:30"},
};

class ColumnKinds : public ValueRoundTripTest, public ::testing::WithParamInterface<ColumnKindCase> {};

TEST_P(ColumnKinds, EachMemberIsStoredAsTheColumnTakesIt) {
    const ColumnKindCase& c = GetParam();
    const QString type = QString::fromLatin1(c.declared);
    db->SQLExecute(QStringLiteral("CREATE TABLE t_kinds (kinds_id INTEGER PRIMARY KEY, words %1, blank %1, "
                                  "whole %1, big %1, fraction %1, flag %1, moment %1)")
                       .arg(type));
    ASSERT_FALSE(db->Error()) << db->ErrorMessage().toStdString();
    PXR_ActiveRecord::Table(*db, "t_kinds", clsT_Kinds::StaticType());
    const auto stored = [&](qint64 key) {
        QStringList cells;
        for (const char* column : {"words", "blank", "whole", "big", "fraction", "flag", "moment"})
            cells << cell(QStringLiteral("SELECT typeof(%1) || ':' || %1 FROM t_kinds WHERE kinds_id=?")
                              .arg(QLatin1String(column)),
                          {key})
                         .toString();
        return cells.join(QLatin1Char('|')).toStdString();
    };
    // Inserted alone, and inside an outer transaction; then the same values written by an update.
    clsT_Kinds alone, inner;
    alone.swords = inner.swords = "42.5";
    alone.Save();
    BeginTransaction();
    inner.Save();
    CommitTransaction();
    EXPECT_EQ(stored(alone.ID()), c.stored);
    EXPECT_EQ(stored(inner.ID()), c.stored);
    db->SQLExecute(
        "UPDATE t_kinds SET words=NULL, blank=NULL, whole=NULL, big=NULL, fraction=NULL, flag=NULL, "
        "moment=NULL");
    clsT_Kinds updated;
    ASSERT_TRUE(updated.Load(alone.ID()));
    updated.swords = "42.5";
    updated.sblank = QString();
    updated.iwhole = 7;
    updated.ibig = 12345678901234;
    updated.dfraction = 2.5;
    updated.bflag = true;
    updated.dtmmoment = alone.dtmmoment;
    updated.Save();
    EXPECT_EQ(stored(alone.ID()), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Declared, ColumnKinds, ::testing::ValuesIn(kColumnKinds),
                         [](const ::testing::TestParamInfo<ColumnKindCase>& c) {
                             return std::string(*c.param.declared ? c.param.declared : "Untyped");
                         });

// ---- texts ----

// Bytes another program stored in a text column that reading as UTF-8 would not give back.
struct StoredBytesCase {
    const char* name;
    const char* hex;
};

// clang-format off
const StoredBytesCase kStoredBytes[] = {
    {"InvalidByte", "41FF42"},
    {"EncodedSurrogateHalf", "41EDA08042"},
    {"OverlongSlash", "C0AF"},
    {"CutSequence", "41C3"},
    {"ByteOrderMark", "EFBBBF41"},
};
// clang-format on

void PrintTo(const StoredBytesCase& c, std::ostream* out) {
    *out << c.name;
}

class StoredBytes : public ValueRoundTripTest, public ::testing::WithParamInterface<StoredBytesCase> {
protected:
    qint64 storeMessage(const char* hex) {
        db->SQLExecute(
            QStringLiteral("INSERT INTO t_log (logmessage, location) VALUES (CAST(X'%1' AS TEXT), 'here')")
                .arg(QLatin1String(hex)));
        EXPECT_FALSE(db->Error()) << db->ErrorMessage().toStdString();
        return db->LastRowID();
    }
    QString storedHex(qint64 key) const {
        return cell(QStringLiteral(
                        "SELECT typeof(logmessage) || ':' || hex(logmessage) FROM t_log WHERE log_id=?"),
                    {key})
            .toString();
    }
};

TEST_P(StoredBytes, StayAsTheyAreWhenAnotherColumnIsUpdated) {
    const QString hex = QLatin1String(GetParam().hex);
    const qint64 key = storeMessage(GetParam().hex);
    clsT_Log record;
    ASSERT_TRUE(record.Load(key));
    EXPECT_FALSE(record.IsModified());
    for (const char* location : {"there", "elsewhere"}) {
        record.sLocation = QLatin1String(location);
        record.Save();
        EXPECT_EQ(storedHex(key), QStringLiteral("text:") + hex) << location;
        EXPECT_FALSE(record.IsModified());
    }
    clsT_Log again;
    ASSERT_TRUE(again.Load(key));
    EXPECT_EQ(again.sLogMessage, record.sLogMessage);
    again.dtmLogDate = QDateTime(QDate(2024, 5, 1), QTime(12, 0));
    again.Save();
    EXPECT_EQ(storedHex(key), QStringLiteral("text:") + hex) << "a second record of the row";
}

TEST_P(StoredBytes, ChangedTextIsWrittenAsItsOwnUtf8) {
    const qint64 key = storeMessage(GetParam().hex);
    clsT_Log record;
    ASSERT_TRUE(record.Load(key));
    record.sLogMessage += QStringLiteral("\u00E9");
    EXPECT_TRUE(record.IsModified());
    record.Save();
    EXPECT_EQ(storedHex(key),
              QStringLiteral("text:") + QString::fromLatin1(record.sLogMessage.toUtf8().toHex().toUpper()));
    EXPECT_FALSE(record.IsModified());
}

INSTANTIATE_TEST_SUITE_P(Texts, StoredBytes, ::testing::ValuesIn(kStoredBytes),
                         [](const ::testing::TestParamInfo<StoredBytesCase>& c) { return c.param.name; });

// A UTF-16 half without its partner has no UTF-8: it is stored as U+FFFD. The record then
// holds what its row does not, and says so, until it holds what the row holds.
TEST_F(ValueRoundTripTest, LoneSurrogateIsStoredAsReplacementAndLeavesTheRecordModified) {
    const QString replaced = QStringLiteral("a\uFFFDb\uFFFD");
    for (const char* how : {"inserted", "updated"}) {
        SCOPED_TRACE(how);
        clsT_Log record;
        record.sLocation = QStringLiteral("here");
        if (QByteArrayView(how) == "updated")
            record.Save();
        record.sLogMessage = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDFFF);
        record.Save();
        EXPECT_EQ(cell("SELECT hex(logmessage) FROM t_log WHERE log_id=?", {record.ID()}).toString(),
                  "61EFBFBD62EFBFBD");
        EXPECT_TRUE(record.IsModified());
        clsT_Log reread;
        ASSERT_TRUE(reread.Load(record.ID()));
        EXPECT_EQ(reread.sLogMessage, replaced);
        EXPECT_FALSE(reread.IsModified());
        record.sLogMessage = replaced;
        EXPECT_FALSE(record.IsModified());
    }
    clsT_Log pair;
    pair.sLogMessage = QStringLiteral("\U0001F600");
    pair.Save();
    EXPECT_FALSE(pair.IsModified()) << "a whole pair is a character like any other";
}

// ---- integers ----

class clsT_Wide : public Base {
    PXR_ACTIVE_RECORD(clsT_Wide, "gTest.clsT_Wide", Base)
public:
    qint64 iwide_id = 0;
    qint64 ibig = 0;
    int iwhole = 0;
    static void DeclareFields(FieldDeclarations<clsT_Wide>& f) {
        f.Add("i", "wide_id", &clsT_Wide::iwide_id)
            .Add("i", "big", &clsT_Wide::ibig)
            .Add("i", "whole", &clsT_Wide::iwhole);
    }
};

struct WideCase {
    const char* name;
    const char* big; // SQL of the value stored in each column
    const char* whole;
    qint64 readBig; // when nothing is raised
    int readWhole;
    const char* raisedFor; // the column named by the error; empty when none is raised
};

const WideCase kWideCases[] = {
    {"RealInRange", "12345.0", "7.0", 12345, 7, ""},
    {"LargestInteger", "9223372036854775807", "-9223372036854775808", std::numeric_limits<qint64>::max(), 0,
     ""},
    {"RealAboveTheRange", "1e20", "1", 0, 0, "big"},
    {"RealBelowTheRange", "-1e20", "1", 0, 0, "big"},
    {"RealJustPastTheTop", "9223372036854775808.0", "1", 0, 0, "big"},
    {"IntMemberToo", "1", "-3e19", 0, 0, "whole"},
};

void PrintTo(const WideCase& c, std::ostream* out) {
    *out << c.name;
}

// Columns without a type keep a real as a real.
class WideIntegers : public ValueRoundTripTest, public ::testing::WithParamInterface<WideCase> {};

TEST_P(WideIntegers, RealsBeyondTheRangeLeaveTheRowOutInsteadOfBecomingAnotherNumber) {
    const WideCase& c = GetParam();
    db->SQLExecute("CREATE TABLE t_wide (wide_id INTEGER PRIMARY KEY, big, whole)");
    ASSERT_FALSE(db->Error()) << db->ErrorMessage().toStdString();
    PXR_ActiveRecord::Table(*db, "t_wide", clsT_Wide::StaticType());
    db->SQLExecute(QStringLiteral("INSERT INTO t_wide (big, whole) VALUES (%1, %2)")
                       .arg(QLatin1String(c.big), QLatin1String(c.whole)));
    ASSERT_FALSE(db->Error()) << db->ErrorMessage().toStdString();
    const qint64 key = db->LastRowID();
    QStringList told;
    UnreadableRows::SetSink([&told](const std::vector<UnreadableRow>& rows) {
        for (const UnreadableRow& row : rows)
            told.append(row.reason);
    });
    clsT_Wide record;
    record.ibig = 42;
    record.iwhole = 43;
    if (!*c.raisedFor) {
        ASSERT_TRUE(record.Load(key));
        EXPECT_EQ(record.ibig, c.readBig);
        EXPECT_EQ(record.iwhole, c.readWhole);
        EXPECT_TRUE(told.isEmpty());
    } else {
        EXPECT_FALSE(record.Load(key));
        EXPECT_EQ(record.ibig, 42) << "the record is left as it was";
        EXPECT_EQ(record.iwhole, 43);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(QLatin1String(c.raisedFor))) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QLatin1String("64-bit"))) << told[0].toStdString();
    }
    UnreadableRows::SetSink({});
}

INSTANTIATE_TEST_SUITE_P(Stored, WideIntegers, ::testing::ValuesIn(kWideCases),
                         [](const ::testing::TestParamInfo<WideCase>& c) { return c.param.name; });

} // namespace
