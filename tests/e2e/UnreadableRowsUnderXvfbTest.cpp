// The built program on a virtual X display, started over a data file that another program
// spoiled: a recipient's row and queue rows hold numbers their integer columns cannot take.
// The main window comes up, each such row is said once in the log and left as it is stored,
// and the good rows work: the Alarm key queues the Alarm e-mail for the good recipient.

#include "ProgramOnDisplayTest.h"

#include "datafile/clsT_Setup.h"
#include "datafile/clsT_UserProfile.h"
#include "datafile/gDataFile.h"
#include "records/PXR_Database.h"
#include "records/SQLiteDatabase.h"

#include <QDateTime>
#include <QProcess>

#include <gtest/gtest.h>

namespace {
using e2e::kWaitMs;
using e2e::waitUntil;

class UnreadableRowsUnderXvfbTest : public e2e::ProgramOnDisplayTest {
protected:
    void SetUp() override {
        if (!findDisplayTools())
            return;
        ASSERT_NO_FATAL_FAILURE(startDisplay());
    }

    // One column of the data file, read as the program leaves it.
    QString cell(const QString& sql, const QVariantList& values = {}) const {
        auto reader = SQLiteDatabase::Open(dataFilePath(), SQLiteDatabase::Mode::ReadOnly);
        RecordSet rs = PXR_Database::SQLSelectRaiseOnError(*reader, sql, values);
        return rs.AfterLastRow() ? QString() : rs.Value(1).toString();
    }
    qint64 said(const QString& table, qint64 id) const {
        return cell(QStringLiteral("SELECT COUNT(*) FROM t_log WHERE logmessage LIKE ?"),
                    {QStringLiteral("A row of %1 cannot be read % Record ID: %2").arg(table).arg(id)})
            .toLongLong();
    }
};

TEST_F(UnreadableRowsUnderXvfbTest, MainWindowComesUpAndTheGoodRowsWork) {
    // Demo data: the simulator keys change the mode.
    ASSERT_NO_FATAL_FAILURE(presetStationInDataMode(1));
    ASSERT_TRUE(gDataFile::dbOpen());
    {
        auto setup = gDataFile::clsT_Setup::Get();
        setup->bEMailEnabled = true;
        setup->sEMailServer = QStringLiteral("127.0.0.1");
        // No server listens: the message stays queued.
        setup->iEMailPort = e2e::freePort();
        setup->sEMailFromAddress = QStringLiteral("station@x.com");
        setup->Save();
        for (const char* address : {"good@x.com", "bad@x.com"}) {
            gDataFile::clsT_UserProfile r;
            r.sEmail = QString::fromLatin1(address);
            r.Save();
        }
    }
    SQLiteDatabase& db = *gDataFile::gDB();
    db.SQLExecute(QStringLiteral("UPDATE t_userprofiles SET AlarmStatusFrequency = 1e300, MondayBegin = "
                                 "'99999999999999999999' WHERE EMail = 'bad@x.com'"));
    const qint64 badRecipient = cell(QStringLiteral("SELECT userprofile_id FROM t_userprofiles WHERE EMail = "
                                                    "'bad@x.com'"))
                                    .toLongLong();
    const QString generated = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    std::vector<qint64> badRows;
    for (const char* value : {"1e300", "-1e300", "'x'"}) {
        db.SQLExecute(
            QStringLiteral("INSERT INTO t_email (fromaddress, recipient, generated, subject, textbody, "
                           "wassent, count, servercode) VALUES ('station@x.com', 'old@x.com', ?, 's', "
                           "'t', 0, 0, %1)")
                .arg(QLatin1String(value)),
            {generated});
        ASSERT_FALSE(db.Error()) << db.ErrorMessage().toStdString();
        badRows.push_back(db.LastRowID());
    }
    gDataFile::ResetForTesting();
    const auto stored = [this] {
        return cell(QStringLiteral("SELECT group_concat(quote(servercode) || quote(count), ',') FROM t_email "
                                   "WHERE recipient = 'old@x.com'")) +
               cell(QStringLiteral(
                   "SELECT quote(AlarmStatusFrequency) || quote(MondayBegin) FROM t_userprofiles "
                   "WHERE EMail = 'bad@x.com'"));
    };
    const QString before = stored();

    startProgram(environment());
    const QString window = findWindow(e2e::kMainTitle);
    ASSERT_FALSE(window.isEmpty()) << programOutput().toStdString();

    keysTo(window, {QStringLiteral("A")});
    EXPECT_TRUE(waitUntil([&] {
        return cell(QStringLiteral("SELECT COUNT(*) FROM t_email WHERE recipient = 'good@x.com'"))
                   .toLongLong() > 0;
    })) << programOutput().toStdString();

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(kWaitMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QString output = programOutput();
    EXPECT_FALSE(output.contains(QStringLiteral("An Unknown Error Occurred"))) << output.toStdString();
    EXPECT_EQ(said(QStringLiteral("t_userprofiles"), badRecipient), 1) << output.toStdString();
    for (const qint64 id : badRows)
        EXPECT_EQ(said(QStringLiteral("t_email"), id), 1) << id;
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(cell(QStringLiteral("SELECT COUNT(*) FROM t_email WHERE recipient LIKE '%bad@x.com%'")), "0");
}

} // namespace
