#include "DataFileFixture.h"
#include "clsT_TestSupport.h"

#include "core/RuntimeException.h"
#include "datafile/HistoryXml.h"
#include "datafile/clsT_Comm.h"
#include "datafile/clsT_Log.h"
#include "datafile/clsT_Mode.h"
#include "datafile/clsT_Transition.h"

#include <limits>

using namespace gDataFile;

namespace {

class HistoryXmlTest : public DataFileFixture {
protected:
    qint64 Rows(const char* table) {
        RecordSet rs = db().SQLSelect(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
        return rs.IntegerValue(1);
    }
    QString Packet(const char* body) {
        return QStringLiteral("<?xml version=\"1.0\"?>") + QString::fromUtf8(body);
    }
};

TEST_F(HistoryXmlTest, LogRoundTripKeepsEveryFieldAndTheTestFlag) {
    db().SQLExecute(QStringLiteral("INSERT INTO t_log (logdate, logmessage, location, isTest) VALUES "
                                   "('2026-03-01 09:00:00', 'demo <&> \"row\"', 'x', 1), "
                                   "('2026-03-01 10:00:00', 'live row', '', 0)"));
    const QString packet = clsT_Log::WriteXMLPacket(At("2026-03-01 09:00:00"));
    clsT_Log::ClearLog();
    clsT_Log::ReadXMLPacket(packet, QStringLiteral("here"));

    const auto rows = clsT_Log::List();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->sLogMessage, QStringLiteral("live row"));
    EXPECT_FALSE(rows[0]->bIsTest);
    EXPECT_EQ(rows[1]->sLogMessage, QStringLiteral("demo <&> \"row\""));
    EXPECT_EQ(rows[1]->dtmLogDate, At("2026-03-01 09:00:00"));
    EXPECT_TRUE(rows[1]->bIsTest);
    for (const auto& row : rows)
        EXPECT_EQ(row->sLocation, QStringLiteral("here"));

    // A log packet is appended again every time.
    clsT_Log::ReadXMLPacket(packet, QStringLiteral("here"));
    EXPECT_EQ(clsT_Log::Count(), 4);
}

TEST_F(HistoryXmlTest, LogWriterStartsAtTheGivenTime) {
    clock.set(At("2026-03-01 10:00:00"));
    clsT_Log::Append(QStringLiteral("at the bound"));
    clock.set(At("2026-03-01 09:59:59"));
    clsT_Log::Append(QStringLiteral("before it"));
    const QString packet = clsT_Log::WriteXMLPacket(At("2026-03-01 10:00:00"));
    EXPECT_TRUE(packet.contains(QStringLiteral("at the bound")));
    EXPECT_FALSE(packet.contains(QStringLiteral("before it")));
    const QString none = clsT_Log::WriteXMLPacket(At("2026-03-01 10:00:01"));
    EXPECT_FALSE(none.contains(QStringLiteral("t_log")));
    EXPECT_TRUE(none.contains(QStringLiteral("<root")));
}

TEST_F(HistoryXmlTest, UpgradedLogWritesItsOwnColumnOrderAndReadsBackTheSame) {
    db().SQLExecute(QStringLiteral("DROP TABLE t_log"));
    db().SQLExecute(QStringLiteral("CREATE TABLE t_log(log_id integer PRIMARY KEY AUTOINCREMENT, "
                                   "logdate DateTime NOT NULL, logmessage text)"));
    clsT_Log::CreateTable();
    clock.set(At("2026-03-01 10:00:00"));
    clsT_Log::Append(QStringLiteral("m"));
    const QString packet = clsT_Log::WriteXMLPacket(At("2026-03-01 00:00:00"));
    const qsizetype isTest = packet.indexOf(QStringLiteral("<isTest>"));
    const qsizetype location = packet.indexOf(QStringLiteral("<location"));
    ASSERT_GT(isTest, 0);
    EXPECT_LT(isTest, location);
    clsT_Log::ClearLog();
    clsT_Log::ReadXMLPacket(packet, QString());
    const auto rows = clsT_Log::List();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->sLogMessage, QStringLiteral("m"));
    EXPECT_EQ(rows[0]->dtmLogDate, At("2026-03-01 10:00:00"));
}

