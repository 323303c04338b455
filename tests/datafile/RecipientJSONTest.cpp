/*
 * Checks how a recipient's settings travel as JSON, in three ways of differing strictness. The
 * schedule copy carries thirty members and throws at the first one missing, the plain import takes
 * absent members as false, zero or empty, and the checked text import refuses bad values with a
 * message before changing the recipient. Most tests start from one recipient with unusual values,
 * send it through a text or object into another, and compare the two by their exported text.
 * Minutes are in none of these texts, so they are checked separately on the fields.
 */
#include "DataFileFixture.h"

#include "datafile/RecipientImportCheck.h"
#include "datafile/RecipientJSON.h"
#include "datafile/RecipientProfileClipboard.h"
#include "datafile/clsT_UserProfile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

using gDataFile::clsT_UserProfile;

namespace {

// Listed in the order ApplyProfile reads them, which decides what is already applied when a member
// is missing. The names are matched by letter case: the JSON says bMonday although the field is
// bMOnday.
const QStringList kScheduleMembers = {"bAlarmEnter",    "bAlarmExit",      "bWarningEnter",
                                      "bWarningExit",   "bCautionEnter",   "bCautionExit",
                                      "bFailureEnter",  "bFailureExit",    "iAlarmStatusFrequency",
                                      "bSunday",        "bMonday",         "bTuesday",
                                      "bWednesday",     "bThursday",       "bFriday",
                                      "bSaturday",      "iSundayBegin",    "iSundayEnd",
                                      "iMondayBegin",   "iMondayEnd",      "iTuesdayBegin",
                                      "iTuesdayEnd",    "iWednesdayBegin", "iWednesdayEnd",
                                      "iThursdayBegin", "iThursdayEnd",    "iFridayBegin",
                                      "iFridayEnd",     "iSaturdayBegin",  "iSaturdayEnd"};

// Text that does not parse gives an empty object here, not an error, so a broken export shows up
// as missing members.
QJsonObject parse(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString text(const QJsonObject& json) {
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

// A recipient unlike the defaults in every carried value.
clsT_UserProfile unusual() {
    clsT_UserProfile p;
    p.sEmail = "source@x.com";
    p.bUseShortVersion = p.bUseHTML = true;
    p.bAlarmEnter = p.bWarningExit = p.bFailureExit = false;
    p.iAlarmStatusFrequency = 20;
    p.bMOnday = p.bSaturday = false;
    p.iSundayBegin = 8;
    // The minutes differ from a new recipient's 0 and 59, so a test can tell whether they were
    // kept or overwritten.
    p.iSundayBeginMinutes = 30;
    p.iSundayEnd = 17;
    p.iSundayEndMinutes = 45;
    p.iSaturdayBegin = 3;
    p.iSaturdayEnd = 4;
    return p;
}

// Everything the schedule carries, to compare two recipients by.
QString schedule(const clsT_UserProfile& p) {
    return p.CopyProfile();
}

// ---- schedule copy ----

TEST(ScheduleCopyTest, ANewRecipientsTextHoldsExactlyTheThirtyMembers) {
    const QJsonObject json = parse(clsT_UserProfile().CopyProfile());
    QStringList keys = json.keys();
    QStringList expected = kScheduleMembers;
    // Both lists are sorted because the object does not keep the order of kScheduleMembers; only
    // the set of names is compared.
    keys.sort();
    expected.sort();
    EXPECT_EQ(keys, expected);
    for (const QString& member : kScheduleMembers) {
        const QJsonValue v = json.value(member);
        // The first letter tells flags from numbers. A new recipient has every flag on and each
        // day open from hour 0 to hour 23, with a frequency of 0.
        if (member.startsWith('b'))
            EXPECT_EQ(v, QJsonValue(true)) << member.toStdString();
        else if (member.endsWith("Begin") || member == "iAlarmStatusFrequency")
            EXPECT_EQ(v, QJsonValue(0)) << member.toStdString();
        else
            EXPECT_EQ(v, QJsonValue(23)) << member.toStdString();
    }
}

TEST(ScheduleCopyTest, ApplyCarriesHoursButKeepsMinutesAddressOptionsAndId) {
    const clsT_UserProfile source = unusual();
    clsT_UserProfile target;
    target.sEmail = "target@x.com";
    target.bTestEmail = true;
    target.iUserProfile_ID = 7;
    target.ApplyProfile(source.CopyProfile());

    EXPECT_EQ(schedule(target), schedule(source));
    EXPECT_EQ(target.iSundayBegin, 8);
    // Only hours are carried: the source's 8:30 to 17:45 arrives as 8:00 to 17:59, because the
    // target keeps its own minutes.
    EXPECT_EQ(target.iSundayBeginMinutes, 0);
    EXPECT_EQ(target.iSundayEnd, 17);
    EXPECT_EQ(target.iSundayEndMinutes, 59);
    EXPECT_FALSE(target.bMOnday);
    EXPECT_EQ(target.sEmail, "target@x.com");
    // Both options are on in the source, but the schedule text has no members for them, so the
    // target's stay off.
    EXPECT_FALSE(target.bUseShortVersion || target.bUseHTML);
    EXPECT_TRUE(target.bTestEmail);
    EXPECT_EQ(target.iUserProfile_ID, 7);

    // A recipient's JSON object is a schedule text too.
    clsT_UserProfile fromObject;
    // The object has three members more than a schedule text: the address and two options.
    // ApplyProfile passes over them, which is why the address stays empty.
    fromObject.ApplyProfile(gDataFile::RecipientJSON::ExportText(source));
    EXPECT_EQ(schedule(fromObject), schedule(source));
    EXPECT_TRUE(fromObject.sEmail.isEmpty());
}

TEST(ScheduleCopyTest, ARecipientsOwnTextChangesNothing) {
    clsT_UserProfile p = unusual();
    const QString before = gDataFile::RecipientJSON::ExportText(p);
    p.ApplyProfile(p.CopyProfile());
    EXPECT_EQ(gDataFile::RecipientJSON::ExportText(p), before);
    // The exported texts compared above hold no minutes, so a reset of them would go unnoticed
    // without this check.
    EXPECT_EQ(p.iSundayBeginMinutes, 30);

    QJsonObject json;
    p.Export(json);
    p.Import(json);
    EXPECT_EQ(gDataFile::RecipientJSON::ExportText(p), before);
    EXPECT_EQ(p.iSundayEndMinutes, 45);
}

TEST(ScheduleCopyTest, AMissingMemberStopsThereWithTheEarlierOnesApplied) {
    const clsT_UserProfile source = unusual();
    QJsonObject json = parse(source.CopyProfile());
    // This is the last of the thirty members, so the 29 before it are applied and only the
    // Saturday end keeps its default of 23. A caller that catches the exception is left with a
    // partly changed recipient.
    json.remove("iSaturdayEnd");
    clsT_UserProfile target;
    EXPECT_THROW(target.ApplyProfile(text(json)), KeyNotFoundException);
    EXPECT_EQ(target.iSaturdayBegin, 3);
    EXPECT_EQ(target.iSaturdayEnd, 23);
    EXPECT_FALSE(target.bAlarmEnter);

    // "BMonday" is not "bMonday": members 1 to 10 are applied, then it fails.
    json = parse(source.CopyProfile());
    json.insert("BMonday", json.take("bMonday"));
    clsT_UserProfile second;
    EXPECT_THROW(second.ApplyProfile(text(json)), KeyNotFoundException);
    // The frequency is member 9, so it has arrived. Monday is member 11 and Saturday comes later,
    // so both keep the default true although the source has them off.
    EXPECT_EQ(second.iAlarmStatusFrequency, 20);
    EXPECT_TRUE(second.bMOnday);
    EXPECT_TRUE(second.bSaturday);
}

struct BadText {
    const char* name;
    const char* text;
    // Which exception is expected: Format for text that is not JSON, Type for JSON of the wrong
    // kind, Key for a member that is not there.
    enum { Format, Type, Key } raises;
};

class ScheduleBadTextTest : public ::testing::TestWithParam<BadText> {};

TEST_P(ScheduleBadTextTest, FailsBeforeChangingAnything) {
    clsT_UserProfile p = unusual();
    // Nothing can have changed in these cases because each fails on the text as a whole or at the
    // very first member. A fault further along leaves the earlier members applied, as the test
    // above shows.
    const QString before = schedule(p);
    const QString input = QString::fromUtf8(GetParam().text);
    switch (GetParam().raises) {
    case BadText::Format:
        EXPECT_THROW(p.ApplyProfile(input), UnsupportedFormatException);
        break;
    case BadText::Type:
        EXPECT_THROW(p.ApplyProfile(input), TypeMismatchException);
        break;
    case BadText::Key:
        EXPECT_THROW(p.ApplyProfile(input), KeyNotFoundException);
        break;
    }
    EXPECT_EQ(schedule(p), before);
}

// Blank text is not a format error: it fails like an empty object, with the first member missing.
INSTANTIATE_TEST_SUITE_P(
    Texts, ScheduleBadTextTest,
    ::testing::Values(BadText{"NotJson", "{\"bAlarmEnter\": tru", BadText::Format},
                      BadText{"Array", "[true, false]", BadText::Type},
                      BadText{"Blank", "  \n ", BadText::Key}, BadText{"EmptyObject", "{}", BadText::Key},
                      BadText{"FirstMemberAnObject", "{\"bAlarmEnter\": {}}", BadText::Type}),
    [](const ::testing::TestParamInfo<BadText>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(ScheduleCopyTest, TheClipboardDataCarriesTheScheduleUnderItsOwnType) {
    const clsT_UserProfile source = unusual();
    const std::unique_ptr<QMimeData> data = gDataFile::RecipientProfileClipboard::MimeDataFor(source);
    EXPECT_TRUE(data->hasFormat("QfProfile"));
    EXPECT_EQ(QString::fromUtf8(data->data("QfProfile")), source.CopyProfile());

    clsT_UserProfile target;
    EXPECT_TRUE(gDataFile::RecipientProfileClipboard::ApplyTo(data.get(), target));
    EXPECT_EQ(schedule(target), schedule(source));

    clsT_UserProfile untouched;
    QMimeData plain;
    // Even a valid schedule is ignored when it is on the clipboard as plain text; only data under
    // the QfProfile type is applied. Missing clipboard data likewise gives false, not an
    // exception.
    plain.setText(source.CopyProfile());
    EXPECT_FALSE(gDataFile::RecipientProfileClipboard::ApplyTo(&plain, untouched));
    EXPECT_FALSE(gDataFile::RecipientProfileClipboard::ApplyTo(nullptr, untouched));
    EXPECT_EQ(schedule(untouched), schedule(clsT_UserProfile()));
}

// ---- the recipient's JSON object ----

TEST(RecipientJSONTest, ExportSetsTheThirtyThreeMembersAndKeepsOthers) {
    // The address is already there as a number, to show that Export replaces a member of the same
    // name whatever its type. That gives 33 exported members plus "other", 34 in all.
    QJsonObject json{{"other", "kept"}, {"sEmail", 5}};
    clsT_UserProfile().Export(json);
    EXPECT_EQ(json.size(), 34);
    EXPECT_EQ(json.value("other"), QJsonValue("kept"));
    EXPECT_EQ(json.value("sEmail"), QJsonValue(""));
    EXPECT_EQ(json.value("bUseShortVersion"), QJsonValue(false));
    EXPECT_EQ(json.value("bUseHTML"), QJsonValue(false));
    EXPECT_FALSE(json.contains("bTestEmail"));
    EXPECT_FALSE(json.contains("iSundayBeginMinutes"));
    for (const QString& member : kScheduleMembers)
        EXPECT_TRUE(json.contains(member)) << member.toStdString();
}

TEST(RecipientJSONTest, ImportOfAnEmptyObjectGivesTheDefaultsButKeepsWhatIsNotCarried) {
    clsT_UserProfile p = unusual();
    p.bTestEmail = true;
    p.iUserProfile_ID = 9;
    // Neither member is known: "bmonday" differs from "bMonday" in letter case, so Monday ends up
    // off even though the value is true.
    p.Import(QJsonObject{{"bmonday", true}, {"unknown", 1}});
    EXPECT_TRUE(p.sEmail.isEmpty());
    EXPECT_FALSE(p.bUseShortVersion || p.bUseHTML || p.bAlarmEnter || p.bFailureExit || p.bSunday ||
                 p.bMOnday);
    // Absent members become 0 or false, not a new recipient's values, where the end hour is 23 and
    // the flags are on. ApplyProfile would throw on the same object.
    EXPECT_EQ(p.iAlarmStatusFrequency, 0);
    EXPECT_EQ(p.iSundayEnd, 0);
    EXPECT_EQ(p.iSundayBeginMinutes, 30);
    EXPECT_EQ(p.iSundayEndMinutes, 45);
    EXPECT_TRUE(p.bTestEmail);
    EXPECT_EQ(p.iUserProfile_ID, 9);
}

TEST(RecipientJSONTest, ExportThenImportCopiesEverythingCarried) {
    const clsT_UserProfile source = unusual();
    QJsonObject json;
    source.Export(json);
    clsT_UserProfile target;
    target.iUserProfile_ID = 3;
    target.Import(json);
    EXPECT_EQ(target.sEmail, source.sEmail);
    EXPECT_TRUE(target.bUseShortVersion && target.bUseHTML);
    EXPECT_EQ(schedule(target), schedule(source));
    // The source has 30 here; the target keeps its own 0, since Export writes no minutes.
    EXPECT_EQ(target.iSundayBeginMinutes, 0);
    EXPECT_EQ(target.iUserProfile_ID, 3);
}

// Stored text of any kind survives the object unchanged.
TEST(RecipientJSONTest, AwkwardAddressesRoundTripUnchecked) {
    for (const QString& address :
         {QStringLiteral("o'brien\"@x.com"), QStringLiteral("a@x.com\r\nBCC: b@y.com"),
          QStringLiteral("x'); DROP TABLE t_userprofiles; --"),
          QStringLiteral("tab\tnul") + QChar(0) + QStringLiteral("@x.com")}) {
        clsT_UserProfile p;
        p.sEmail = address;
        clsT_UserProfile back;
        // Import takes the address without checking it, so line breaks, quotes and even a NUL
        // character must come through the JSON escaping intact. ImportText would refuse some of
        // these.
        back.Import(parse(gDataFile::RecipientJSON::ExportText(p)));
        EXPECT_EQ(back.sEmail, address);
    }
}

struct CheckedCase {
    const char* name;
    // The one member that is overwritten in an otherwise good object, with its bad value and the
    // exact message expected.
    const char* member;
    QJsonValue value;
    const char* problem;
};

class CheckedImportTest : public ::testing::TestWithParam<CheckedCase> {};

TEST_P(CheckedImportTest, RefusesWithAMessageAndChangesNothing) {
    QJsonObject json;
    clsT_UserProfile source;
    // A new recipient has no address, which the check refuses by itself. With a good one in place,
    // the replaced member is the only thing wrong.
    source.sEmail = "ok@x.com";
    source.Export(json);
    json.insert(QString::fromLatin1(GetParam().member), GetParam().value);

    clsT_UserProfile p = unusual();
    const QString before = gDataFile::RecipientJSON::ExportText(p);
    // Caught by hand instead of with EXPECT_THROW because the message is compared too; ADD_FAILURE
    // covers the case where nothing is thrown.
    try {
        gDataFile::RecipientJSON::ImportText(text(json), p);
        ADD_FAILURE() << "accepted";
    } catch (const gDataFile::RecipientImportException& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8(GetParam().problem));
    }
    EXPECT_EQ(gDataFile::RecipientJSON::ExportText(p), before);
}

// The limits are tested just outside the range: hour 24 against 0 to 23, and -1 minutes against 0
// to 1440. An address with a line break gets a message of its own, not the general one about an
// invalid address.
INSTANTIATE_TEST_SUITE_P(
    Members, CheckedImportTest,
    ::testing::Values(
        CheckedCase{"FlagAsText", "bAlarmEnter", QJsonValue("yes"), "\"bAlarmEnter\" must be true or false."},
        CheckedCase{"FlagAsNull", "bSunday", QJsonValue(QJsonValue::Null),
                    "\"bSunday\" must be true or false."},
        CheckedCase{"AddressAsNumber", "sEmail", QJsonValue(5), "\"sEmail\" must be a text."},
        CheckedCase{"FractionalHour", "iMondayBegin", QJsonValue(7.5),
                    "\"iMondayBegin\" must be a whole number."},
        CheckedCase{"HourAsText", "iMondayEnd", QJsonValue("9"), "\"iMondayEnd\" must be a whole number."},
        CheckedCase{"HourAbove23", "iFridayEnd", QJsonValue(24),
                    "\"iFridayEnd\" must be a whole hour from 0 to 23."},
        CheckedCase{"NegativeFrequency", "iAlarmStatusFrequency", QJsonValue(-1),
                    "\"iAlarmStatusFrequency\" must be a number of minutes from 0 to 1440."},
        CheckedCase{"LineBreakInAddress", "sEmail", QJsonValue("a@x.com\nRCPT TO:<b@y.com>"),
                    "\"sEmail\" holds a line break."},
        CheckedCase{"QuoteInAddress", "sEmail", QJsonValue("o'brien@x.com"),
                    "\"sEmail\" is not a valid e-mail address."},
        CheckedCase{"MissingAddress", "sEmail", QJsonValue(""), "\"sEmail\" is not a valid e-mail address."}),
    [](const ::testing::TestParamInfo<CheckedCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(CheckedImportTest, TakesAGoodObjectAndRefusesWhatIsNoObject) {
    clsT_UserProfile p;
    // Members may be left out even in the checked import: Monday is not named and so is turned
    // off, as in the plain import.
    gDataFile::RecipientJSON::ImportText(
        QStringLiteral("{\"sEmail\":\"a@x.com\",\"bTuesday\":true,\"iTuesdayEnd\":9}"), p);
    EXPECT_EQ(p.sEmail, "a@x.com");
    EXPECT_TRUE(p.bTuesday);
    EXPECT_FALSE(p.bMOnday);
    EXPECT_EQ(p.iTuesdayEnd, 9);

    EXPECT_THROW(gDataFile::RecipientJSON::ImportText("[1]", p), gDataFile::RecipientImportException);
    EXPECT_THROW(gDataFile::RecipientJSON::ImportText("{", p), gDataFile::RecipientImportException);
    // The address alone fills the whole limit, and the 13 characters of JSON around it take the
    // text over.
    const QString huge =
        "{\"sEmail\":\"" + QString(gDataFile::RecipientImportCheck::kMaxImportBytes, 'a') + "\"}";
    EXPECT_THROW(gDataFile::RecipientJSON::ImportText(huge, p), gDataFile::RecipientImportException);
    // The address from the first import is still there after three refusals.
    EXPECT_EQ(p.sEmail, "a@x.com");
}

} // namespace
