// Hand-written cases for the texts whose exact form is easy to get wrong.
#include "StringsTestSupport.h"

#include "strings/SupportAddress.h"
#include "strings/mStrings.h"

namespace {

using mStringsCases = LocalizedStoreTest;

// The comparisons are exact, so the asterisks, the trailing dots and the "<" signs count as part
// of the texts. Some functions have names shorter than their text, as About_Fulgara_Simula does
// for "About Fulgara Simulator".
TEST_F(mStringsCases, PlainTexts) {
    EXPECT_EQ(mStrings::Alarm(), "Alarm");
    EXPECT_EQ(mStrings::About_Fulgara_Simula(), "About Fulgara Simulator");
    EXPECT_EQ(mStrings::Zoom(), "Zoom");
    EXPECT_EQ(mStrings::CLICK_TO_SILENCE(), "CLICK TO SILENCE");
    EXPECT_EQ(mStrings::k10Hours(), "10 Hours");
    EXPECT_EQ(mStrings::error(), "*error*");
    EXPECT_EQ(mStrings::unnamed(), "*");
    EXPECT_EQ(mStrings::TIME(), "TIME");
    EXPECT_EQ(mStrings::FLASHES(), "FLASHES");
    EXPECT_EQ(mStrings::UnhandledException(), "UnhandledException");
    EXPECT_EQ(mStrings::Users_Guide(), "User's Guide");
    EXPECT_EQ(mStrings::Report_Manager(), "Report Manager...");
    EXPECT_EQ(mStrings::Lightning10Miles(), "Lightning < 10 Miles");
    EXPECT_EQ(mStrings::Lightning5Miles(), "Lightning < 5 Miles");
}

TEST_F(mStringsCases, NamesThatDoNotSpellTheirTexts) {
    // These two functions differ by an underscore in the name, and so do their texts. Swapping
    // them would still compile.
    EXPECT_EQ(mStrings::Caution_Exit(), "Caution_Exit");
    EXPECT_EQ(mStrings::CautionExit(), "Caution Exit");
    EXPECT_EQ(mStrings::BatteryLow(), "Battery-Low");
    EXPECT_EQ(mStrings::LowBattery(), "Low Battery");
    // The text carries no number, although the name mentions 30 minutes.
    EXPECT_EQ(mStrings::Flashes_Past_30_Minutes(), "Flashes Within");
    EXPECT_EQ(mStrings::ExitString(), "Exit");
    EXPECT_EQ(mStrings::EnsureYouAreUsingPropertyTCPIPAddress(),
              "Ensure that you are using a proper TCP/IP address.");
    EXPECT_EQ(mStrings::Transition(), "Mode Changes");
    EXPECT_EQ(mStrings::Serial_Transition(), "Mode Change");
    // "In" is capitalised here and lower case in the next text; the difference is deliberate as
    // far as this test goes, so evening them out makes it fail.
    EXPECT_EQ(mStrings::TimeInMode(), "Time In Mode");
    EXPECT_EQ(mStrings::Time_in_Mode_Today(), "Time in Mode Today");
    EXPECT_EQ(mStrings::EMailServerSettings(), "Email Simulator Settings");
    EXPECT_EQ(mStrings::Demo_With_Tunnel(), "Demo Data Tunnel");
}

// The texts the application core and the preferences store use.
TEST_F(mStringsCases, StartUpAndPreferencesTexts) {
    EXPECT_EQ(mStrings::You_can_only_run_one_ins(),
              "You can only run one instance of Fulgara Simulator at a time");
    EXPECT_EQ(mStrings::Startup_Error(), "Startup Error");
    // Two blanks follow the full stop, here and in the data folder message below.
    EXPECT_EQ(mStrings::Error_Opening_Datafile(), "Error Opening Datafile.  Cannot continue.");
    EXPECT_EQ(mStrings::Error_Creating_Preferenc(), "Error Creating Preferences Location");
    EXPECT_EQ(mStrings::Error_Creating_Data_Loca(), "Error Creating Data Location");
    EXPECT_EQ(mStrings::There_was_an_error_creat(),
              "There was an error creating the data folder.  Cannot continue.");
    EXPECT_EQ(mStrings::ErrorOpeningPrefsFile(), "Error Opening Preferences File");
    EXPECT_EQ(mStrings::PrefsLoadErrorMessage(),
              "There was an error opening the preferences file.  "
              "All preferences and settings are reset to the factory default.");
    EXPECT_EQ(mStrings::OK(), "OK");
    EXPECT_EQ(mStrings::Cancel(), "Cancel");
    EXPECT_EQ(mStrings::occurred_in(), "occurred in");
    // The placeholder comes back as it is; filling it in is left to the code that uses the text.
    EXPECT_EQ(mStrings::Location(), "Location: %L");
}

// One string holds several rows with a single carriage return between them and none at the end, so
// splitting at '\r' gives exactly the rows.
TEST_F(mStringsCases, LinesSeparatedByCarriageReturns) {
    EXPECT_EQ(mStrings::On_Off(), "On\rOff");
    EXPECT_EQ(mStrings::Live_Demo(), "Live\rDemo");
    EXPECT_EQ(mStrings::Repeated_Once(), "Repeated\rOnce");
    EXPECT_EQ(mStrings::Repeated_Once_Off(), "Repeated\rOnce\rOff");
    EXPECT_EQ(mStrings::US_Miles_Kilometers(), "US Miles\rKilometers");
    EXPECT_EQ(mStrings::Alarm_Range_Only_Alarm_a(),
              "Alarm Range Only\rAlarm and Warning Ranges\rAlarm, Warning and Caution Ranges");
    // Ties the joined list to the three texts that also exist singly, in this order. A change of
    // wording in one of them has to be made in the list as well.
    const QStringList rows = mStrings::Alarm_Range_Only_Alarm_a().split(u'\r');
    EXPECT_EQ(rows, QStringList({mStrings::Alarm_Range_Only(), mStrings::Alarm_and_Warning_Ranges(),
                                 mStrings::Alarm_Warning_and_Caution_Ranges()}));
}

// Splitting this text at '\r' gives three parts, the middle one empty, so code that drops empty
// parts would lose the gap between the paragraphs.
TEST_F(mStringsCases, TwoCarriageReturnsInARowMakeAnEmptyLine) {
    EXPECT_EQ(mStrings::DatabaseIsReadOnlyMSG(),
              "The database file is in a read only state and we cannot continue.  This may be the result of "
              "the current user not having Admin rights on this computer.\r\r"
              "Please read the user manual for instructions on how to correct this problem.");
    // The first paragraph has 151 characters, the two carriage returns add 2 and the last sentence
    // 76, which makes 229. A line break stored as two characters would change the sum.
    EXPECT_EQ(mStrings::DatabaseIsReadOnlyMSG().size(), 229);
}

TEST_F(mStringsCases, DateRangeListHas21Lines) {
    // Row positions matter as much as the words. The "-" rows stand at indexes 3, 8, 13 and 18 and
    // count as rows, so "This Week" is at index 4 and "Custom" at index 20.
    const QStringList rows = mStrings::Yesterday_Today_Tomorrow().split(u'\r');
    EXPECT_EQ(rows, QStringList({"Yesterday",  "Today",        "Tomorrow",  "-", "This Week",
                                 "This Month", "This Quarter", "This Year", "-", "Last Week",
                                 "Last Month", "Last Quarter", "Last Year", "-", "Next Week",
                                 "Next Month", "Next Quarter", "Next Year", "-", "All Time",
                                 "Custom"}));
    // A "\r\n" pair would leave a line feed at the start of the following row after the split.
    EXPECT_FALSE(mStrings::Yesterday_Today_Tomorrow().contains(u'\n'));
}

TEST_F(mStringsCases, LinesSeparatedByLineFeeds) {
    // The name mentions a test mode, but the text has just two lines.
    EXPECT_EQ(mStrings::Off_Enabled_Test_Mode(), "Off\nEnabled");
    // Ten lines with a placeholder in each. The first four have two blanks after the colon and the
    // other six have one, and both must stay as they are.
    EXPECT_EQ(mStrings::Time_Stamp_T_System_M(),
              "Time Stamp:  %T\nSystem Mode:  %M\nLocation:  %L\nEMail ID:  %E\n"
              "Time Left In Mode: %F\nNext Mode Change: %G\nStrike Count Period: %S\n"
              "Alarm Count: %A\nWarning Count: %W\nCaution Count: %C");
    // Unlike the row lists above, this template is broken by line feeds alone, so splitting it at
    // '\r' would return it as a single piece.
    EXPECT_FALSE(mStrings::Time_Stamp_T_System_M().contains(u'\r'));
}

TEST_F(mStringsCases, PlaceholdersAreNotReplaced) {
    // One blank after the colon here, but two on the time stamp line of the long template, so
    // neither text can be derived from the other.
    EXPECT_EQ(mStrings::DefaultMessageTimestamp(), "Time Stamp: %T");
    EXPECT_EQ(mStrings::EMailID(), "EMail ID: %E");
    EXPECT_EQ(mStrings::Location(), "Location: %L");
    EXPECT_EQ(mStrings::SystemModeEMail(), "System Mode:  %M");
}

// The pair of blanks between sentences is part of the text. Passing these strings through
// something like QString::simplified() would shrink it to one and break the comparison, and also
// the match with any text written out in full.
TEST_F(mStringsCases, DoubleBlanksStay) {
    EXPECT_EQ(mStrings::Are_you_sure_you_want_to(),
              "Are you sure you want to reset the historical data?  This action is undoable.");
    EXPECT_EQ(mStrings::Could_not_find_the_User(),
              "Could not find the User Guide.  Please reinstall Fulgara.");
    // The two TCP texts end at the colon, so a caller that appends the error has to add its own
    // blank.
    EXPECT_EQ(mStrings::Custom_TCP_Output_Erro(), "Custom TCP Output.  Error:");
    EXPECT_EQ(mStrings::Simulator_TCP_Output_Error(), "Simulator TCP Output.  Error:");
    EXPECT_EQ(mStrings::Do_you_really_want_to_cl(),
              "Do you really want to clear the error log?  This is an undoable action.");
    EXPECT_EQ(mStrings::EMailSocketError(), "EMail Socket Timeout.  This email was skipped.");
    EXPECT_EQ(mStrings::End_date_time_is_before(),
              "End date/time is before start date/time.  Please correct.");
    EXPECT_EQ(
        mStrings::Importing_User_Profiles_Will_Delete_All_Existing_User_Profiles(),
        "Importing user profiles will delete all existing user profiles.  Do you want to import or cancel?");
    EXPECT_EQ(mStrings::The_Import_Had_Duplicate_Email_Addresses(),
              "The Import had duplicate email addresses.  Duplicates were ignored.");
}

TEST_F(mStringsCases, TheOneTrailingBlankStays) {
    EXPECT_EQ(mStrings::kOldEmailMessage(), "EMail not sent.  Old message time limit was ");
    // Shows why the blank at the end matters: the time is appended directly, and without the blank
    // the result would read "was2026-12-14".
    EXPECT_EQ(mStrings::kOldEmailMessage() + "2026-12-14 05:00:00",
              "EMail not sent.  Old message time limit was 2026-12-14 05:00:00");
}

// These pieces are meant to be joined to other text, and the joining code has to put in the blank:
// "Created:" followed directly by a date would run together. kOldEmailMessage, tested above, is
// the case that brings its own.
TEST_F(mStringsCases, FragmentsHaveNoBlankAtEitherEnd) {
    EXPECT_EQ(mStrings::ports_available(), "ports available.");
    EXPECT_EQ(mStrings::is_NOT_available(), "is NOT available.");
    EXPECT_EQ(mStrings::Unrecognized_Sensor_Data(), "Unrecognized Sensor Data:");
    EXPECT_EQ(mStrings::Server_Error_Code(), "Server Error Code:");
    EXPECT_EQ(mStrings::Created(), "Created:");
}

TEST_F(mStringsCases, MenuTextsKeepTheirAccessKeyAmpersand) {
    // In Qt menus the ampersand is not shown but marks the next character as the access key: C for
    // Copy, t for Cut, A for Select All. The seven marked letters here are all different.
    EXPECT_EQ(mStrings::Copy(), "&Copy");
    EXPECT_EQ(mStrings::Cut(), "Cu&t");
    EXPECT_EQ(mStrings::Edit(), "&Edit");
    EXPECT_EQ(mStrings::File(), "&File");
    EXPECT_EQ(mStrings::Paste(), "&Paste");
    EXPECT_EQ(mStrings::Select_All(), "Select &All");
    EXPECT_EQ(mStrings::Undo(), "&Undo");
    // Redo and Help have no access key, so adding an ampersand for the sake of uniformity would
    // break the test.
    EXPECT_EQ(mStrings::Redo(), "Redo");
    EXPECT_EQ(mStrings::Help(), "Help");
}

TEST_F(mStringsCases, TheSupportAddressSitsInsideTheLogSentence) {
    const QString address = QLatin1String(kSupportEmailAddress);
    // Without this check the comparison below would also hold for a blank address, since both
    // sides use the same constant.
    EXPECT_TRUE(address.contains(u'@'));
    EXPECT_EQ(mStrings::Please_Email_this_file_t(),
              "Please Email this file to Ombrel at " + address + ".  Thank you.");
}

// Each pair shares one default text under two keys. Replacing one function by the other would look
// the same in the default language but lose the separate translation.
TEST_F(mStringsCases, SharedDefaultsKeepSeparateKeys) {
    EXPECT_EQ(mStrings::EndTime(), "End");
    EXPECT_EQ(mStrings::End_(), "End");
    EXPECT_EQ(mStrings::AllClearEnter(), "No Lightning Detected");
    EXPECT_EQ(mStrings::No_Lightning_Detected(), "No Lightning Detected");
    EXPECT_EQ(mStrings::Fail(), "Kestrow System Is Not Working");
    EXPECT_EQ(mStrings::SubjectSystemFailure(), "Kestrow System Is Not Working");

    // One key of each pair gets a German text; the other must go on returning the default when
    // asked for German.
    LocalizedStrings::setTranslation("de", "mStrings.EndTime", "Ende");
    LocalizedStrings::setTranslation("de", "mStrings.AllClearEnter", "Kein Blitz");
    LocalizedStrings::setTranslation("de", "mStrings.SubjectSystemFailure", "Ausfall");
    EXPECT_EQ(mStrings::EndTime("de"), "Ende");
    EXPECT_EQ(mStrings::End_("de"), "End");
    EXPECT_EQ(mStrings::AllClearEnter("de"), "Kein Blitz");
    EXPECT_EQ(mStrings::No_Lightning_Detected("de"), "No Lightning Detected");
    EXPECT_EQ(mStrings::SubjectSystemFailure("de"), "Ausfall");
    EXPECT_EQ(mStrings::Fail("de"), "Kestrow System Is Not Working");
}

TEST_F(mStringsCases, NamesKeepTheirCaseInTheKey) {
    LocalizedStrings::setTranslation("xx", "mStrings.ID", "id-key");
    // Stored after the right entry on purpose: if keys were compared without regard to case, this
    // would overwrite "id-key" and the lookup would return "wrong".
    LocalizedStrings::setTranslation("xx", "mStrings.Id", "wrong");
    LocalizedStrings::setTranslation("xx", "mStrings.error", "lower");
    LocalizedStrings::setTranslation("xx", "mStrings.Error", "wrong");
    // The leading k belongs to the key, just as it does to the function name.
    LocalizedStrings::setTranslation("xx", "mStrings.k10Hours", "ten");
    EXPECT_EQ(mStrings::ID("xx"), "id-key");
    EXPECT_EQ(mStrings::error("xx"), "lower");
    EXPECT_EQ(mStrings::k10Hours("xx"), "ten");
}

// The messages page tells its templates apart by caption without regard to case.
TEST_F(mStringsCases, TemplateTabTextsDifferWithoutRegardToCase) {
    // The default texts are compared, as no translation is stored. A translation that gives two of
    // these the same caption is not covered here.
    const QStringList tabs = {
        mStrings::Alarm(),       mStrings::AlarmExit(),          mStrings::Caution(),
        mStrings::CautionExit(), mStrings::AlarmState(),         mStrings::Warning(),
        mStrings::WarningExit(), mStrings::SystemFailureEnter(), mStrings::SystemFailureRecover()};
    // Lower-casing first makes captions that differ only in case equal, so that
    // removeDuplicates(), which does regard case, merges them.
    QStringList lower;
    for (const QString& tab : tabs)
        lower << tab.toLower();
    lower.removeDuplicates();
    // Nine captions go in, so 8 would mean that two of them coincide. Adding a caption to the list
    // means raising this number too.
    EXPECT_EQ(lower.size(), 9);
}

} // namespace