TEST_F(HistoryXmlTest, CommPacketHoldsTheStationRowsWithoutLocationAndAddsNothingTwice) {
    clsT_Comm::AddComm(QString(), QStringLiteral("UA"), At("2026-03-01 10:00:00"), true);
    clsT_Comm::AddComm(QString(), QStringLiteral("UC"), At("2026-03-01 10:00:30"), false);
    clsT_Comm::AddComm(QStringLiteral("elsewhere"), QStringLiteral("UW"), At("2026-03-01 10:00:20"), false);
    db().SQLExecute(QStringLiteral("INSERT INTO t_comm (occurred, location, msg, isTest) VALUES "
                                   "('2026-03-01 10:00:40', NULL, 'UL', 0)"));

    const QString packet = clsT_Comm::WriteXMLPacket(At("2099-01-01 00:00:00"));
    EXPECT_EQ(packet, clsT_Comm::WriteXMLPacket(At("2000-01-01 00:00:00")));
    EXPECT_FALSE(packet.contains(QStringLiteral("location"), Qt::CaseInsensitive));
    EXPECT_FALSE(packet.contains(QStringLiteral("UW")));
    EXPECT_FALSE(packet.contains(QStringLiteral("UL")));

    clsT_Comm::ReadXMLPacket(packet, QStringLiteral("remote"));
    clsT_Comm::ReadXMLPacket(packet, QStringLiteral("remote"));
    EXPECT_EQ(clsT_Comm::Count(), 6);
    EXPECT_EQ(clsT_Comm::CountLastXMinutes(QStringLiteral("remote"), 1, 30, At("2026-03-01 10:00:30"), 0), 1);
    EXPECT_NE(
        clsT_Comm::Find(QStringLiteral("remote"), At("2026-03-01 10:00:00"), true, QStringLiteral("UA")),
        nullptr);
}

TEST_F(HistoryXmlTest, ReaderTakesItsLocationTrimsCodesAndMatchesNamesWithoutCase) {
    clsT_Comm::ReadXMLPacket(Packet("<anything><T_COMM><Occurred>2026-03-01 10:00:00</Occurred>"
                                    "<MSG>  UA\n</MSG><ISTEST>True</ISTEST><location>faraway</location>"
                                    "<comm_id>77</comm_id></T_COMM><other><msg>UC</msg></other></anything>"),
                             QStringLiteral("mine"));
    const auto rows = clsT_Comm::List();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->smsg, QStringLiteral("UA"));
    EXPECT_EQ(rows[0]->sLocation, QStringLiteral("mine"));
    EXPECT_TRUE(rows[0]->bIsTest);
    EXPECT_EQ(rows[0]->icomm_id, 1);
}

TEST_F(HistoryXmlTest, FlagTextsThatReadAsTrue) {
    const std::pair<const char*, bool> cases[] = {
        {"1", true},  {"T", true},      {"t", true},    {"True", true}, {"TRUE", true}, {"0", false},
        {"F", false}, {"False", false}, {"yes", false}, {"", false},    {" 1", false},  {"2", false}};
    for (const auto& [text, expected] : cases) {
        HistoryXml::Row row;
        row.Set(QStringLiteral("isTest"), QString::fromLatin1(text));
        EXPECT_EQ(row.Flag(QStringLiteral("ISTEST")), expected) << '"' << text << '"';
    }
    EXPECT_FALSE(HistoryXml::Row().Flag(QStringLiteral("isTest")));
}

TEST_F(HistoryXmlTest, NumbersAreReadFromTheStartOfTheText) {
    const std::pair<const char*, double> cases[] = {{"600.0", 600}, {"12abc", 12}, {"-3.5", -3.5},
                                                    {".5", 0.5},    {"abc", 0},    {"", 0},
                                                    {"1e3", 1000},  {" 7", 7}};
    for (const auto& [text, expected] : cases) {
        HistoryXml::Row row;
        row.Set(QStringLiteral("duration"), QString::fromLatin1(text));
        EXPECT_DOUBLE_EQ(row.Number(QStringLiteral("duration")), expected) << '"' << text << '"';
    }
}

