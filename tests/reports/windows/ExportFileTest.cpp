/*
 * Runs report exports end to end against a scratch data file and compares the written files byte
 * by byte. The tests put rows in through the fixture helpers, export one 2017 day through
 * ExportReportFile's Run or hand ready rows to its writers, then check the outcome's status, its
 * message texts, the file bytes and what else lies in the folder. Failure tests provoke a missing
 * table, a folder closed to new files, a file-size limit or a stop request, and check that an
 * earlier file keeps its content. The last tests need no data file: they check name and code
 * lookups and message texts directly.
 */
#include "ExportTestFixture.h"

#include "reports/windows/ReportExportFile.h"
#include "reports/windows/ReportQueries.h"
#include "strings/Localized.h"

#include <QFileDevice>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <thread>

using namespace ExportTest;
using ReportExportFile::Kind;
using ReportExportFile::Outcome;
using Status = ReportExportFile::Outcome::Status;

namespace {

// Fixture for the exports that go through Run, which takes the report name as text, so the name
// lookup is tested along with the query and the writing.
class ExportFile : public DataFile {
protected:
    // The period's ends are given as text and turned into times by At. Without goOn an empty
    // callback is passed, and the export runs to its end.
    Outcome Export(const QString& reportName, const char* start, const char* end, const QString& file,
                   const ReportExportFile::GoOn& goOn = {}) {
        return ReportExportFile::Run({reportName, file, At(start), At(end)}, goOn);
    }
    // The whole day of the fixture rows.
    Outcome ExportDay(const QString& reportName, const QString& file) {
        // Both ends count as inside the period, so the last second is 23:59:59 and a row at
        // 2017-03-02 00:00:00 falls out.
        return Export(reportName, "2017-03-01 00:00:00", "2017-03-01 23:59:59", file);
    }
};

TEST_F(ExportFile, RawCommLogGivesTheStoredCellsAndTheCodesInWords) {
    Message("2017-03-01 14:05:09", QStringLiteral("UC"));
    // Blanks around a code and its letter case do not matter to this export: " ul " is written as
    // "Sensor Battery: Low", just like "UL".
    Message("2017-03-01 14:05:10", QStringLiteral(" ul "));
    Message("2017-03-02 00:00:00", QStringLiteral("UA")); // after the period
    const QString file = FilePath(QStringLiteral("Raw Comm Log.txt"));
    const Outcome outcome = ExportDay(QStringLiteral("Raw Comm Log"), file);
    ASSERT_EQ(outcome.status, Status::Written);
    EXPECT_EQ(outcome.path, file);
    EXPECT_EQ(Bytes(file), QByteArray("comm_id\toccurred\tmsg\r\n"
                                      "1\t2017-03-01 14:05:09\tFlash Detected: Caution\r\n"
                                      "2\t2017-03-01 14:05:10\tSensor Battery: Low\r\n"));
    // The export must be the folder's single entry, so a working file left beside it would fail
    // here.
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("Raw Comm Log.txt")});
}

TEST_F(ExportFile, APeriodWithoutRowsGivesTheHeaderLineAlone) {
    // One second before the day starts, so the row must not appear.
    Message("2017-02-28 23:59:59", QStringLiteral("UC"));
    const QString file = FilePath(QStringLiteral("empty.txt"));
    ASSERT_EQ(ExportDay(QStringLiteral("raw comm log"), file).status, Status::Written);
    EXPECT_EQ(Bytes(file), QByteArray("comm_id\toccurred\tmsg\r\n"));
    // The same path is used for all three kinds, so each later export must also replace the header
    // line of the one before.
    ASSERT_EQ(ExportDay(QStringLiteral("Email Log"), file).status, Status::Written);
    EXPECT_EQ(Bytes(file), QByteArray("email_id\tfromAddress\trecipient\tgenerated\tsent\tsubject\ttextbody\t"
                                      "HTMLbody\tservercode\tservermessage\twassent\tcount\r\n"));
    ASSERT_EQ(ExportDay(QStringLiteral("Mode Report"), file).status, Status::Written);
    EXPECT_EQ(Bytes(file), QByteArray("Start\tEnd\tDescription\tDuration\r\n"));
}

