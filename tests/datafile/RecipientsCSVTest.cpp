/*
 * Tests the export of recipients to CSV and the import that replaces them, against an open data
 * file and with dialog answers queued in advance. Export is compared byte by byte. Import first
 * reads and checks the whole file, then asks for confirmation, and only then replaces the stored
 * rows in one transaction, so tests look at the outcome, the rows left behind and the dialogs
 * shown. Answers and file names must be queued before the call that asks for them. The overloads
 * taking a path skip the file dialog, and those taking a QObject pointer open it.
 */
#include "DataFileFixture.h"

#include "datafile/RecipientsCSV.h"
#include "datafile/clsT_UserProfile.h"
#include "records/PXR_Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <unistd.h>

using gDataFile::clsT_UserProfile;
namespace CSV = gDataFile::RecipientsCSV;
using Outcome = CSV::ImportResult::Outcome;

namespace {

// The column order is part of the export format, and BadRow addresses cells by their position in
// it, counted from 0. There are no minute columns, so a window passes through a file as whole
// hours only.
const QByteArray kHeader =
    "Email,UseShortVersion,UseHTML,AlarmEnter,AlarmExit,WarningEnter,WarningExit,CautionEnter,CautionExit,"
    "FailureEnter,FailureExit,AlarmStatusFrequency,Sunday,Monday,Tuesday,Wednesday,Thursday,Friday,Saturday,"
    "SundayBegin,SundayEnd,MondayBegin,MondayEnd,TuesdayBegin,TuesdayEnd,WednesdayBegin,WednesdayEnd,"
    "ThursdayBegin,ThursdayEnd,FridayBegin,FridayEnd,SaturdayBegin,SaturdayEnd,TestEmail";
// The values of a new recipient after its address.
const QByteArray kDefaults =
    "False,False,True,True,True,True,True,True,True,True,0,True,True,True,True,True,True,True,"
    "0,23,0,23,0,23,0,23,0,23,0,23,0,23,False";

const QString kImportError = QStringLiteral("Import Error");

class RecipientsCSVTest : public DataFileFixture {
protected:
    // Each call gets a new numbered name, so a test can hold several files. Opening without text
    // mode keeps the line ends as given, and the file is closed, and so fully written, when f goes
    // out of scope.
    QString file(const QByteArray& content) {
        const QString path = dir.filePath(QStringLiteral("profiles %1.csv").arg(++files));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    QByteArray read(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // Without an edit the recipient keeps all defaults. The check is needed because calling an
    // empty std::function throws.
    void store(const QString& address, const std::function<void(clsT_UserProfile&)>& edit = {}) {
        clsT_UserProfile p;
        p.sEmail = address;
        if (edit)
            edit(p);
        p.Save();
    }
    QStringList addresses() {
        QStringList out;
        for (const auto& p : clsT_UserProfile::List())
            out << p->sEmail;
        return out;
    }
    // The import after a confirmation.
    CSV::ImportResult import(const QString& path) {
        // Queued first, because the question comes up while the import is still running.
        dialogs.queueAnswer(DialogService::kAction);
        return CSV::ImportUserProfiles(path);
    }
    // Every dialog shown so far, in order, as "message / explanation". A list with a single error
    // entry therefore also proves that no confirmation was asked.
    QStringList explanations() const {
        QStringList out;
        for (const auto& m : dialogs.asked)
            out << m.message + " / " + m.explanation;
        return out;
    }

    // The folder and its files vanish with the fixture object, which GoogleTest creates anew for
    // each test.
    QTemporaryDir dir;
    int files = 0;
};

TEST_F(RecipientsCSVTest, ExportWritesTheHeaderAndOneLinePerRecipient) {
    const QString empty = dir.filePath("empty.csv");
    CSV::ExportUserProfiles(empty);
    // An empty table still yields the header, so the result can be imported again.
    EXPECT_EQ(read(empty), kHeader + "\r\n");

    // The window 08:30 to 17:15 appears in the expected line as 8,17: the export drops the
    // minutes.
    store("a@b.com", [](clsT_UserProfile& p) {
        p.iMondayBegin = 8;
        p.iMondayBeginMinutes = 30;
        p.iMondayEnd = 17;
        p.iMondayEndMinutes = 15;
    });
    const QString path = dir.filePath("one.csv");
    CSV::ExportUserProfiles(path);
    EXPECT_EQ(read(path),
              kHeader + "\r\n" +
                  "a@b.com,False,False,True,True,True,True,True,True,True,True,0,True,True,True,True,"
                  "True,True,True,0,23,8,17,0,23,0,23,0,23,0,23,0,23,False\r\n");
}

TEST_F(RecipientsCSVTest, ExportFollowsAddressOrderAndWritesEveryValue) {
    // This recipient is stored first but expected last, which shows that the lines follow the
    // address and not the order of storing.
    store("b@x.com", [](clsT_UserProfile& p) {
        p.bUseShortVersion = p.bUseHTML = p.bTestEmail = true;
        p.bWarningExit = false;
        p.bThursday = false;
        p.iAlarmStatusFrequency = 25;
        p.iSaturdayBegin = 6;
        p.iSaturdayEnd = 7;
    });
    store("Z@x.com");
    const QString path = dir.filePath("two.csv");
    CSV::ExportUserProfiles(path);
    EXPECT_EQ(read(path),
              kHeader + "\r\nZ@x.com," + kDefaults + "\r\n" +
                  "b@x.com,True,True,True,True,True,False,True,True,True,True,25,True,True,True,True,"
                  "False,True,True,0,23,0,23,0,23,0,23,0,23,0,23,6,7,True\r\n");
}

TEST_F(RecipientsCSVTest, ReimportKeepsTheValuesAndWholeHours) {
    store("a@b.com", [](clsT_UserProfile& p) {
        p.bUseHTML = true;
        p.bCautionEnter = false;
        p.iAlarmStatusFrequency = 10;
        p.iMondayBegin = 8;
        p.iMondayBeginMinutes = 30;
        p.iMondayEnd = 17;
        p.iMondayEndMinutes = 15;
    });
    store("C@b.com", [](clsT_UserProfile& p) { p.bTestEmail = true; });
    // Remembered so that a higher id afterwards proves the row was deleted and stored anew, not
    // updated in place.
    const qint64 oldId = clsT_UserProfile::FindByEMail("a@b.com")->iUserProfile_ID;
    const QString path = dir.filePath("round.csv");
    CSV::ExportUserProfiles(path);

    const CSV::ImportResult result = import(path);
    EXPECT_EQ(result.outcome, Outcome::Imported);
    EXPECT_EQ(result.imported, 2);
    EXPECT_EQ(addresses(), (QStringList{"C@b.com", "a@b.com"}));
    const auto a = clsT_UserProfile::FindByEMail("a@b.com");
    EXPECT_GT(a->iUserProfile_ID, oldId);
    EXPECT_TRUE(a->bUseHTML);
    EXPECT_FALSE(a->bCautionEnter);
    EXPECT_EQ(a->iAlarmStatusFrequency, 10);
    EXPECT_EQ(a->iMondayBegin, 8);
    EXPECT_EQ(a->iMondayBeginMinutes, 0);
    EXPECT_EQ(a->iMondayEnd, 17);
    // The file knows hours only, so the end hour is read as a whole one. 08:30 to 17:15 comes back
    // as 08:00 to 17:59, which keeps the original window inside the new one.
    EXPECT_EQ(a->iMondayEndMinutes, 59);
    EXPECT_TRUE(clsT_UserProfile::FindByEMail("C@b.com")->bTestEmail);
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, "Replace Existing User Profiles?");
    EXPECT_EQ(
        dialogs.asked[0].explanation,
        "Importing user profiles will delete all existing user profiles.  Do you want to import or cancel?");
    EXPECT_EQ(dialogs.asked[0].actionCaption, "Import");
    EXPECT_EQ(dialogs.asked[0].cancelCaption, "Cancel");
    EXPECT_EQ(dialogs.asked[0].icon, DialogService::Icon::Caution);
}

TEST_F(RecipientsCSVTest, HeaderNamesIgnoreCaseAndOrderAndTheLaterDuplicateWins) {
    // Email first, the rest reversed and in small letters, an extra column, UseHTML twice.
    QList<QByteArray> names = kHeader.split(',');
    QList<QByteArray> values = ("x@y.com," + kDefaults).split(',');
    // Differs from the default, so the later USEHTML cell has something to override.
    values[2] = "True"; // UseHTML
    QByteArray header = "Email", row = "x@y.com";
    // Runs backwards and stops at 1, since Email at index 0 already stands in front. Each name
    // moves together with its value, so the reader can only get them right by name.
    for (qsizetype i = names.size() - 1; i >= 1; --i) {
        header += "," + names[i].toLower();
        row += "," + values[i];
    }
    header += ",Notes,USEHTML";
    row += ",anything,false";
    // The lines end in a bare line feed here, which the reader takes as well as the usual pair.
    EXPECT_EQ(import(file(header + "\n" + row + "\n")).outcome, Outcome::Imported);
    const auto p = clsT_UserProfile::FindByEMail("x@y.com");
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->bUseHTML);
    EXPECT_TRUE(p->bAlarmEnter);
    // SaturdayEnd has moved from near the end of the row to near its start. Reading by position
    // would not give 23.
    EXPECT_EQ(p->iSaturdayEnd, 23);
}

TEST_F(RecipientsCSVTest, CellFormsTheReaderAccepts) {
    // The first five flags spell true in different ways, the next five spell false, with the empty
    // cell among the latter.
    const QByteArray row1 = "a@x.com,TRUE,t,1,true,True,0,False,f,,FALSE,5,"
                            "True,True,True,True,True,True,True,7,8,0,23,0,23,0,23,0,23,0,23,0,23,False";
    const QByteArray row2 = "  b@x.com  ,False,False"; // a short row: the rest reads as False and 0
    // The blank line between the rows is skipped. Taken as a row it would have an empty address,
    // and the whole file would be refused.
    ASSERT_EQ(import(file(kHeader + "\r\n" + row1 + "\r\n\r\n" + row2 + "\r\n")).outcome, Outcome::Imported);
    const auto a = clsT_UserProfile::FindByEMail("a@x.com");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->bUseShortVersion && a->bUseHTML && a->bAlarmEnter && a->bAlarmExit && a->bWarningEnter);
    EXPECT_FALSE(a->bWarningExit || a->bCautionEnter || a->bCautionExit || a->bFailureEnter ||
                 a->bFailureExit);
    EXPECT_EQ(a->iAlarmStatusFrequency, 5);
    EXPECT_EQ(a->iSundayBegin, 7);
    const auto b = clsT_UserProfile::FindByEMail("b@x.com");
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->bAlarmEnter || b->bSunday || b->bTestEmail);
    // A missing cell is not given the default of a new recipient, which would be 23 here.
    EXPECT_EQ(b->iSaturdayEnd, 0);
}

