/*
 * Checks the XML form of three settings, both as written and as read back. SetSettings changes the
 * fields without storing them, ReadXMLSettings applies a text and saves, and ExpectSettings
 * together with StoredTimer shows whether fields and data file followed. Text that is not
 * well-formed must change neither, while a fault in the content of well-formed text leaves earlier
 * settings elements applied.
 */
#include "MonitorFixture.h"

#include "core/RuntimeException.h"

#include <QXmlStreamReader>

namespace {

class SettingsXmlTest : public MonitorFixture {
protected:
    void SetSettings(qint64 timer, qint64 threshold, qint64 range) {
        main.settings->iModeChangeTimer = timer;
        main.settings->iAlarmModeThreshold = threshold;
        main.settings->iAlarmRangeSetting = range;
    }
    void ExpectSettings(qint64 timer, qint64 threshold, qint64 range) {
        EXPECT_EQ(main.settings->iModeChangeTimer, timer);
        EXPECT_EQ(main.settings->iAlarmModeThreshold, threshold);
        EXPECT_EQ(main.settings->iAlarmRangeSetting, range);
    }
    // One key stands for the whole save: since SetSettings stores nothing, a changed timer in the
    // file means that reading the XML has saved.
    QString StoredTimer() const { return StoredSetting(QStringLiteral("mode_change_timer")).toString(); }
};

TEST_F(SettingsXmlTest, WrittenTextHoldsTheThreeFieldsInOrder) {
    SetSettings(45, 3, 2);
    QXmlStreamReader xml(main.settings->WriteXMLSettings());
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), QLatin1String("root"));
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), QLatin1String("settings"));
    QStringList seen;
    // readElementText moves past the end tag, so the next call finds the following sibling. The
    // loop also ends on a parse error, hence the hasError check after it.
    while (xml.readNextStartElement())
        seen << xml.name().toString() + QLatin1Char('=') + xml.readElementText();
    EXPECT_FALSE(xml.hasError());
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("iModeChangeTimer=45"), QStringLiteral("iAlarmModeThreshold=3"),
                           QStringLiteral("iAlarmRangeSetting=2")}));
}

TEST_F(SettingsXmlTest, WrittenTextReadsBackAndIsSaved) {
    SetSettings(90, 4, 1);
    const QString text = main.settings->WriteXMLSettings();
    // Overwrites the fields after writing, so that 90, 4 and 1 can only come back out of the text.
    SetSettings(30, 1, 0);
    main.settings->ReadXMLSettings(text);
    ExpectSettings(90, 4, 1);
    EXPECT_EQ(StoredTimer(), QStringLiteral("90"));
}

// The name becomes part of the test's name, so it must be unique and hold only characters that
// GoogleTest accepts there. The three numbers are the fields expected after reading.
struct ReadCase {
    const char* name;
    const char* xml;
    qint64 timer, threshold, range;
};

// Adds a parameter to the existing fixture, so its helpers serve the table cases too.
class SettingsXmlReadTest : public SettingsXmlTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SettingsXmlReadTest, AppliesAndSaves) {
    // No case expects 77, so a field that the read left untouched would be noticed.
    SetSettings(77, 77, 77);
    main.settings->ReadXMLSettings(QString::fromUtf8(GetParam().xml));
    ExpectSettings(GetParam().timer, GetParam().threshold, GetParam().range);
    EXPECT_EQ(StoredTimer(), QString::number(GetParam().timer));
}