TEST_F(ExportFile, FlashCountsNestAndKeepTheirOrder) {
    // One alarm message raises all three counts, because an alarm flash also counts as a warning
    // and a caution. A lone "UC" raises the Caution count alone, as the Flash Counts case further
    // down shows.
    Message("2017-03-01 10:00:00", QStringLiteral("UA"));
    const QString file = FilePath(QStringLiteral("Flash Counts.txt"));
    ASSERT_EQ(ExportDay(QStringLiteral("Flash Counts"), file).status, Status::Written);
    EXPECT_EQ(Bytes(file), QByteArray("Flash Type\tCount\r\nCaution\t1\r\nWarning\t1\r\nAlarm\t1\r\n"));
}

TEST_F(ExportFile, TimeInModeShowsTheAlarmPeriodInsideThePeriod) {
    // Mode 1 is Alarm. From 14:00:00 to 15:02:05 is 3725 seconds, written as 01h 02m 05s; modes
    // without a period still get their line, with 00s.
    ModePeriod("2017-03-01 14:00:00", "2017-03-01 15:02:05", 1, 3725);
    const QString file = FilePath(QStringLiteral("Total Minutes in Mode.txt"));
    ASSERT_EQ(ExportDay(QStringLiteral("Total Minutes in Mode"), file).status, Status::Written);
    EXPECT_EQ(Bytes(file),
              QByteArray("Mode\tTime In Mode\r\nCaution\t00s\r\nWarning\t00s\r\nAlarm\t01h 02m 05s\r\n"));
}

// One fixture day with a row of every table, and each kind's whole file.
struct KindCase {
    // Used twice: as the report name handed to the export and, without its blanks, as the name of
    // the test.
    const char* reportName;
    QByteArray bytes;
};

class ExportEachKind : public ExportFile, public ::testing::WithParamInterface<KindCase> {
protected:
    // The order of the inserts is part of the expected files, since it fixes the ids: the three
    // messages become comm_id 1 to 3, and the two log lines log_id 2 and 3. A new row put between
    // them shifts the ids in the cases below.
    void SetUp() override {
        ExportFile::SetUp();
        Message("2017-03-01 14:05:09", QStringLiteral("UC"));
        Message("2017-03-01 14:05:11", QStringLiteral("ur"));
        // A message without a code is still exported: the comm log writes its label with nothing
        // after it, and the Mode Report gives it a line with an empty description.
        Message("2017-03-01 14:05:12", QString());
        // A damaged time that still lies inside the day's text range, and a missing one: both
        // are left out of every kind.
        Exec(QStringLiteral("INSERT INTO t_comm (occurred, location, msg, isTest) VALUES "
                            "('2017-03-01 14:05:1x', '', 'UA', 0), (NULL, '', 'UA', 0)"));
        // 14:05:09 to 15:07:14 is 3725 seconds, so the duration cell and the Caution total both
        // read 01h 02m 05s.
        ModePeriod("2017-03-01 14:05:09", "2017-03-01 15:07:14", 3, 3725);
        // A period that is still open has no stop. Its End cell stays empty, while its stored
        // duration of 0 is written as 00s, unlike the empty duration cell of a flash.
        ModePeriod("2017-03-01 23:00:00", nullptr, 1, 0);
        // This line must show up in two exports, Error Log and System Settings, while the next one
        // belongs to Error Log alone. Its quotes, percent sign and backslash check that cells are
        // written without quoting or escaping.
        LogLine("2017-03-01 08:00:00", QStringLiteral("System Settings: Location \"Nord\" 100% C:\\x_y"));
        LogLine("2017-03-01 09:00:00", QStringLiteral("Serial port opened"));
        Transition("2017-03-01 10:00:00", QStringLiteral("Caution Mode Entered"));
        // The sent time and the HTML body are left unset on purpose of the expected line, where
        // both cells are empty.
        gDataFile::clsT_EMail mail;
        mail.sFromAddress = QStringLiteral("station@example.org");
        mail.sRecipient = QStringLiteral("ops@example.org");
        mail.dtmGenerated = At("2017-03-01 12:00:00");
        mail.sSubject = QStringLiteral("Blitz \u00ABNord\u00BB");
        mail.sTextBody = QStringLiteral("Line 1\r\nLine 2\tend\nLine 3\r");
        mail.iServerCode = 250;
        mail.sServermessage = QStringLiteral("OK");
        mail.bWasSent = true;
        mail.iCount = 1;
        mail.Save();
    }
};