TEST_F(RecipientsCSVTest, DuplicateKeysAreSkippedAndReported) {
    // The third row repeats the first address but with TestEmail set to True, so the flag shows
    // which of the two was kept. The replacement works on a copy and matches only at the end, the
    // one place where False follows a 0,23 pair.
    const QByteArray file1 = kHeader + "\r\ndup@x.com," + kDefaults + "\r\nDup@x.com," + kDefaults +
                             "\r\ndup@x.com," + QByteArray(kDefaults).replace("0,23,False", "0,23,True") +
                             "\r\n";
    const CSV::ImportResult result = import(file(file1));
    EXPECT_EQ(result.outcome, Outcome::Imported);
    EXPECT_EQ(result.imported, 2);
    EXPECT_EQ(result.duplicates, 1);
    // Addresses differing in letter case are separate keys here, unlike in the move from the
    // preferences, which merges them.
    EXPECT_EQ(addresses(), (QStringList{"Dup@x.com", "dup@x.com"}));
    EXPECT_FALSE(clsT_UserProfile::FindByEMail("dup@x.com")->bTestEmail);
    ASSERT_EQ(dialogs.asked.size(), 2);
    EXPECT_EQ(
        explanations()[1],
        "Duplicate EMail Addresses / The Import had duplicate email addresses.  Duplicates were ignored.");
}