// Reading here is looser than loading from the table: "12abc" gives 12, "7.9" gives 7, and "x" or
// a missing element gives 0, not the default. Only settings elements directly under the root
// count, and a later one replaces all three fields, so the range is 0 in LastSettingsElementWins.
const ReadCase kReadCases[] = {
    {"Plain",
     "<root><settings><iModeChangeTimer>10</iModeChangeTimer><iAlarmModeThreshold>2</iAlarmModeThreshold>"
     "<iAlarmRangeSetting>1</iAlarmRangeSetting></settings></root>",
     10, 2, 1},
    {"NamesInAnyCase",
     "<ROOT><SETTINGS><imodechangetimer>15</imodechangetimer><IALARMMODETHRESHOLD>3"
     "</IALARMMODETHRESHOLD><iAlarmRangeSetting>2</iAlarmRangeSetting></SETTINGS></ROOT>",
     15, 3, 2},
    {"MissingRangeGivesZero",
     "<root><settings><iModeChangeTimer>20</iModeChangeTimer><iAlarmModeThreshold>5</iAlarmModeThreshold>"
     "</settings></root>",
     20, 5, 0},
    {"LeadingNumberTruncated",
     "<root><settings><iModeChangeTimer>12abc</iModeChangeTimer><iAlarmModeThreshold>7.9</"
     "iAlarmModeThreshold>"
     "<iAlarmRangeSetting>x</iAlarmRangeSetting></settings></root>",
     12, 7, 0},
    {"LastSettingsElementWins",
     "<root><settings><iModeChangeTimer>5</iModeChangeTimer></settings><other/><settings>"
     "<iModeChangeTimer>60</iModeChangeTimer><unknown>9</unknown><iAlarmModeThreshold>8</iAlarmModeThreshold>"
     "</settings></root>",
     60, 8, 0},
    {"DeclarationAndOtherChildrenPassedOver",
     "<?xml version=\"1.0\"?><!-- c "
     "--><root><junk><settings><iModeChangeTimer>1</iModeChangeTimer></settings>"
     "</junk><settings><iModeChangeTimer>2</iModeChangeTimer></settings></root>",
     2, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, SettingsXmlReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SettingsXmlTest, TextThatIsNotXmlChangesNothing) {
    const QString deep = QString(QStringLiteral("<a>")).repeated(50000);
    // Each entity from b to f repeats the one before it ten times, so &f; stands for 100000 copies
    // of a. The text must be refused, not expanded.
    const QString bomb = QStringLiteral(
        "<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
        "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
        "<root><settings><iModeChangeTimer>&f;</iModeChangeTimer></settings></root>");
    // The entity points to a local file; the reader must raise and not take in its content.
    const QString external =
        QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                       "<root><settings><iModeChangeTimer>&x;</iModeChangeTimer></settings></root>");
    // In the third to fifth texts a complete settings element with 5 comes before the error.
    // Applying elements while parsing would let that 5 through, so the whole text has to be
    // checked first.
    const QString texts[] = {
        QString(),
        QStringLiteral("not xml"),
        QStringLiteral("<root><settings><iModeChangeTimer>5</iModeChangeTimer></settings>"),
        QStringLiteral("<root><settings><iModeChangeTimer>5</iModeChangeTimer></settings></root><second/>"),
        QStringLiteral("<root><settings><iModeChangeTimer>5</iModeChangeTimer></settings></root>&"),
        deep,
        bomb,
        external,
    };
    for (const QString& text : texts) {
        SetSettings(33, 4, 1);
        EXPECT_THROW(main.settings->ReadXMLSettings(text), UnsupportedFormatException)
            << text.left(80).toStdString();
        ExpectSettings(33, 4, 1);
        // The stored 30 differs from the 33 in the field, so even a save of unchanged fields would
        // show here.
        EXPECT_EQ(StoredTimer(), QStringLiteral("30"));
    }
}

TEST_F(SettingsXmlTest, AValueElementWithoutContentStopsBeforeItsSettingsElement) {
    // This text is well-formed, so reading gets as far as applying elements. An empty value
    // element raises, whereas a missing one gives 0. The 50 comes before the empty element but is
    // not applied, because a settings element takes effect as a whole.
    SetSettings(33, 4, 1);
    EXPECT_THROW(
        main.settings->ReadXMLSettings(QStringLiteral(
            "<root><settings><iModeChangeTimer>12</iModeChangeTimer></settings>"
            "<settings><iModeChangeTimer>50</iModeChangeTimer><iAlarmModeThreshold/></settings></root>")),
        NilObjectException);
    // The first element was applied and saved; the broken second one was not.
    ExpectSettings(12, 0, 0);
    // The 12 reached the file although the call raised, so the save for the first element does not
    // wait for the second.
    EXPECT_EQ(StoredTimer(), QStringLiteral("12"));
}

} // namespace