TEST_F(HistoryXmlTest, ModePacketMergesStopAndDurationAndKeepsOpenPeriodsOpen) {
    clsT_Mode closed;
    closed.iMode = 3;
    closed.dtmstart = At("2026-03-01 09:00:00");
    closed.dtmstop = At("2026-03-01 09:10:00");
    closed.CalcDuration();
    closed.bIsTest = true;
    closed.Save();
    clsT_Mode open;
    open.iMode = 1;
    open.dtmstart = At("2026-03-01 09:30:00");
    open.Save();

    const QString packet = clsT_Mode::WriteXMLPacket(At("2026-03-01 00:00:00"));
    db().SQLExecute(QStringLiteral("DELETE FROM t_mode"));
    clsT_Mode::ReadXMLPacket(packet, QString());
    clsT_Mode::ReadXMLPacket(packet, QString());
    ASSERT_EQ(clsT_Mode::Count(), 2);

    auto readClosed = clsT_Mode::Find(QString(), At("2026-03-01 09:00:00"), 3, true);
    EXPECT_FALSE(readClosed->IsNew());
    EXPECT_EQ(readClosed->dtmstop, At("2026-03-01 09:10:00"));
    EXPECT_DOUBLE_EQ(readClosed->dDuration, 600.0);
    auto readOpen = clsT_Mode::Find(QString(), At("2026-03-01 09:30:00"), 1, false);
    EXPECT_FALSE(readOpen->IsNew());
    EXPECT_FALSE(readOpen->dtmstop.isValid());

    // A later packet that closes the open period updates its row in place.
    clsT_Mode::ReadXMLPacket(
        Packet("<root><t_mode><start>2026-03-01 09:30:00</start><stop>2026-03-01 09:45:00</stop>"
               "<mode>1</mode><duration>900.0</duration><isTest>0</isTest></t_mode></root>"),
        QString());
    EXPECT_EQ(clsT_Mode::Count(), 2);
    auto closedNow = clsT_Mode::Find(QString(), readOpen->imode_id);
    ASSERT_NE(closedNow, nullptr);
    EXPECT_EQ(closedNow->dtmstop, At("2026-03-01 09:45:00"));
    EXPECT_DOUBLE_EQ(closedNow->dDuration, 900.0);
}

TEST_F(HistoryXmlTest, TransitionPacketAddsEachChangeOnce) {
    clock.set(At("2026-03-01 10:15:30"));
    clsT_Transition::AddTransition(QStringLiteral("Alarm"), true, QString());
    clock.set(At("2026-03-01 10:45:00"));
    clsT_Transition::AddTransition(QStringLiteral("Alarm Exit"), true, QString());
    const QString packet = clsT_Transition::WriteXMLPacket(At("2026-03-01 10:15:30"));
    clsT_Transition::ReadXMLPacket(packet, QString());
    EXPECT_EQ(clsT_Transition::Count(), 2);
    clsT_Transition::ReadXMLPacket(packet, QStringLiteral("copy"));
    EXPECT_EQ(clsT_Transition::Count(), 4);
    EXPECT_EQ(clsT_Transition::List("location = ? AND isTest = ?", {QStringLiteral("copy"), 1}).size(), 2u);
}

TEST_F(HistoryXmlTest, RowWithoutADateTakesTheTimeOfReading) {
    clock.set(At("2026-03-01 12:34:56"));
    clsT_Log::ReadXMLPacket(Packet("<root><t_log><logmessage>undated</logmessage></t_log></root>"),
                            QString());
    const auto rows = clsT_Log::List();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->dtmLogDate, At("2026-03-01 12:34:56"));
    EXPECT_FALSE(rows[0]->bIsTest);
}