// Import replaces the table, so a file without rows is valid and leaves nobody.
TEST_F(RecipientsCSVTest, AHeaderOnlyFileEmptiesTheTable) {
    store("old@x.com");
    EXPECT_EQ(import(file(kHeader + "\r\n")).outcome, Outcome::Imported);
    EXPECT_TRUE(addresses().isEmpty());
    EXPECT_EQ(dialogs.asked.size(), 1); // the confirmation only
}

TEST_F(RecipientsCSVTest, DecliningChangesNothing) {
    store("old@x.com");
    // One answer serves two imports: the first is cancelled by it, the second finds no answer
    // waiting.
    dialogs.queueAnswer(DialogService::kCancel);
    EXPECT_EQ(CSV::ImportUserProfiles(file(kHeader + "\r\nnew@x.com," + kDefaults + "\r\n")).outcome,
              Outcome::Cancelled);
    // Escape answers no button at all.
    EXPECT_EQ(CSV::ImportUserProfiles(file(kHeader + "\r\nnew@x.com," + kDefaults + "\r\n")).outcome,
              Outcome::Cancelled);
    EXPECT_EQ(addresses(), QStringList{"old@x.com"});
}

TEST_F(RecipientsCSVTest, AMissingColumnImportsNothing) {
    store("old@x.com");
    QByteArray header = kHeader;
    // The name goes together with its comma, and the row loses its last cell too. Header and row
    // still match in length, so the missing column is the only thing wrong.
    header.chop(QByteArray(",TestEmail").size());
    QByteArray row = "new@x.com," + kDefaults;
    row.chop(QByteArray(",False").size());
    // No answer is queued, because the refusal has to come before any question.
    const CSV::ImportResult result = CSV::ImportUserProfiles(file(header + "\r\n" + row + "\r\n"));
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(explanations(), QStringList{"Import Error / There was a KeyNotFoundException error during the "
                                          "import.  Nothing was imported."});
    EXPECT_EQ(addresses(), QStringList{"old@x.com"});
}