TEST_P(ExportEachKind, WritesItsWholeFile) {
    const QString file = FilePath(QStringLiteral("export.txt"));
    // One file name serves all kinds, so the content depends on the report name alone.
    const Outcome outcome = ExportDay(QLatin1String(GetParam().reportName), file);
    ASSERT_EQ(outcome.status, Status::Written) << outcome.reason.toStdString();
    EXPECT_EQ(Bytes(file), GetParam().bytes);
}

// The Mode Report shows times to the minute, so the flashes at 14:05:09, 14:05:11 and 14:05:12 and
// the period from 14:05:09 all read 2:05 PM. At the equal start of 14:05:09 the flash comes ahead
// of the period. The upper-case "EMAIL LOG" also checks that the letter case of a report name does
// not matter.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ExportEachKind,
    ::testing::Values(
        KindCase{"Raw Comm Log", "comm_id\toccurred\tmsg\r\n"
                                 "1\t2017-03-01 14:05:09\tFlash Detected: Caution\r\n"
                                 "2\t2017-03-01 14:05:11\tUnrecognized Sensor Data: ur\r\n"
                                 "3\t2017-03-01 14:05:12\tUnrecognized Sensor Data: \r\n"},
        KindCase{"Mode Report", "Start\tEnd\tDescription\tDuration\r\n"
                                "3/1/17 2:05 PM\t\tCaution Flash\t\r\n"
                                "3/1/17 2:05 PM\t3/1/17 3:07 PM\tCaution\t01h 02m 05s\r\n"
                                "3/1/17 2:05 PM\t\t\t\r\n"
                                "3/1/17 2:05 PM\t\t\t\r\n"
                                "3/1/17 11:00 PM\t\tAlarm\t00s\r\n"},
        // The data file's write test at opening took log_id 1.
        KindCase{"Error Log", "log_id\tlogdate\tlogmessage\r\n"
                              "2\t2017-03-01 08:00:00\tSystem Settings: Location \"Nord\" 100% C:\\x_y\r\n"
                              "3\t2017-03-01 09:00:00\tSerial port opened\r\n"},
        KindCase{"Total Minutes in Mode", "Mode\tTime In Mode\r\n"
                                          "Caution\t01h 02m 05s\r\nWarning\t00s\r\nAlarm\t00s\r\n"},
        KindCase{"Flash Counts", "Flash Type\tCount\r\nCaution\t1\r\nWarning\t0\r\nAlarm\t0\r\n"},
        KindCase{"Mode Change Report", "transition_id\toccurred\tdescription\r\n"
                                       "1\t2017-03-01 10:00:00\tCaution Mode Entered\r\n"},
        KindCase{"System Settings",
                 "ID\tDate/Time\tSetting\r\n"
                 "2\t2017-03-01 08:00:00\tSystem Settings: Location \"Nord\" 100% C:\\x_y\r\n"},
        KindCase{"EMAIL LOG",
                 "email_id\tfromAddress\trecipient\tgenerated\tsent\tsubject\ttextbody\tHTMLbody\t"
                 "servercode\tservermessage\twassent\tcount\r\n"
                 "1\tstation@example.org\tops@example.org\t2017-03-01 12:00:00\t\t"
                 "Blitz \xC2\xABNord\xC2\xBB\tLine 1 Line 2 end Line 3 \t\t250\tOK\t1\t1\r\n"}),
    [](const ::testing::TestParamInfo<KindCase>& param) {
        QString name = QLatin1String(param.param.reportName);
        // GoogleTest accepts letters, digits and underscores in a parameter name, so "Raw Comm
        // Log" becomes RawCommLog. The names must stay distinct once their blanks are gone.
        name.remove(QLatin1Char(' '));
        return name.toStdString();
    });