TEST_F(HistoryXmlTest, PacketsWithoutRowsStoreNothing) {
    const char* bodies[] = {
        "<root/>", "<root><t_comm_x/><log/></root>", "<t_log/>",
        "<root><other><t_log><logmessage>nested too deep</logmessage></t_log></other></root>"};
    for (const char* body : bodies) {
        clsT_Log::ReadXMLPacket(Packet(body), QString());
        EXPECT_EQ(clsT_Log::Count(), 0) << body;
    }
}

TEST_F(HistoryXmlTest, BadPacketsRaiseAndStoreNothing) {
    const std::string deep = std::string("<root>") + [] {
        std::string s;
        for (int i = 0; i < 100000; ++i)
            s += "<a>";
        for (int i = 0; i < 100000; ++i)
            s += "</a>";
        return s;
    }() + "<t_log><logmessage>after</logmessage></t_log><unclosed></root>";
    const std::string bad[] = {
        "<root><t_log><logmessage>one</logmessage></t_log><t_log><logmessage>two</logmessage></root>",
        "not xml at all",
        "",
        "<root><t_log><logmessage>&undeclared;</logmessage></t_log></root>",
        "<!DOCTYPE root [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><root><t_log><logmessage>&x;</logmessage>"
        "</t_log></root>",
        "<!DOCTYPE root [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
        "<root><t_log><logmessage>&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;</logmessage></t_log></root>",
        "<root><t_log><logmessage>fine</logmessage></t_log><t_log><logdate>yesterday</logdate></t_log></"
        "root>",
        deep,
    };
    for (const std::string& body : bad) {
        EXPECT_THROW(clsT_Log::ReadXMLPacket(QString::fromStdString(body), QString()),
                     UnsupportedFormatException)
            << body.substr(0, 120);
        EXPECT_EQ(clsT_Log::Count(), 0) << body.substr(0, 120);
    }
    EXPECT_EQ(db().TransactionLevel(), 0);
}

TEST_F(HistoryXmlTest, TextsXmlCannotCarryAreReplacedAndLineEndsKept) {
    const QString message = QStringLiteral("bell\x07, tab\t, CR LF\r\n, ") + QChar(0xD800) +
                            QStringLiteral(" lone, ") + QString::fromUtf8("\xF0\x9F\x8C\xA9") +
                            QStringLiteral(" paired");
    clsT_Log::Append(message);
    const QString packet = clsT_Log::WriteXMLPacket(At("2000-01-01 00:00:00"));
    clsT_Log::ClearLog();
    clsT_Log::ReadXMLPacket(packet, QString());
    const auto rows = clsT_Log::List();
    ASSERT_EQ(rows.size(), 1u);
    const QString expected = QStringLiteral("bell") + QChar(0xFFFD) + QStringLiteral(", tab\t, CR LF\r\n, ") +
                             QChar(0xFFFD) + QStringLiteral(" lone, ") +
                             QString::fromUtf8("\xF0\x9F\x8C\xA9") + QStringLiteral(" paired");
    EXPECT_EQ(rows[0]->sLogMessage, expected);
}

// One t_mode row element as a packet, each field given only when its text is not null.
QString ModeRowPacket(const char* stop, const char* mode, const char* duration) {
    QString row = QStringLiteral("<t_mode><start>2026-03-01 09:00:00</start>");
    const auto field = [&row](const char* name, const char* text) {
        if (text)
            row += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), QString::fromLatin1(text));
    };
    field("stop", stop);
    field("mode", mode);
    field("duration", duration);
    return QStringLiteral("<root>") + row + QStringLiteral("<isTest>0</isTest></t_mode></root>");
}

struct ModePacketCase {
    const char* name;
    const char* stop;
    const char* mode;
    const char* duration;
    bool refused;
    qint64 storedMode;
    double storedDuration;
    const char* storedStop; // null: the period is stored open
};