struct BadRow {
    const char* name;
    // Counted from 0 in the order of kHeader, so 22 is MondayEnd.
    int column; // the cell of the second row that is spoiled
    QByteArray cell;
    QString problem;
};

class BadRowTest : public RecipientsCSVTest, public ::testing::WithParamInterface<BadRow> {};

// The first row is good and must not be stored either. Rows are counted from 1 without the header,
// which makes the spoiled one Row 2.
TEST_P(BadRowTest, OneBadRowImportsNothingAndNamesTheRow) {
    store("old@x.com");
    QList<QByteArray> cells = ("second@x.com," + kDefaults).split(',');
    cells[GetParam().column] = GetParam().cell;
    const QByteArray content = kHeader + "\r\nfirst@x.com," + kDefaults + "\r\n" + cells.join(',') + "\r\n";
    const CSV::ImportResult result = CSV::ImportUserProfiles(file(content));
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(explanations(),
              QStringList{"Import Error / Row 2: " + GetParam().problem + "  Nothing was imported."});
    EXPECT_EQ(addresses(), QStringList{"old@x.com"});
}

// The limits are probed just outside. The long address has 250 + 6 = 256 characters against 254
// allowed, and 1441 is one minute more than a day. A number too large to hold is reported as not
// being a whole number, not as out of range. The line break sits inside quotes, so that cell still
// belongs to Row 2.
INSTANTIATE_TEST_SUITE_P(
    Rows, BadRowTest,
    ::testing::Values(
        BadRow{"NotAnAddress", 0, "second at x.com", "\"Email\" is not a valid e-mail address."},
        BadRow{"EmptyAddress", 0, "", "\"Email\" is not a valid e-mail address."},
        BadRow{"Apostrophe", 0, "o'brien@x.com", "\"Email\" is not a valid e-mail address."},
        BadRow{"SqlLooking", 0, "x@y.com'); DROP TABLE t_userprofiles; --",
               "\"Email\" is not a valid e-mail address."},
        BadRow{"LineBreakInQuotes", 0, "\"a@x.com\r\nRCPT TO:<b@y.com>\"",
               "\"Email\" is not a valid e-mail address."},
        BadRow{"TooLong", 0, QByteArray(250, 'a') + "@x.com", "\"Email\" is longer than 254 characters."},
        BadRow{"HourAbove23", 22, "24", "\"MondayEnd\" must be a whole hour from 0 to 23."},
        BadRow{"NegativeHour", 19, "-1", "\"SundayBegin\" must be a whole hour from 0 to 23."},
        BadRow{"FractionalHour", 21, "7.5", "\"MondayBegin\" must be a whole number."},
        BadRow{"LettersForANumber", 21, "eight", "\"MondayBegin\" must be a whole number."},
        BadRow{"NegativeFrequency", 11, "-5",
               "\"AlarmStatusFrequency\" must be a number of minutes from 0 to 1440."},
        BadRow{"HugeFrequency", 11, "99999999999999999999",
               "\"AlarmStatusFrequency\" must be a whole number."},
        BadRow{"FrequencyAboveADay", 11, "1441",
               "\"AlarmStatusFrequency\" must be a number of minutes from 0 to 1440."},
        BadRow{"UnknownFlag", 3, "yes", "\"AlarmEnter\" must be True or False."}),
    [](const ::testing::TestParamInfo<BadRow>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(RecipientsCSVTest, AFileAbove10MBIsNotRead) {
    store("old@x.com");
    const QString path = file(kHeader + "\r\n");
    QFile f(path);
    // One byte over the limit. The file still starts with a valid header, so its size is the only
    // reason to refuse it.
    ASSERT_TRUE(f.resize(10 * 1024 * 1024 + 1));
    EXPECT_EQ(CSV::ImportUserProfiles(path).outcome, Outcome::Refused);
    EXPECT_EQ(explanations(), QStringList{"Import Error / The file is larger than 10 MB and was not read.  "
                                          "Nothing was imported."});
    EXPECT_EQ(addresses(), QStringList{"old@x.com"});
}

TEST_F(RecipientsCSVTest, AFolderIsNotReadable) {
    EXPECT_EQ(CSV::ImportUserProfiles(dir.path()).outcome, Outcome::Refused);
    EXPECT_EQ(explanations(),
              QStringList{"Import Error / The file could not be read.  Nothing was imported."});
}

TEST_F(RecipientsCSVTest, AFailedStoreRollsBackTheWholeImport) {
    store("old@x.com");
    // A temporary trigger belongs to this connection and is not kept in the data file. It lets the
    // insert of one address fail after another row has already gone in.
    db().SQLExecute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON t_userprofiles "
                    "WHEN NEW.EMail = 'refused@x.com' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ASSERT_FALSE(db().Error());
    const QByteArray content = kHeader + "\r\nfirst@x.com," + kDefaults + "\r\nfirst@x.com," + kDefaults +
                               "\r\nrefused@x.com," + kDefaults + "\r\n";
    const CSV::ImportResult result = import(file(content));
    EXPECT_EQ(result.outcome, Outcome::Failed);
    // The repeated row was counted before the failure, and the count is reported even though
    // nothing was stored.
    EXPECT_EQ(result.duplicates, 1);
    const QStringList shown = explanations();
    // The confirmation, the error and the note about duplicates, in that order.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[1],
              "Import Error / There was a PXR_ActiveRecord.DatabaseException error during the import.  "
              "Nothing was imported.");
    EXPECT_TRUE(shown[2].startsWith("Duplicate EMail Addresses"));
    // The old row was to be replaced, so its presence shows that the rollback covers the deletion
    // as well as the inserts.
    EXPECT_EQ(addresses(), QStringList{"old@x.com"});
    // A transaction left open would swallow whatever is saved next.
    EXPECT_EQ(db().TransactionLevel(), 0);
}

// A second name of the data file in another folder is the data file all the same: the
// export command refuses it with the data folder's own words and writes nothing.
TEST_F(RecipientsCSVTest, TheExportCommandRefusesASecondNameOfTheDataFile) {
    store("a@x.com");
    const QString linked = dir.filePath("recipients.csv");
    // A hard link gives one file two names with nothing in the paths to connect them, so comparing
    // paths could not detect it. Both folders must be on the same file system for the call to
    // succeed.
    ASSERT_EQ(::link(QFile::encodeName(dataFilePath()).constData(), QFile::encodeName(linked).constData()),
              0);
    // Only its size: a descriptor of the live file opened here would drop SQLite's locks.
    const qint64 size = QFileInfo(dataFilePath()).size();
    dialogs.queueFileName(linked);
    // The cast picks the overload that asks for a file name, and the null pointer stands for no
    // parent.
    EXPECT_FALSE(CSV::ExportUserProfiles(static_cast<QObject*>(nullptr)));
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].message, "The data folder cannot be used here.");
    EXPECT_EQ(QFileInfo(linked).size(), size);
    EXPECT_EQ(addresses(), QStringList{"a@x.com"});
}

