/*
 * Builds the e-mail report, five wrapped columns per message: creation time, recipients, subject,
 * body and what the server answered. CreateReport passes the layout to BuildListReport, which sets
 * up the styles and widths before it asks for the rows. Each row is made from eight record
 * columns, three or more of which can be folded into the last cell as lines of text. The cells
 * wrap and grow, so a long message can be cut over several pages by SplitRow.
 */
#include "reports/cReport_EMailLog.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/model/TextItem.h"
#include "strings/Localized.h"
#include "strings/mStrings.h"

#include <algorithm>
#include <cmath>

using namespace PXR_Pagrin;

namespace {
const QString kLineBreak = QStringLiteral("\r\n");
constexpr qsizetype kRecipientsShown = 15;

// The order must match kColumnNames: the column indices are collected in the order of the names
// and read back through these values. A new entry needs the same place in both.
enum Column { Generated, Recipient, Subject, TextBody, WasSent, Sent, ServerCode, ServerMessage };
const char* const kColumnNames[] = {"Generated", "recipient", "subject",    "textbody",
                                    "wassent",   "sent",      "servercode", "ServerMessage"};
} // namespace

cReport_EMailLog::cReport_EMailLog(cReportRecords rs, const QString& title, const QString& subtitle,
                                   const QString& font, const QString& location)
    : mRS(std::move(rs)) {
    SetTexts(title, subtitle, font, location);
    if (msTitle.isEmpty())
        msTitle = mStrings::Server_Log();
    // The titles, the width fractions in CreateReport and the cells in CreateRow are matched by
    // position, so all three must change together.
    aroColumnTitles = {
        Localized(QStringLiteral("cReport_EMailLog.DateTime"), QStringLiteral("Date")),
        Localized(QStringLiteral("cReport_EMailLog.Recipients"), QStringLiteral("Recipients")),
        Localized(QStringLiteral("cReport_EMailLog.Subject"), QStringLiteral("Subject")),
        Localized(QStringLiteral("cReport_EMailLog.Body"), QStringLiteral("EMail Text")),
        Localized(QStringLiteral("cReport_EMailLog.ServerMessages"), QStringLiteral("Server Messages"))};
}

cReport_EMailLog::PageList& cReport_EMailLog::CreateReport() {
    const cReportRecordSet& rs = *checked(mRS.get(), "report data");
    Frame frame;
    frame.header = HeaderVariant::B;
    frame.rowStart = 70;
    frame.bottomReserve = 5;
    frame.fractions = {0.08, 0.27, 0.10, 0.30, 0.25};
    frame.hasRows = rs.RecordCount() > 0;
    frame.createRows = [this, &rs](Page&) {
        std::vector<int> columns;
        // All eight names are resolved before the first row, so a missing column ends the build
        // before any row is made.
        for (const char* name : kColumnNames)
            columns.push_back(rs.RequiredFieldIndex(QLatin1String(name)));
        std::vector<GroupPtr> rows;
        rows.reserve(size_t(rs.RecordCount()));
        for (int i = 0; i < rs.RecordCount(); ++i) {
            rows.push_back(CreateRow(rs, i, columns, ardColWidth));
            Yield(cReportCheckPoint::Row);
        }
        return rows;
    };
    return BuildListReport(frame, [this] { SetupStyles(); });
}

void cReport_EMailLog::SetupStyles() {
    SetupListStyles({.page = 6, .header = 7, .row = 7, .smallerFont = true});
    // This style is made apart from the list styles, so the recipients stay at 6 points when the
    // smaller font reduces the others.
    oRowEMailStyle = std::make_shared<StyleSet>();
    oRowEMailStyle->TextSize(6);
}

QString cReport_EMailLog::RecipientsText(const QString& stored) {
    // The blank after each comma gives the wrapped cell a place to break between addresses.
    const QString joined = QString(stored).replace(QLatin1Char(','), QStringLiteral(", "));
    const QStringList pieces = joined.split(QStringLiteral(", "));
    if (pieces.size() <= kRecipientsShown)
        return joined;
    // Of 18 recipients the first 15 are shown, then "and 3 others" on a line of its own. Exactly
    // 15 are shown in full.
    return pieces.mid(0, kRecipientsShown).join(QStringLiteral(", ")) + kLineBreak + QStringLiteral("and ") +
           QString::number(pieces.size() - kRecipientsShown) + QStringLiteral(" others");
}

cReportBase::GroupPtr cReport_EMailLog::CreateRow(const cReportRecordSet& rs, int row,
                                                  const std::vector<int>& columns,
                                                  const std::vector<double>& widths) {
    const QDateTime generated = rs.DateTimeValue(row, columns[Generated]);
    QString result;
    // The sent flag decides which columns count: the sent time is read only for a sent message,
    // the error code only for an unsent one.
    if (rs.BooleanValue(row, columns[WasSent])) {
        result = mStrings::Sent() + QLatin1Char(' ');
        const QDateTime sent = rs.DateTimeValue(row, columns[Sent]);
        // A message marked as sent without a readable time shows just the word.
        if (sent.isValid())
            result += ShortDateTimeText(sent);
    } else {
        result = mStrings::NOT_SENT();
        const qint64 code = rs.IntegerValue(row, columns[ServerCode]);
        // NULL reads as 0, so an unsent message without a code gets no error line.
        if (code != 0)
            result += kLineBreak + mStrings::Server_Error_Code() + QLatin1Char(' ') + QString::number(code);
    }
    // A sent message's note names the addresses the server refused, or asked to try again
    // later (and where they went on): without it the row would read as delivered to them.
    const QString message = rs.StringValue(row, columns[ServerMessage]);
    if (!message.isEmpty())
        result += kLineBreak + message;
    // A creation time that is missing or unreadable shows the error text instead of an empty cell.
    const QStringList cells{generated.isValid() ? ShortDateTimeText(generated) : mStrings::error(),
                            RecipientsText(rs.StringValue(row, columns[Recipient])),
                            rs.StringValue(row, columns[Subject]), rs.StringValue(row, columns[TextBody]),
                            result};

    std::shared_ptr<RectItem> background;
    GroupPtr group = NewRow(&background);
    double x = 0;
    for (int i = 0; i < cells.size(); ++i) {
        // Cells are placed by whole points, in step with the column titles of header variant B.
        // Widths of 46.08 and 155.52 become 46 and 155, so the first three cells start at 4, 50
        // and 205.
        const double width = std::trunc(widths.at(size_t(i)));
        auto cell = std::make_shared<TextItem>(i == 1 ? oRowEMailStyle : oDefaultStyle);
        cell->Text(cells[i]);
        cell->Left(x + 4);
        // This is the least height; SplitRow also counts it as the floor when it works out how
        // many lines fit.
        cell->Height(40);
        cell->Width(std::max(0.0, width));
        // SplitRow cuts only cells that have both flags set. Without either one, a long body would
        // stay in one piece.
        cell->WrapLines(true);
        cell->AutoAdjustHeight(true);
        // The height must be read after the text, width and flags are set, since the wrapped text
        // decides it.
        background->Height(std::max(background->Height(), cell->Bounds().Height()));
        group->Append(cell);
        x += width;
        Yield(cReportCheckPoint::Cell);
    }
    return group;
}