TEST_F(ExportFile, AModeFlashRowHasEmptyEndAndDurationCells) {
    // These rows skip the query and reach shapes the stored rows above do not. A duration of 125
    // is written as 02m 05s and 45 as 45s, without the leading zero units; a negative one such as
    // -61 becomes *error*; an invalid start gives an empty cell.
    const std::vector<clsReportModeData> rows{
        {At("2017-03-01 14:05:09"), std::nullopt, QStringLiteral("Caution Flash"), 0, true},
        // A flash keeps its cells empty even if an end came with it.
        {At("2017-03-01 14:05:10"), At("2017-03-01 14:06:00"), QStringLiteral("Alarm Flash"), 50, true},
        {At("2017-03-01 14:05:11"), std::nullopt, QStringLiteral("Warning"), 125, false},
        {At("2017-03-01 14:05:12"), std::nullopt, QStringLiteral("Alarm"), -61, false},
        {QDateTime(), std::nullopt, QStringLiteral("Tab\there"), 45, false},
    };
    const QString file = FilePath(QStringLiteral("Mode Report.txt"));
    ASSERT_EQ(ReportExportFile::WriteModeRows(rows, file).status, Status::Written);
    EXPECT_EQ(Bytes(file), QByteArray("Start\tEnd\tDescription\tDuration\r\n"
                                      "3/1/17 2:05 PM\t\tCaution Flash\t\r\n"
                                      "3/1/17 2:05 PM\t\tAlarm Flash\t\r\n"
                                      "3/1/17 2:05 PM\t\tWarning\t02m 05s\r\n"
                                      "3/1/17 2:05 PM\t\tAlarm\t*error*\r\n"
                                      "\t\tTab here\t45s\r\n"));
}

TEST_F(ExportFile, CellBreaksBecomeOneBlankAndOtherTextStaysAsItIs) {
    // Breaks are replaced one by one, with CR LF counting as a single break: "a\r\nb" gets one
    // blank, while "c\n\nd" and "\r\r" get two. A null text gives an empty cell. The last key
    // mixes characters of two, three and four UTF-8 bytes.
    const cReportDictionary data{
        {QStringLiteral("a\r\nb"), QStringLiteral("\t")},
        {QStringLiteral("c\n\nd"), QStringLiteral("\r\r")},
        {QStringLiteral("\"quoted\" 50% a_b \\ \u00E9\u6F22\U0001F600"), QString()},
    };
    const QString file = FilePath(QStringLiteral("cells.txt"));
    // The kind supplies the header line here; the rows come from the given data, whatever they
    // hold.
    ASSERT_EQ(ReportExportFile::WriteDictionary(Kind::FlashCounts, data, file).status, Status::Written);
    const QByteArray bytes = Bytes(file);
    EXPECT_EQ(bytes, QByteArray("Flash Type\tCount\r\n"
                                "a b\t \r\n"
                                "c  d\t  \r\n"
                                "\"quoted\" 50% a_b \\ \xC3\xA9\xE6\xBC\xA2\xF0\x9F\x98\x80\t\r\n"));
    // The file must not open with a UTF-8 byte order mark, which some readers would take as part
    // of the first column's name.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
}

TEST_F(ExportFile, AnExistingFileIsReplacedWhole) {
    const QString file = FilePath(QStringLiteral("old.txt"));
    // Far longer than the new content, so a file that was overwritten from the start but not cut
    // would show leftover x bytes.
    WriteBytes(file, QByteArray(10000, 'x'));
    ASSERT_EQ(ExportDay(QStringLiteral("Error Log"), file).status, Status::Written);
    EXPECT_EQ(Bytes(file), QByteArray("log_id\tlogdate\tlogmessage\r\n"));
}

TEST_F(ExportFile, OverviewHasNoExportAndWritesNothing) {
    // Overview is a report name without a kind, so the export ends before any file is made, and
    // the message names the report.
    const QString file = FilePath(QStringLiteral("Overview.txt"));
    const Outcome outcome = ExportDay(QStringLiteral("Overview"), file);
    EXPECT_EQ(outcome.status, Status::NoExport);
    EXPECT_EQ(outcome.MessageTitle(), QStringLiteral("Cannot Export"));
    EXPECT_EQ(outcome.MessageText(), QStringLiteral("The Overview report has no export file."));
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(ExportFile, AFileThatCannotBeCreatedIsReportedWithTheStreamMessage) {
    // A path below a plain file cannot be created by anyone, not even root, so this needs no
    // permission tricks.
    WriteBytes(FilePath(QStringLiteral("plain")), "a file, not a folder");
    const QString file = FilePath(QStringLiteral("plain/Error Log.txt"));
    const Outcome outcome = ExportDay(QStringLiteral("Error Log"), file);
    EXPECT_EQ(outcome.status, Status::CannotCreate);
    EXPECT_EQ(outcome.MessageTitle(), QStringLiteral("Cannot Export"));
    EXPECT_EQ(outcome.MessageText(), QStringLiteral("Could not create the text output stream."));
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("plain")});
}

