#include "DataFileFixture.h"
#include "clsT_TestSupport.h"

#include "datafile/clsT_Comm.h"
#include "datafile/clsT_EMail.h"
#include "datafile/gDataFile.h"

#include "records/PXR_ActiveRecord_Base.h"
#include "records/PXR_ActiveRecord_Context.h"
#include "records/PXR_ActiveRecord_DatabaseAdapter.h"
#include "records/PXR_Database.h"

#include <functional>
#include <vector>

namespace {

// A write SQLite refuses once the file is open, by a rule the user's own schema set or by the
// end of a table's id sequence, along the way the station writes that row.
struct RefusedWrite {
    const char* name;
    std::vector<const char*> prepare;
    std::function<void()> write;
    qint64 code;
    const char* reason;
    // A value the write carries, which no error text may hold.
    const char* value;
};

void PrintTo(const RefusedWrite& writeCase, std::ostream* out) {
    *out << writeCase.name;
}

void QueueAlarmEMail() {
    gDataFile::clsT_EMail mail;
    mail.sFromAddress = QStringLiteral("station@example.com");
    mail.sRecipient = QStringLiteral("duty.officer@example.com");
    mail.dtmGenerated = At("2024-06-03 12:00:00");
    mail.sSubject = QStringLiteral("Kestrow Alarm");
    mail.sTextBody = QStringLiteral("Alarm entered");
    mail.iCount = gDataFile::clsT_EMail::kWaiting;
    mail.Save();
}

// Two rows that go in together, as the engine moves an address that must wait into a row of
// its own: the record's save runs inside the caller's level.
void QueueTwoAlarmEMailsInOneLevel() {
    auto adapter =
        PXR_ActiveRecord::GetContext().ConnectionAdapter_Get(&PXR_ActiveRecord::Base::StaticType());
    PXR_ActiveRecord::TransactionGuard both(*adapter);
    QueueAlarmEMail();
    QueueAlarmEMail();
    both.Commit();
}

class DataFileRefusedWriteReasonTest : public DataFileFixture,
                                       public ::testing::WithParamInterface<RefusedWrite> {};

// The exception names SQLite's code and text, and never a value: values are bound.
TEST_P(DataFileRefusedWriteReasonTest, ExceptionCarriesSQLitesCodeAndText) {
    for (const char* sql : GetParam().prepare) {
        db().SQLExecute(QString::fromLatin1(sql));
        ASSERT_FALSE(db().Error()) << sql << ": " << db().ErrorMessage().toStdString();
    }

    try {
        GetParam().write();
        FAIL() << "the write was not refused";
    } catch (const DatabaseExceptionBase& e) {
        const QString reason =
            QString::number(GetParam().code) + QStringLiteral(": ") + QString::fromLatin1(GetParam().reason);
        EXPECT_TRUE(e.Message().startsWith(reason)) << e.Message().toStdString();
        EXPECT_EQ(e.ErrorCode, GetParam().code);
        EXPECT_EQ(e.ErrorMessage, QString::fromLatin1(GetParam().reason));
        EXPECT_FALSE(e.Message().contains(QString::fromLatin1(GetParam().value)))
            << e.Message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writes, DataFileRefusedWriteReasonTest,
    ::testing::Values(
        RefusedWrite{"LogMessageTwiceUnderAUniqueIndex",
                     {"CREATE UNIQUE INDEX logMessageOnce ON t_log (logmessage)"},
                     [] {
                         gDataFile::dbLog_Insert(QStringLiteral("Serial port opened"), QString());
                         gDataFile::dbLog_Insert(QStringLiteral("Serial port opened"), QString());
                     },
                     19,
                     "UNIQUE constraint failed: t_log.logmessage",
                     "Serial port opened"},
        // The id sequence of an AUTOINCREMENT table at its largest: the next row has no id left.
        RefusedWrite{"EMailRowWithTheIdsUsedUp",
                     {"DELETE FROM sqlite_sequence WHERE name = 't_email'",
                      "INSERT INTO sqlite_sequence (name, seq) VALUES ('t_email', 9223372036854775807)"},
                     QueueAlarmEMail,
                     13,
                     "database or disk is full",
                     "duty.officer@example.com"},
        RefusedWrite{"EMailRowsInOneLevelWithTheIdsUsedUp",
                     {"DELETE FROM sqlite_sequence WHERE name = 't_email'",
                      "INSERT INTO sqlite_sequence (name, seq) VALUES ('t_email', 9223372036854775807)"},
                     QueueTwoAlarmEMailsInOneLevel,
                     13,
                     "database or disk is full",
                     "duty.officer@example.com"},
        RefusedWrite{"SensorRowWithTheIdsUsedUp",
                     {"DELETE FROM sqlite_sequence WHERE name = 't_comm'",
                      "INSERT INTO sqlite_sequence (name, seq) VALUES ('t_comm', 9223372036854775807)"},
                     [] {
                         gDataFile::clsT_Comm::AddComm(QStringLiteral("Kestrow"), QStringLiteral("UA"),
                                                       At("2024-06-03 12:00:00"), true);
                     },
                     13,
                     "database or disk is full",
                     "Kestrow"}),
    [](const auto& writeCase) { return std::string(writeCase.param.name); });

} // namespace