TEST_F(RecipientsCSVTest, TheCommandsAskForTheFile) {
    store("a@x.com");
    // No file name is queued, which counts as closing the dialog: the command reports false.
    EXPECT_FALSE(CSV::ExportUserProfiles(static_cast<QObject*>(nullptr)));
    const QString path = dir.filePath("chosen.csv");
    dialogs.queueFileName(path);
    EXPECT_TRUE(CSV::ExportUserProfiles(static_cast<QObject*>(nullptr)));
    EXPECT_TRUE(read(path).startsWith(kHeader + "\r\na@x.com,"));
    // Only the name is suggested: the dialog opens where file dialogs open, never in the data
    // folder.
    EXPECT_EQ(dialogs.fileRequests.last().suggestedName, CSV::SuggestedFileName());

    // Without a file there is nothing to confirm, so the import ends as cancelled.
    EXPECT_EQ(CSV::ImportUserProfiles(static_cast<QObject*>(nullptr)).outcome, Outcome::Cancelled);
    dialogs.queueFileName(path);
    // The import asks twice, first for the file and then for the confirmation, so both answers
    // have to be waiting.
    dialogs.queueAnswer(DialogService::kAction);
    EXPECT_EQ(CSV::ImportUserProfiles(static_cast<QObject*>(nullptr)).outcome, Outcome::Imported);
    EXPECT_EQ(addresses(), QStringList{"a@x.com"});
}

} // namespace
