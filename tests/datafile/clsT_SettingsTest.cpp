/*
 * Checks the typed accessors over t_settings, where each setting is a text found by its name and
 * location. Reading a missing setting stores the default as a new row and returns it, so reads can
 * write; later reads then use the stored text. The tests therefore compare three things: what the
 * accessor returns, the raw text in the table, and the number of rows. The remaining tests cover
 * exact matching, duplicate rows, listing, the forms that take a controller, and what a failed
 * statement reports.
 */
#include "DataFileFixture.h"

#include "datafile/clsT_Settings.h"
#include "records/PXR_Database.h"

#include <QLocale>

using gDataFile::clsT_Settings;

namespace {

class SettingsTest : public DataFileFixture {
protected:
    // COUNT(*) gives one row even when nothing matches, so no check for an empty result is needed.
    qint64 RowCount(const QString& name, const QString& location = QString()) {
        RecordSet rs = db().SQLSelect(
            QStringLiteral("SELECT COUNT(*) FROM t_settings WHERE VarName = ? AND Location = ?"),
            {name, location});
        return rs.IntegerValue(1);
    }
    QString StoredText(const QString& name, const QString& location = QString()) {
        RecordSet rs = db().SQLSelect(
            QStringLiteral(
                "SELECT VarValue FROM t_settings WHERE VarName = ? AND Location = ? ORDER BY settings_id"),
            {name, location});
        return rs.AfterLastRow() ? QStringLiteral("<none>") : rs.StringValue(1);
    }
};

// The station's monitor container as the accessors see it.
struct Station {
    QString key;
    // Lets the accessors take this type in place of a location text, either as an object or
    // through a pointer.
    QString Location() const { return key; }
};

TEST_F(SettingsTest, ReadingAMissingDoubleStoresItsRoundedTextAndReturnsTheDefaultUnrounded) {
    // The first read returns the caller's 10.26, but the row holds one decimal, 10.3. The second
    // read gets 10.3 from the row and ignores its own default of 99.0, so the two reads differ.
    EXPECT_DOUBLE_EQ(clsT_Settings::DoubleValue(QStringLiteral("Range"), QString(), 10.26), 10.26);
    EXPECT_EQ(StoredText(QStringLiteral("Range")), QStringLiteral("10.3"));
    EXPECT_DOUBLE_EQ(clsT_Settings::DoubleValue(QStringLiteral("Range"), QString(), 99.0), 10.3);
    EXPECT_EQ(RowCount(QStringLiteral("Range")), 1);
}

TEST_F(SettingsTest, ReadingAMissingValueOfEachKindStoresOneRowWithTheDefaultsText) {
    // These three reads are also the writes: each finds no row and stores its default as text,
    // "True" for a boolean and plain digits for an integer.
    EXPECT_TRUE(clsT_Settings::BooleanValue(QStringLiteral("b"), QString(), true));
    EXPECT_EQ(clsT_Settings::IntegerValue(QStringLiteral("i"), QString(), -42), -42);
    EXPECT_EQ(clsT_Settings::StringValue(QStringLiteral("s"), QString(), QStringLiteral("x y")),
              QStringLiteral("x y"));
    EXPECT_EQ(StoredText(QStringLiteral("b")), QStringLiteral("True"));
    EXPECT_EQ(StoredText(QStringLiteral("i")), QStringLiteral("-42"));
    EXPECT_EQ(StoredText(QStringLiteral("s")), QStringLiteral("x y"));
    // Stored values win over later defaults.
    EXPECT_TRUE(clsT_Settings::BooleanValue(QStringLiteral("b"), QString(), false));
    EXPECT_EQ(clsT_Settings::IntegerValue(QStringLiteral("i"), QString(), 7), -42);
    // One row for each of the three names; reading again with another default added none.
    EXPECT_EQ(clsT_Settings::Count(), 3);
}

struct DoubleCase {
    // The number handed to the setter; the text beside it is what must be in the table afterwards.
    double value;
    const char* text;
};

TEST_F(SettingsTest, DoublesAreWrittenWithOneDecimalAndNoLoneLeadingZeroWhateverTheLocale) {
    // Rounding comes before the zero is dropped: 0.96 becomes "1.0", while 0.44 becomes ".4" and
    // -0.44 becomes "-.4". Large numbers are written out without an exponent.
    const DoubleCase cases[] = {
        {0.0, ".0"},    {0.44, ".4"},    {1234.56, "1234.6"}, {10.26, "10.3"},    {12.0, "12.0"},
        {-0.44, "-.4"}, {-7.06, "-7.1"}, {0.96, "1.0"},       {1e6, "1000000.0"},
    };
    const QLocale previous;
    // German writes a decimal comma. Stored texts must keep the point, or a data file would read
    // differently depending on the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const DoubleCase& c : cases) {
        // Naming each setting after its text gives every case its own row.
        const QString name = QStringLiteral("d%1").arg(c.text);
        clsT_Settings::setDoubleValue(name, QString(), c.value);
        EXPECT_EQ(StoredText(name), QLatin1String(c.text)) << c.value;
        // The value read back is the rounded one, so 1234.56 returns as 1234.6. The default of -1
        // would show if the row were not found.
        EXPECT_DOUBLE_EQ(clsT_Settings::DoubleValue(name, QString(), -1),
                         QString::fromLatin1(c.text).toDouble())
            << c.value;
    }
    // The default locale belongs to the whole process. The checks in the loop are EXPECTs, so a
    // failed one still gets here and later tests are not left with German.
    QLocale::setDefault(previous);
}

