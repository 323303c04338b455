/*
 * Builds the e-mail log report from small made-up record sets and reads the laid-out pages back to
 * check texts, heights, styles and page breaks. Each test turns Mail values into records with
 * Mails, passes them to a report, calls CreateReport and collects the placed rows by their row
 * style. Cells are then picked by their index among the items of a row, where the first text cell
 * stands at index 1. Styles and pages are read only after CreateReport has run.
 */
#include "ReportTestSupport.h"

#include "core/RuntimeException.h"
#include "reports/cReport_EMailLog.h"

using namespace PXR_Pagrin;
using namespace ReportTest;

namespace {

const QStringList kEMailColumns{
    QStringLiteral("email_id"),      QStringLiteral("fromAddress"), QStringLiteral("recipient"),
    QStringLiteral("generated"),     QStringLiteral("sent"),        QStringLiteral("subject"),
    QStringLiteral("textbody"),      QStringLiteral("HTMLbody"),    QStringLiteral("servercode"),
    QStringLiteral("servermessage"), QStringLiteral("wassent"),     QStringLiteral("count")};

// Field values of one log row; the defaults describe a mail that was sent without an error but has
// no sent time. Tests set fields by designated initialisers, which C++ accepts only in the order
// of declaration, so moving a field here can break the case tables below.
struct Mail {
    QVariant recipient = QStringLiteral("a@x");
    QVariant generated = QStringLiteral("2024-07-03 10:00:00");
    QVariant sent = QVariant();
    QVariant body = QStringLiteral("Body");
    QVariant code = qint64(0);
    QVariant message = QString();
    QVariant wassent = qint64(1);
};

// Makes one row per mail, numbered from 1. The values are matched to kEMailColumns by position
// alone, so both lists must keep the same order and length. Sender, subject, HTML body and count
// are the same in each row.
cReportRecords Mails(const std::vector<Mail>& mails) {
    std::vector<QVariantList> rows;
    qint64 id = 0;
    for (const Mail& m : mails)
        rows.push_back({++id, QStringLiteral("station@x"), m.recipient, m.generated, m.sent,
                        QStringLiteral("Subj"), m.body, QString(), m.code, m.message, m.wassent, qint64(1)});
    return Records(kEMailColumns, rows);
}

QString Recipients(int n) {
    QStringList list;
    for (int i = 1; i <= n; ++i)
        list << QStringLiteral("r%1@x").arg(i);
    return list.join(QLatin1Char(','));
}

// RecipientsText prints at most 15 addresses and then a line with the number left over: 16
// addresses give 16 - 15 = 1, and 5000 give 4985. The wording stays "others" even for one.
TEST(cReport_EMailLogRecipients, FifteenShownThenACountOfTheOthers) {
    const auto joined = [](int n) {
        return QString(Recipients(n)).replace(QLatin1Char(','), QStringLiteral(", "));
    };
    EXPECT_EQ(cReport_EMailLog::RecipientsText(QString()), QString());
    EXPECT_EQ(cReport_EMailLog::RecipientsText(Recipients(15)), joined(15));
    EXPECT_EQ(cReport_EMailLog::RecipientsText(Recipients(16)),
              joined(15) + QStringLiteral("\r\nand 1 others"));
    EXPECT_EQ(cReport_EMailLog::RecipientsText(Recipients(40)),
              joined(15) + QStringLiteral("\r\nand 25 others"));
    EXPECT_EQ(cReport_EMailLog::RecipientsText(Recipients(5000)),
              joined(15) + QStringLiteral("\r\nand 4985 others"));
    // A space is put after the comma without trimming what follows, so an address list that
    // already has one space ends up with two.
    EXPECT_EQ(cReport_EMailLog::RecipientsText(QStringLiteral("a@x, b@x")), QStringLiteral("a@x,  b@x"));
}

using cReport_EMailLogTest = ReportFixture;

// The result cell starts with the sent state. An unsent mail adds its server code if that is not
// 0, then its message if there is one, each on its own line. A sent mail adds the sent time and
// the message, but no separate code line.
TEST_F(cReport_EMailLogTest, SendingResultsReadAsTheUserExpects) {
    // Built with the default locale's short formats, so the expected text follows the machine the
    // test runs on.
    const QString sentAt = QLocale().toString(QDate(2024, 7, 3), QLocale::ShortFormat) + QLatin1Char(' ') +
                           QLocale().toString(QTime(10, 1), QLocale::ShortFormat);
    struct Case {
        Mail mail;
        QString result;
    };
    const Case cases[] = {
        {{.code = qint64(550), .message = QStringLiteral("Mailbox full"), .wassent = qint64(0)},
         QStringLiteral("NOT SENT\r\nServer Error Code: 550\r\nMailbox full")},
        {{.wassent = qint64(0)}, QStringLiteral("NOT SENT")},
        {{.code = qint64(-7), .wassent = qint64(0)}, QStringLiteral("NOT SENT\r\nServer Error Code: -7")},
        {{.message = QStringLiteral("refused"), .wassent = qint64(0)}, QStringLiteral("NOT SENT\r\nrefused")},
        {{}, QStringLiteral("Sent ")},
        {{.sent = QStringLiteral("2024-07-03 10:01:00")}, QStringLiteral("Sent ") + sentAt},
        // A sent message that did not reach every address says so; the code stays in the note.
        {{.sent = QStringLiteral("2024-07-03 10:01:00"),
          .code = qint64(550),
          .message = QStringLiteral("Refused by the server: b@x (550 5.1.1 No such user)")},
         QStringLiteral("Sent ") + sentAt +
             QStringLiteral("\r\nRefused by the server: b@x (550 5.1.1 No such user)")},
        {{.message = QStringLiteral("Asked to try again later, queued again as Record ID 3: b@x (452 4.2.2 "
                                    "Mailbox full)")},
         QStringLiteral(
             "Sent \r\nAsked to try again later, queued again as Record ID 3: b@x (452 4.2.2 Mailbox "
             "full)")},
    };
    std::vector<Mail> mails;
    for (const Case& c : cases)
        mails.push_back(c.mail);
    // One row more than there are cases: a missing generated time must show as "*error*" in the
    // first cell instead of ending the build.
    mails.push_back({.generated = QVariant()});
    cReport_EMailLog report(Mails(mails), QStringLiteral("Email Log"), QString(), QString(), QString());
    const auto& pages = report.CreateReport();
    const auto rows = Rows(*pages[0], report.oRowStyle);
    // Only the first page is read, so all nine rows have to fit on it. The assertion also keeps
    // the indexing below within range.
    ASSERT_EQ(rows.size(), mails.size());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(dynamic_cast<TextItem*>(rows[i]->Items()[5].get())->Text(), cases[i].result) << i;
    EXPECT_EQ(dynamic_cast<TextItem*>(rows.back()->Items()[1].get())->Text(), QStringLiteral("*error*"));
    EXPECT_EQ(rows[0]->Top(), 70);
    // The first case prints three result lines, and the row has to grow with them.
    EXPECT_GE(rows[0]->Bounds().Height(), 45);
    EXPECT_EQ(dynamic_cast<TextItem*>(rows[0]->Items()[2].get())->Style(), report.oRowEMailStyle);
    EXPECT_TRUE(Find(*pages[0], QStringLiteral("Server Messages")));
}

// With the preference on, default text comes out at 4 and rows at 5, while recipients stand at 6,
// above the row text around them. The preference is set before the report is constructed. The
// empty title also brings out the default "Server Log".
TEST_F(cReport_EMailLogTest, RecipientsKeepTheirOwnSizeWithTheSmallerFont) {
    Preferences::setBooleanValue(QString(PreferenceKeys::UseSmallerFont), true);
    cReport_EMailLog report(Mails({{}}), QString(), QString(), QString(), QString());
    report.CreateReport();
    EXPECT_EQ(report.msTitle, QStringLiteral("Server Log"));
    EXPECT_EQ(report.oDefaultStyle->TextSize(), 4);
    EXPECT_EQ(report.oRowStyle->TextSize(), 5);
    EXPECT_EQ(report.oHeaderStyle->TextSize(), 5);
    EXPECT_EQ(report.oRowEMailStyle->TextSize(), 6);
}

// One body of 2000 lines has to be split over several pages. Joining the pieces from all pages
// must give the same lines in the same order, so nothing may be lost or printed twice at a page
// break.
TEST_F(cReport_EMailLogTest, ABodyOfTwoThousandLinesRunsOnOverPagesAndStaysAboveTheFooters) {
    QStringList lines;
    for (int i = 1; i <= 2000; ++i)
        lines << QStringLiteral("body line %1").arg(i);
    const QString body = lines.join(QStringLiteral("\r\n"));
    cReport_EMailLog report(Mails({{.body = body}, {}}), QString(), QString(), QString(), QString());
    const auto& pages = report.CreateReport();
    ASSERT_GT(pages.size(), 3u);
    QStringList printed;
    for (const auto& page : pages)
        for (const auto& row : Rows(*page, report.oRowStyle)) {
            // The height is cut to a whole number before it is added to the top, and the sum may
            // not pass 728, on any page.
            EXPECT_LE(row->Top() + std::trunc(row->Bounds().Height()), 728);
            const QString text = dynamic_cast<TextItem*>(row->Items()[4].get())->Text();
            // Leaves out the second mail's "Body" and rows with an empty body cell. A piece must
            // not end in a line break, or split would add an empty entry and the lists would
            // differ.
            if (text != QStringLiteral("Body") && !text.isEmpty())
                printed << text.split(QStringLiteral("\r\n"));
        }
    EXPECT_EQ(printed, lines);
}

// The records have only the "generated" column. The build has to raise an exception whose message
// contains the missing column's name in quotes.
TEST_F(cReport_EMailLogTest, AMissingColumnEndsTheBuildNamingIt) {
    cReport_EMailLog report(Records({QStringLiteral("generated")}, {{QStringLiteral("2024-07-03 10:00:00")}}),
                            QString(), QString(), QString(), QString());
    try {
        report.CreateReport();
        // Reached only if CreateReport returns without raising.
        ADD_FAILURE();
    } catch (const RuntimeException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"recipient\""))) << e.Message().toStdString();
    }
}

} // namespace