const ModePacketCase kModePacketCases[] = {
    {"a closed period", "2026-03-01 09:10:00", "3", "600.0", false, 3, 600.0, "2026-03-01 09:10:00"},
    {"no stop field takes the time of reading", nullptr, "3", "600.0", false, 3, 600.0,
     "2026-03-01 12:34:56"},
    {"an empty stop stays open", "", "3", "0", false, 3, 0.0, nullptr},
    {"a fraction of the mode is cut off", "2026-03-01 09:10:00", "2.9", "1", false, 2, 1.0,
     "2026-03-01 09:10:00"},
    {"the largest 64-bit mode", "2026-03-01 09:10:00", "9223372036854775807", "1", false,
     std::numeric_limits<qint64>::max(), 1.0, "2026-03-01 09:10:00"},
    {"the lowest 64-bit mode", "2026-03-01 09:10:00", "-9223372036854775808.7", "1", false,
     std::numeric_limits<qint64>::min(), 1.0, "2026-03-01 09:10:00"},
    {"a mode with an exponent inside 64 bits", "2026-03-01 09:10:00", "9e18", "1", false, 9000000000000000000,
     1.0, "2026-03-01 09:10:00"},
    {"garbage reads as no number", "2026-03-01 09:10:00", "abc", "x1", false, 0, 0.0, "2026-03-01 09:10:00"},
    {"mode 2^63", "2026-03-01 09:10:00", "9223372036854775808", "1", true, 0, 0, nullptr},
    {"mode -2^63-1", "2026-03-01 09:10:00", "-9223372036854775809", "1", true, 0, 0, nullptr},
    {"mode 1e30", "2026-03-01 09:10:00", "1e30", "1", true, 0, 0, nullptr},
    {"mode 9.3e18", "2026-03-01 09:10:00", "9.3e18", "1", true, 0, 0, nullptr},
    {"mode past the double range", "2026-03-01 09:10:00", "1e400", "1", true, 0, 0, nullptr},
    {"duration 1e30", "2026-03-01 09:10:00", "1", "1e30", true, 0, 0, nullptr},
    {"duration 2^63", "2026-03-01 09:10:00", "1", "9223372036854775808", true, 0, 0, nullptr},
    {"duration past the double range", "2026-03-01 09:10:00", "1", "-1e400", true, 0, 0, nullptr},
};

TEST_F(HistoryXmlTest, ModePacketNumbersOutside64BitsAreRefusedAndAMissingStopIsTheTimeOfReading) {
    clock.set(At("2026-03-01 12:34:56"));
    for (const ModePacketCase& c : kModePacketCases) {
        SCOPED_TRACE(c.name);
        db().SQLExecute(QStringLiteral("DELETE FROM t_mode"));
        // A good row ahead of the tested one: a refused packet stores neither.
        const QString packet =
            ModeRowPacket("2026-03-01 08:10:00", "1", "60").replace(QStringLiteral("</root>"), QString()) +
            ModeRowPacket(c.stop, c.mode, c.duration).mid(6);
        if (c.refused) {
            EXPECT_THROW(clsT_Mode::ReadXMLPacket(packet, QString()), UnsupportedFormatException);
            EXPECT_EQ(clsT_Mode::Count(), 0);
            continue;
        }
        ASSERT_NO_THROW(clsT_Mode::ReadXMLPacket(packet, QString()));
        ASSERT_EQ(clsT_Mode::Count(), 2);
        const auto rows =
            clsT_Mode::List("stop IS NULL OR stop <> ?", {QStringLiteral("2026-03-01 08:10:00")});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]->iMode, c.storedMode);
        EXPECT_DOUBLE_EQ(rows[0]->dDuration, c.storedDuration);
        if (c.storedStop)
            EXPECT_EQ(rows[0]->dtmstop, At(c.storedStop));
        else
            EXPECT_FALSE(rows[0]->dtmstop.isValid());
    }
    EXPECT_EQ(db().TransactionLevel(), 0);
}

TEST_F(HistoryXmlTest, OversizedPacketIsRefusedUnread) {
    // Blanks after the root's end are well-formed; only the length is wrong.
    QString huge(HistoryXml::kMaxPacketChars + 1, QLatin1Char(' '));
    huge.replace(0, 7, QStringLiteral("<root/>"));
    EXPECT_THROW(clsT_Comm::ReadXMLPacket(huge, QString()), UnsupportedFormatException);
}

} // namespace