struct TextCase {
    // One stored text and what each of the three reading forms must make of it.
    const char* text;
    bool boolean;
    qint64 integer;
    double number;
};

TEST_F(SettingsTest, StoredTextsReadAsEachKind) {
    // Only "T" and "True" in any case count as true; "1" and "Yes" do not. Numbers are read from
    // the start of the text as far as they parse, so "12abc" gives 12 and "1,5" gives 1. Integers
    // drop the fraction towards zero, as -2.9 gives -2, and stop at the qint64 limits when the
    // number is too large.
    const TextCase cases[] = {
        {"T", true, 0, 0},
        {"t", true, 0, 0},
        {"TRUE", true, 0, 0},
        {"True", true, 0, 0},
        {"1", false, 1, 1},
        {"Yes", false, 0, 0},
        {"-1", false, -1, -1},
        {"", false, 0, 0},
        {"2.9", false, 2, 2.9},
        {"-2.9", false, -2, -2.9},
        {"12abc", false, 12, 12},
        {"abc", false, 0, 0},
        {".5", false, 0, 0.5},
        {"-.5", false, 0, -0.5},
        {"1e3", false, 1000, 1000},
        {"2.5E-1x", false, 0, 0.25},
        {"12e", false, 12, 12},
        {"  7", false, 7, 7},
        {"+3", false, 3, 3},
        {"1,5", false, 1, 1},
        {"-", false, 0, 0},
        {"99999999999999999999", false, std::numeric_limits<qint64>::max(), 1e20},
        {"-1e300", false, std::numeric_limits<qint64>::min(), -1e300},
    };
    for (const TextCase& c : cases) {
        const QString name = QStringLiteral("v") + QLatin1String(c.text);
        clsT_Settings::setStringValue(name, QString(), QLatin1String(c.text));
        // Each default differs from the expected result, the opposite boolean or 555, so a form
        // that fell back to its default would fail.
        EXPECT_EQ(clsT_Settings::BooleanValue(name, QString(), !c.boolean), c.boolean) << c.text;
        EXPECT_EQ(clsT_Settings::IntegerValue(name, QString(), 555), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(clsT_Settings::DoubleValue(name, QString(), 555), c.number) << c.text;
        // A text that does not parse is read as 0 or false: the row is not rewritten.
        EXPECT_EQ(StoredText(name), QLatin1String(c.text));
    }
}

TEST_F(SettingsTest, NamesAndLocationsMatchExactlyAndQuotesAreKept) {
    clsT_Settings::setStringValue(QStringLiteral("Kilometers"), QString(), QStringLiteral("upper"));
    // The name differs only in its first letter, yet it is not found: the default is returned and
    // stored as a second row.
    EXPECT_EQ(clsT_Settings::StringValue(QStringLiteral("kilometers"), QString(), QStringLiteral("lower")),
              QStringLiteral("lower"));
    EXPECT_EQ(clsT_Settings::StringValue(QStringLiteral("Kilometers"), QString(), QString()),
              QStringLiteral("upper"));

    const QString tricky = QStringLiteral("O'Brien\"; DROP TABLE t_settings; --");
    // Quotes and semicolons in name, location and value must come back unchanged, and the table
    // must still be there for the reads that follow.
    clsT_Settings::setStringValue(tricky, QStringLiteral("Site 'A'"), tricky);
    EXPECT_EQ(clsT_Settings::StringValue(tricky, QStringLiteral("Site 'A'"), QString()), tricky);
    // One trailing space makes this another location, so the default is stored there.
    EXPECT_EQ(clsT_Settings::StringValue(tricky, QStringLiteral("Site 'A' "), QStringLiteral("none")),
              QStringLiteral("none"));
    // Four rows: the two spellings of the name, and the tricky name under each of the two
    // locations. Two of them were made by reading.
    EXPECT_EQ(clsT_Settings::Count(), 4);
}

TEST_F(SettingsTest, InsertedRowsCarryTheTestMarkAsText) {
    clsT_Settings::setBooleanValue(QStringLiteral("kilometers"), QString(), true);
    RecordSet rs = db().SQLSelect(
        QStringLiteral("SELECT VarName, VarValue, typeof(isTest), isTest, Location FROM t_settings"));
    ASSERT_FALSE(rs.AfterLastRow());
    EXPECT_EQ(rs.StringValue(1), QStringLiteral("kilometers"));
    EXPECT_EQ(rs.StringValue(2), QStringLiteral("True"));
    // typeof tells the text "False" from a number 0; rows written by the accessors hold the text.
    EXPECT_EQ(rs.StringValue(3), QStringLiteral("text"));
    EXPECT_EQ(rs.StringValue(4), QStringLiteral("False"));
    EXPECT_EQ(rs.StringValue(5), QString());
}

TEST_F(SettingsTest, WritingAnExistingNameChangesOnlyTheValueOfItsFirstRow) {
    // Two rows share name and location, with different marks, so the test can see which one a
    // write reaches.
    db().SQLExecute(QStringLiteral("INSERT INTO t_settings (VarName, Location, VarValue, isTest) VALUES "
                                   "('Twice', '', 'first', 1), ('Twice', '', 'second', 'False')"));
    EXPECT_EQ(clsT_Settings::StringValue(QStringLiteral("Twice"), QString(), QString()),
              QStringLiteral("first"));
    // Five writes leave the count at 2 and the first row at "4", so an existing name is updated in
    // place and not inserted again.
    for (int i = 0; i < 5; ++i)
        clsT_Settings::setIntegerValue(QStringLiteral("Twice"), QString(), i);
    RecordSet rs =
        db().SQLSelect(QStringLiteral("SELECT VarValue, isTest FROM t_settings ORDER BY settings_id"));
    EXPECT_EQ(rs.StringValue(1), QStringLiteral("4"));
    EXPECT_EQ(rs.IntegerValue(2), 1); // its own mark is kept
    rs.MoveNext();
    EXPECT_EQ(rs.StringValue(1), QStringLiteral("second"));
    EXPECT_EQ(clsT_Settings::Count(), 2);
}

TEST_F(SettingsTest, TheControllerFormsUseTheControllersLocationOnly) {
    const Station north{QStringLiteral("north")};
    const Station here{QString()};
    clsT_Settings::setIntegerValue(QStringLiteral("Mode"), north, 3);
    // Writing through a pointer and reading through the object below must reach the same row, the
    // one for the empty location.
    clsT_Settings::setIntegerValue(QStringLiteral("Mode"), &here, 1);
    EXPECT_EQ(clsT_Settings::IntegerValue(QStringLiteral("Mode"), north, 0), 3);
    EXPECT_EQ(clsT_Settings::IntegerValue(QStringLiteral("Mode"), here, 0), 1);
    // Each location has its own row for the same name, and neither call fell back to the other
    // location.
    EXPECT_EQ(RowCount(QStringLiteral("Mode"), QStringLiteral("north")), 1);
    EXPECT_EQ(RowCount(QStringLiteral("Mode")), 1);
    const Station* missing = nullptr;
    // A null controller raises before there is a location to use; it is not taken for the empty
    // location.
    EXPECT_THROW(clsT_Settings::IntegerValue(QStringLiteral("Mode"), missing, 0), NilObjectException);
}

TEST_F(SettingsTest, CountAndListCoverEveryLocationInByteOrderOfNames) {
    EXPECT_EQ(clsT_Settings::Count(), 0);
    EXPECT_TRUE(clsT_Settings::List().isEmpty());
    clsT_Settings::setStringValue(QStringLiteral("beta"), QStringLiteral("x"), QStringLiteral("1"));
    clsT_Settings::setStringValue(QStringLiteral("Zulu"), QString(), QStringLiteral("2"));
    clsT_Settings::setStringValue(QStringLiteral("alpha"), QString(), QStringLiteral("3"));
    EXPECT_EQ(clsT_Settings::Count(), 3);
    const auto rows = clsT_Settings::List();
    ASSERT_EQ(rows.size(), 3);
    // Capital letters come before small ones in byte order, so "Zulu" precedes "alpha". The
    // location plays no part in this: "beta" is last by its name.
    EXPECT_EQ(rows[0]->sVarName, QStringLiteral("Zulu"));
    EXPECT_EQ(rows[1]->sVarName, QStringLiteral("alpha"));
    EXPECT_EQ(rows[2]->sVarName, QStringLiteral("beta"));
    EXPECT_EQ(rows[2]->sLocation, QStringLiteral("x"));
    EXPECT_EQ(rows[2]->sVarValue, QStringLiteral("1"));
    EXPECT_GT(rows[2]->isettings_id, 0);
}

// A row another program wrote with a number its integer member cannot take is left out of the
// list, as it is stored; the others are listed.
TEST_F(SettingsTest, ListLeavesOutARowThatCannotBeRead) {
    clsT_Settings::setStringValue(QStringLiteral("alpha"), QString(), QStringLiteral("1"));
    clsT_Settings::setStringValue(QStringLiteral("beta"), QString(), QStringLiteral("2"));
    // Stores a number far beyond the qint64 range, which the list cannot put into its integer
    // member.
    db().SQLExecute(QStringLiteral("UPDATE t_settings SET isTest = 1e300 WHERE VarName = 'alpha'"));
    const auto rows = clsT_Settings::List();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->sVarName, QStringLiteral("beta"));
    // Count still includes the row the list leaves out, so the two can differ. The stored value is
    // untouched as well.
    EXPECT_EQ(clsT_Settings::Count(), 2);
    EXPECT_EQ(cell(QStringLiteral("SELECT quote(isTest) FROM t_settings WHERE VarName = 'alpha'")).toString(),
              QStringLiteral("1.0e+300"));
}

TEST_F(SettingsTest, AFailedStatementRaisesWithoutTheValuesInItsMessage) {
    // Makes every insert fail with a known text, which stands for any refused write.
    db().SQLExecute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON t_settings BEGIN "
                                   "SELECT RAISE(ABORT, 'refused'); END"));
    const QString secret = QStringLiteral("hunter2-value");
    // Caught by hand because the message itself is checked: it must carry the database's reason,
    // but neither the setting's value nor its name.
    try {
        clsT_Settings::setStringValue(QStringLiteral("name-never-shown"), QString(), secret);
        FAIL() << "no exception";
    } catch (const PXR_Database::DatabaseException& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("refused")));
        EXPECT_FALSE(error.Message().contains(secret));
        EXPECT_FALSE(error.Message().contains(QStringLiteral("name-never-shown")));
    }
    // A reading form that stores its default raises too, and returns nothing.
    EXPECT_THROW(clsT_Settings::BooleanValue(QStringLiteral("b"), QString(), true),
                 PXR_Database::DatabaseException);
    // The failed inserts left no row behind, including the one started by a read.
    EXPECT_EQ(clsT_Settings::Count(), 0);
}

} // namespace