// Makes a folder refuse new files while it lives: the immutable flag where the test may set it
// (root ignores permission bits), else permission bits alone.
class ClosedFolder {
public:
    explicit ClosedFolder(const QString& path) : mPath(path) {
        // The flags are set through a descriptor of the folder itself, which a read-only open
        // provides.
        const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        // The present flags are read first, so that setting them back changes the immutable bit
        // and no other. Without the needed privilege, or on a file system without these flags, a
        // call fails and mImmutable stays false.
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            mImmutable = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            close(fd);
        // Read and search rights without write: files inside can still be listed, opened and
        // rewritten, but no entry can be added or removed.
        if (!mImmutable)
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    ~ClosedFolder() {
        // The flag has to go before the permissions are set, because an immutable folder refuses a
        // change of mode as well. As long as either barrier stands, the folder's entries cannot be
        // deleted.
        if (mImmutable) {
            const int fd = open(QFile::encodeName(mPath).constData(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            ioctl(fd, FS_IOC_GETFLAGS, &flags);
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
            close(fd);
        }
        QFile::setPermissions(mPath,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // False when nothing here keeps a new file out (root on a file system without the flag).
    bool Refuses() const {
        // Tries a real file instead of judging by flags or user id, and removes it again if it
        // could be made, so the folder listing is unchanged.
        QFile probe(mPath + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            return false;
        }
        return true;
    }

private:
    QString mPath;
    // Tells the destructor whether the flag was set here and so must be cleared.
    bool mImmutable = false;
};

TEST_F(ExportFile, AFolderThatTakesNoNewFileStillLetsAnExistingFileBeRewritten) {
    Message("2017-03-01 14:05:09", QStringLiteral("UC"));
    const QString existing = FilePath(QStringLiteral("existing.txt"));
    // Written before the folder closes, and longer than the export, so the rewrite must also cut
    // the old tail.
    WriteBytes(existing, QByteArray(5000, 'o'));
    // Closes the folder until the end of the test; its destructor also runs when the test is
    // skipped below. No file can be made beside the existing one now, so the export has to write
    // into that file itself.
    ClosedFolder closed(Folder());
    if (!closed.Refuses())
        GTEST_SKIP() << "this folder cannot be closed to new files here";
    const Outcome rewritten = ExportDay(QStringLiteral("Raw Comm Log"), existing);
    EXPECT_EQ(rewritten.status, Status::Written) << rewritten.reason.toStdString();
    EXPECT_EQ(Bytes(existing),
              QByteArray("comm_id\toccurred\tmsg\r\n1\t2017-03-01 14:05:09\tFlash Detected: Caution\r\n"));
    // The same folder and the same rows, but a name that does not exist yet: there is nothing to
    // fall back on, so the export is refused.
    const Outcome refused = ExportDay(QStringLiteral("Raw Comm Log"), FilePath(QStringLiteral("new.txt")));
    EXPECT_EQ(refused.status, Status::CannotCreate);
    EXPECT_EQ(refused.MessageText(), QStringLiteral("Could not create the text output stream."));
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("existing.txt")});
}

TEST_F(ExportFile, AFailingQueryWritesNoFileAndGivesTheErrorsMessage) {
    // With its table gone, the select behind the Mode Change Report fails.
    Exec(QStringLiteral("DROP TABLE t_transition"));
    const QString fresh = FilePath(QStringLiteral("fresh.txt"));
    const Outcome outcome = ExportDay(QStringLiteral("Mode Change Report"), fresh);
    EXPECT_EQ(outcome.status, Status::QueryFailed);
    EXPECT_EQ(outcome.MessageTitle(), QStringLiteral("Cannot Export"));
    EXPECT_TRUE(outcome.MessageText().contains(QStringLiteral("no such table: t_transition")))
        << outcome.MessageText().toStdString();
    // The message carries the statement with its placeholders, not the dates bound to them.
    EXPECT_TRUE(outcome.MessageText().contains(QStringLiteral("BETWEEN ? AND ?")));
    EXPECT_FALSE(QFile::exists(fresh));

    const QString existing = FilePath(QStringLiteral("existing.txt"));
    // A file already at the chosen path must come through a failed query with its content
    // unchanged.
    WriteBytes(existing, "kept");
    EXPECT_EQ(ExportDay(QStringLiteral("Mode Change Report"), existing).status, Status::QueryFailed);
    EXPECT_EQ(Bytes(existing), QByteArray("kept"));
}

TEST_F(ExportFile, AStopKeepsTheChosenFileAsItWasAndLeavesNothingBeside) {
    // One transaction around the 50 inserts spares a commit for each row.
    db().SQLExecute(QStringLiteral("BEGIN"));
    for (int i = 0; i < 50; ++i)
        Message("2017-03-01 14:05:09", QStringLiteral("UC"));
    db().SQLExecute(QStringLiteral("COMMIT"));
    const QString existing = FilePath(QStringLiteral("existing.txt"));
    WriteBytes(existing, "earlier export");
    const QString fresh = FilePath(QStringLiteral("fresh.txt"));
    // Stops at the first question, midway, and at the 50th, which is as many questions as there
    // are rows.
    for (int stopAt : {1, 20, 50}) {
        int asked = 0;
        // Answers yes until the call numbered stopAt: with 20, the first 19 calls return true and
        // the 20th false.
        const auto goOn = [&] {
            return ++asked < stopAt;
        };
        EXPECT_EQ(Export(QStringLiteral("Raw Comm Log"), "2017-03-01 00:00:00", "2017-03-01 23:59:59",
                         existing, goOn)
                      .status,
                  Status::Stopped);
        // Equal counts show that the export reached that question and did not ask again after the
        // refusal.
        EXPECT_EQ(asked, stopAt);
        // The callback counts through a reference, so the second export needs the count back at
        // zero.
        asked = 0;
        const Outcome outcome =
            Export(QStringLiteral("Raw Comm Log"), "2017-03-01 00:00:00", "2017-03-01 23:59:59", fresh, goOn);
        EXPECT_EQ(outcome.status, Status::Stopped);
        // A stop was asked for by the user of the export, so it comes with no message.
        EXPECT_TRUE(outcome.MessageTitle().isEmpty());
    }
    EXPECT_EQ(Bytes(existing), QByteArray("earlier export"));
    // Neither fresh.txt nor a half-written working file may remain after the six stopped runs.
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("existing.txt")});
}

// A small file-size limit stands for a disk that fills up; SIGXFSZ is ignored so that the
// write fails with its error instead of ending the test program.
class FileSizeLimit {
public:
    // The limit and the signal handling hold for the whole process, so the object should live just
    // as long as the write under test.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &mBefore);
        // Ignored before the limit drops, since the signal's default action ends the process. A
        // write past the limit then fails with EFBIG.
        mHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = mBefore;
        // Lowers the soft limit alone; a process without privileges could not raise a lowered hard
        // limit again.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // Lifted before the old handler returns, so no write can meet the limit with the default
        // action in force.
        setrlimit(RLIMIT_FSIZE, &mBefore);
        std::signal(SIGXFSZ, mHandler);
    }

private:
    rlimit mBefore{};
    void (*mHandler)(int) = nullptr;
};

