/*
 * Drives the recipient export and import with real CSV files, then checks the file's bytes, the
 * stored addresses, the list on screen and the message boxes. A test fills the store, opens the
 * window, queues the answers its dialogs will need and last calls the button's handler, which asks
 * for them while it runs. An export reduces times to whole hours, and a confirmed import replaces
 * the stored recipients at once, without OK. A refused or cancelled import has to leave the store
 * as it was.
 */
#include "NotificationWindowFixture.h"

#include "app/controls/AlternatingList.h"
#include "datafile/clsT_UserProfile.h"
#include "platform/FileDialogFolder.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

namespace {

// The 34 columns in the order an export writes them. TestEmail comes last, so cutting the final 10
// characters, ",TestEmail", gives a header that lacks just that column.
const QByteArray kHeader =
    "Email,UseShortVersion,UseHTML,AlarmEnter,AlarmExit,WarningEnter,WarningExit,CautionEnter,CautionExit,"
    "FailureEnter,FailureExit,AlarmStatusFrequency,Sunday,Monday,Tuesday,Wednesday,Thursday,Friday,Saturday,"
    "SundayBegin,SundayEnd,MondayBegin,MondayEnd,TuesdayBegin,TuesdayEnd,WednesdayBegin,WednesdayEnd,"
    "ThursdayBegin,ThursdayEnd,FridayBegin,FridayEnd,SaturdayBegin,SaturdayEnd,TestEmail";
// A new recipient's values after its address.
const QByteArray kDefaults =
    "False,False,True,True,True,True,True,True,True,True,0,True,True,True,True,True,True,"
    "True,0,23,0,23,0,23,0,23,0,23,0,23,0,23,False";

class RecipientsFileTest : public NotificationWindowFixture {
protected:
    // Writes a new file, "in 1.csv", then "in 2.csv", and returns its path. Without
    // QIODevice::Text the bytes go out unchanged, so the line ends under test stay as given. The
    // QFile closes at the end of the scope, which flushes it before the import reads it.
    QString file(const QByteArray& content) {
        const QString path = dir.filePath(QStringLiteral("in %1.csv").arg(++files));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    QByteArray read(const QString& path) const {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // Stores b, a, B, which is not the order expected back: by character code "B" (66) comes
    // before "a" (97) and "b" (98). The 7:30 start and the 20:15 end have minutes for the file to
    // lose.
    void storeThree() {
        store("b@x.com", [](auto& p) {
            p.bTestEmail = true;
            p.iMondayBegin = 7;
            p.iMondayBeginMinutes = 30;
        });
        store("a@x.com", [](auto& p) {
            p.iAlarmStatusFrequency = 5;
            p.bSaturday = false;
        });
        store("B@x.com", [](auto& p) {
            p.bUseShortVersion = true;
            p.iSundayEnd = 20;
            p.iSundayEndMinutes = 15;
        });
    }
    // Needs the window open. With confirm false no answer is queued, either because the file is
    // refused before the question or to have the question cancelled.
    void importFile(const QString& path, bool confirm = true) {
        dialogs.queueFileName(path);
        if (confirm)
            dialogs.queueAnswer(DialogService::kAction);
        window->btnImport_Action(1);
    }

    QTemporaryDir dir;
    int files = 0;
};

TEST_F(RecipientsFileTest, ExportWritesTheHeaderAndOneRowPerRecipientInAddressOrder) {
    storeThree();
    winNotifications1& w = open();
    const QString path = dir.filePath("out.csv");
    dialogs.queueFileName(path);
    w.btnExport_Action(1);

    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    const auto& asked = dialogs.fileRequests.first();
    EXPECT_EQ(asked.title, "Save File");
    EXPECT_EQ(asked.prompt, "Save Location for the User Profile settings File");
    EXPECT_EQ(asked.suggestedName, "Kestrow Simulator User Profiles.csv");
    EXPECT_EQ(asked.initialFolder, FileDialogFolder::start());
    EXPECT_FALSE(FileDialogFolder::inDataFolder(asked.initialFolder));
    EXPECT_TRUE(asked.filter.contains("*.csv"));

    // Compared whole, so the order, the spelling of True and False and the last CR LF all count.
    // The Sunday end of 20:15 is written as 20 and the Monday start of 7:30 as 7.
    const QByteArray expected =
        kHeader + "\r\n" +
        "B@x.com,True,False,True,True,True,True,True,True,True,True,0,True,True,True,True,True,"
        "True,True,0,20,0,23,0,23,0,23,0,23,0,23,0,23,False\r\n" +
        "a@x.com,False,False,True,True,True,True,True,True,True,True,5,True,True,True,True,True,True,False,"
        "0,23,0,23,0,23,0,23,0,23,0,23,0,23,False\r\n" +
        "b@x.com,False,False,True,True,True,True,True,True,True,True,0,True,True,True,True,True,True,True,"
        "0,23,7,23,0,23,0,23,0,23,0,23,0,23,True\r\n";
    EXPECT_EQ(read(path), expected);
}

TEST_F(RecipientsFileTest, AnExportedFileImportsBackWithWholeHours) {
    storeThree();
    winNotifications1& w = open();
    const QString path = dir.filePath("round.csv");
    dialogs.queueFileName(path);
    w.btnExport_Action(1);
    // Taken before the import replaces these records. The 7:30 start comes back as 7:00, so the
    // two texts can be equal only because CopyProfile leaves minutes out; they are checked apart
    // below.
    const QString before = [] {
        QString out;
        for (const auto& p : gDataFile::clsT_UserProfile::List())
            out += p->sEmail + p->CopyProfile() + QString::number(p->bUseShortVersion) +
                   QString::number(p->bTestEmail);
        return out;
    }();

    importFile(path);
    ASSERT_EQ(dialogs.fileRequests.size(), 2);
    const auto& asked = dialogs.fileRequests.last();
    EXPECT_EQ(asked.title, "Select File");
    EXPECT_EQ(asked.prompt, "Find the User Profiles File");
    EXPECT_EQ(asked.actionCaption, "Select");
    EXPECT_EQ(asked.cancelCaption, "Cancel");
    EXPECT_EQ(boxes().last(),
              "Replace Existing User Profiles? / Importing user profiles will delete all existing "
              "user profiles.  Do you want to import or cancel?");

    EXPECT_EQ(listed(), (QStringList{"B@x.com", "a@x.com", "b@x.com"}));
    EXPECT_EQ(selectedRow(), 0);
    QString after;
    for (const auto& p : gDataFile::clsT_UserProfile::List()) {
        after += p->sEmail + p->CopyProfile() + QString::number(p->bUseShortVersion) +
                 QString::number(p->bTestEmail);
        // The file has no minutes, so the import fills them in: 0 for a start and 59 for an end,
        // which makes an end hour of 20 mean 20:59.
        EXPECT_EQ(p->iMondayBeginMinutes, 0);
        EXPECT_EQ(p->iSundayEndMinutes, 59);
    }
    EXPECT_EQ(after, before);
}

TEST_F(RecipientsFileTest, DuplicateRowsAreSkippedAndReportedOnce) {
    store("old@x.com");
    winNotifications1& w = open();
    importFile(
        file(kHeader + "\r\na@x.com," + kDefaults + "\r\n\r\nA@x.com\r\na@x.com," + kDefaults + "\r\n"));
    EXPECT_EQ(listed(), (QStringList{"A@x.com", "a@x.com"}));
    EXPECT_EQ(
        boxes().count("Duplicate EMail Addresses / The Import had duplicate email addresses.  Duplicates "
                      "were ignored."),
        1);
    EXPECT_EQ(w.selectedUserProfile()->sEmail, "A@x.com");
}

// A heading written by one program and rows added by another: every line end counts, of
// whichever kind, and a stray CR inside a line is no line end.
TEST_F(RecipientsFileTest, AFileWithMixedLineEndsImportsEveryRow) {
    store("old@x.com");
    winNotifications1& w = open();
    // The line ends are CR LF, LF, LF, the empty line's LF, CR LF, and none after the last row.
    // The exact list of boxes shows that neither the empty line nor the missing end raises a
    // message.
    importFile(file(kHeader + "\r\na@x.com," + kDefaults + "\nb@x.com," + kDefaults + "\n\nc@x.com," +
                    kDefaults + "\r\nd@x.com," + kDefaults));
    EXPECT_EQ(boxes(),
              QStringList{"Replace Existing User Profiles? / Importing user profiles will delete all "
                          "existing user profiles.  Do you want to import or cancel?"});
    EXPECT_EQ(listed(), (QStringList{"a@x.com", "b@x.com", "c@x.com", "d@x.com"}));
    EXPECT_EQ(storedAddresses(), (QStringList{"a@x.com", "b@x.com", "c@x.com", "d@x.com"}));
    EXPECT_EQ(w.selectedUserProfile()->sEmail, "a@x.com");
}

struct RefusedFile {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    QByteArray content;
    QString explanation;
};

class RefusedFileTest : public RecipientsFileTest, public ::testing::WithParamInterface<RefusedFile> {};

TEST_P(RefusedFileTest, ChangesNothingAndSaysWhy) {
    store("old@x.com");
    winNotifications1& w = open();
    w.btnEmailDelete->click(); // an unsaved edit the refused import must not drop
    // The file is refused before the question, so no answer is queued and the error is the only
    // box.
    importFile(file(GetParam().content), false);
    EXPECT_EQ(boxes(), QStringList{"Import Error / " + GetParam().explanation});
    EXPECT_EQ(storedAddresses(), QStringList{"old@x.com"});
    EXPECT_EQ(listed(), QStringList());
    EXPECT_EQ(w.deletedUserProfiles().size(), 1u);
}

// Rows count from 1 after the header. HourOf24 replaces the defaults' last 10 characters,
// "0,23,False", so that SaturdayBegin is 24; its good first row must not be imported either. The
// binary content states its length, 16, because a plain string would end at its first NUL.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFileTest,
    ::testing::Values(
        RefusedFile{"HourOf24",
                    kHeader + "\r\nb@x.com," + kDefaults + "\r\nc@x.com," +
                        kDefaults.left(kDefaults.size() - 10) + "24,23,False\r\n",
                    "Row 2: \"SaturdayBegin\" must be a whole hour from 0 to 23.  Nothing was imported."},
        RefusedFile{"MissingTestEmailColumn", kHeader.left(kHeader.size() - 10) + "\r\nb@x.com\r\n",
                    "There was a KeyNotFoundException error during the import.  Nothing was imported."},
        RefusedFile{"EmptyAddress", kHeader + "\r\n," + kDefaults + "\r\n",
                    "Row 1: \"Email\" is not a valid e-mail address.  Nothing was imported."},
        RefusedFile{"AddressWithABlank", kHeader + "\r\n\"a b@x.com\"," + kDefaults + "\r\n",
                    "Row 1: \"Email\" is not a valid e-mail address.  Nothing was imported."},
        RefusedFile{"Binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
                    "The file could not be read.  Nothing was imported."},
        RefusedFile{"Empty", "",
                    "There was a KeyNotFoundException error during the import.  Nothing was imported."}),
    [](const ::testing::TestParamInfo<RefusedFile>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(RecipientsFileTest, AFileThatCannotBeReadOrWrittenGivesAFileError) {
    store("old@x.com");
    winNotifications1& w = open();
    dialogs.queueFileName(dir.path()); // a folder, not a file
    w.btnImport_Action(1);
    dialogs.queueFileName(dir.filePath("no such folder/out.csv"));
    w.btnExport_Action(1);
    EXPECT_EQ(boxes(),
              (QStringList{"File Error / Could not read file.", "File Error / Could not write file."}));
    EXPECT_EQ(storedAddresses(), QStringList{"old@x.com"});
    EXPECT_EQ(listed(), QStringList{"old@x.com"});
}

TEST_F(RecipientsFileTest, CancelledDialogsChangeNothing) {
    store("old@x.com");
    winNotifications1& w = open();
    // No file name is queued, which stands for a cancelled file dialog. The three requests are
    // this one, the import stopped at the question, and the export.
    w.btnImport_Action(1);
    importFile(file(kHeader + "\r\n"), false); // "Cancel" to the question
    EXPECT_EQ(storedAddresses(), QStringList{"old@x.com"});
    w.btnExport_Action(1);
    EXPECT_EQ(dialogs.fileRequests.size(), 3);
}

// A header without rows is a valid file of zero recipients, while a file with no content at all is
// refused.
TEST_F(RecipientsFileTest, TheHeaderAloneRemovesEveryRecipient) {
    store("old@x.com");
    open();
    importFile(file(kHeader + "\r\n"));
    EXPECT_EQ(storedAddresses(), QStringList());
    EXPECT_EQ(listed(), QStringList());
    EXPECT_EQ(boxes().size(), 1); // the question only
}

TEST_F(RecipientsFileTest, AnExportChecksTheRecipientsFirstAndWritesNothingWhenOneFails) {
    store("bad");
    winNotifications1& w = open();
    // An unsaved edit: the stored AlarmEnter must still be 1 at the end, which shows that the
    // failed export saved nothing.
    w.chkAlarmEnter->setChecked(false);
    w.btnExport_Action(1);
    EXPECT_TRUE(dialogs.fileRequests.isEmpty());
    EXPECT_TRUE(w.cvsErrors->isVisibleTo(&w));
    EXPECT_EQ(w.lblError->text(), "This does not appear to be a valid email address.");
    EXPECT_EQ(stored("bad", "AlarmEnter").toInt(), 1);
}

} // namespace