TEST_F(ExportFile, ADiskThatFillsUpKeepsAnExistingFileWholeAndSaysWhy) {
    std::vector<clsReportModeData> rows;
    // Each line takes 32 bytes, so 20000 rows make about 640000 bytes, nearly ten times the limit
    // of 65536 set below.
    for (int i = 0; i < 20000; ++i)
        rows.emplace_back(At("2017-03-01 14:05:09"), std::nullopt, QStringLiteral("Caution Flash"), 0, true);
    const QString existing = FilePath(QStringLiteral("existing.txt"));
    const QByteArray earlier(3000, 'e');
    WriteBytes(existing, earlier);
    Outcome outcome;
    {
        FileSizeLimit limit(64 * 1024);
        outcome = ReportExportFile::WriteModeRows(rows, existing);
    }
    EXPECT_EQ(outcome.status, Status::WriteFailed);
    EXPECT_EQ(outcome.MessageTitle(), QStringLiteral("Cannot Export"));
    EXPECT_TRUE(outcome.MessageText().startsWith(QStringLiteral("The export file could not be written.\n")));
    EXPECT_FALSE(outcome.reason.isEmpty());
    // The earlier 3000 bytes must all be there, so the failed content cannot have been written
    // over them.
    EXPECT_EQ(Bytes(existing), earlier);
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("existing.txt")});
}

TEST_F(ExportFile, AnExportOnAWorkerReadsCommittedRowsWhileTheMainThreadWrites) {
    Message("2017-03-01 14:05:09", QStringLiteral("UC"));
    // The main thread's connection holds a write open for the whole export.
    Exec(QStringLiteral("BEGIN IMMEDIATE"));
    Exec(QStringLiteral("INSERT INTO t_comm (occurred, location, msg, isTest) VALUES (?, '', 'UA', 0)"),
         {QStringLiteral("2017-03-01 14:05:10")});
    const QString file = FilePath(QStringLiteral("worker.txt"));
    Outcome outcome;
    std::thread worker([&] { outcome = ExportDay(QStringLiteral("Raw Comm Log"), file); });
    // Joined before the COMMIT, so the whole export runs while the second row is uncommitted; that
    // row must therefore be absent from the file. The join also makes outcome ready to read on
    // this thread.
    worker.join();
    Exec(QStringLiteral("COMMIT"));
    // Checked after the COMMIT, because a failing ASSERT returns at once and would leave the
    // transaction open.
    ASSERT_EQ(outcome.status, Status::Written) << outcome.reason.toStdString();
    EXPECT_EQ(Bytes(file),
              QByteArray("comm_id\toccurred\tmsg\r\n1\t2017-03-01 14:05:09\tFlash Detected: Caution\r\n"));
}

TEST(ExportKinds, ListRowTextsNameTheirKindsInAnyCase) {
    // Letter case is ignored but blanks are not: "Raw Comm Log " with a blank at its end names no
    // kind, and neither does an empty text.
    const std::pair<const char*, std::optional<Kind>> cases[] = {
        {"Raw Comm Log", Kind::CommLog},
        {"RAW COMM LOG", Kind::CommLog},
        {"Mode Report", Kind::ModeReport},
        {"Error Log", Kind::ErrorLog},
        {"Total Minutes in Mode", Kind::MinutesInMode},
        {"flash counts", Kind::FlashCounts},
        {"Mode Change Report", Kind::TransitionLog},
        {"System Settings", Kind::SystemSettings},
        {"Email Log", Kind::EMailLog},
        {"Overview", std::nullopt},
        {"Raw Comm Log ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(ReportExportFile::KindForReportName(QLatin1String(name)), kind) << name;
}

TEST(ExportKinds, TheRawCommLogFileNamesEachCodeAsItsTableSays) {
    // Known codes match after trimming and in any case. An unknown one is repeated trimmed but in
    // its own case, so " Ux\t" ends in "Ux"; "UR" counts as unknown here.
    const std::pair<const char*, const char*> cases[] = {
        {"UL", "Sensor Battery: Low"},
        {" ul ", "Sensor Battery: Low"},
        {"UP", "Sensor Self Test: Pass"},
        {"uc", "Flash Detected: Caution"},
        {"UW", "Flash Detected: Warning"},
        {"UA", "Flash Detected: Alarm"},
        {"UF", "Sensor Self Test: Fail"},
        {"UR", "Unrecognized Sensor Data: UR"},
        {" Ux\t", "Unrecognized Sensor Data: Ux"},
        {"", "Unrecognized Sensor Data: "},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(ReportExportFile::CommLogCodeText(QLatin1String(code)), QLatin1String(text)) << code;
}

TEST(ExportMessages, WriteFailuresCarryTheSystemsReasonAndStopsShowNothing) {
    // Filled by hand, as the texts depend on status and reason alone. A write failure puts a
    // sentence and a line break ahead of the reason, while a failed query shows the reason by
    // itself.
    Outcome outcome;
    outcome.status = Status::WriteFailed;
    outcome.reason = QStringLiteral("No space left on device");
    EXPECT_EQ(outcome.MessageText(),
              QStringLiteral("The export file could not be written.\nNo space left on device"));
    outcome.status = Status::QueryFailed;
    outcome.reason = QStringLiteral("database is locked");
    EXPECT_EQ(outcome.MessageText(), QStringLiteral("database is locked"));
    // The reason from the query failure is still set here, so these two statuses must give empty
    // texts even when a reason is present.
    for (Status silent : {Status::Written, Status::Stopped}) {
        outcome.status = silent;
        EXPECT_TRUE(outcome.MessageTitle().isEmpty());
        EXPECT_TRUE(outcome.MessageText().isEmpty());
    }
}

} // namespace
