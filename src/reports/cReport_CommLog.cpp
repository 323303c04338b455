/*
 * Builds the sensor message report from copied records. CreateReport describes the page layout and
 * hands BuildListReport two callbacks, one for the styles and one for the rows. The row callback
 * finds its two columns once, then makes one group per record with the time on the left and the
 * words for the code on the right. A missing column or a requested stop leaves the build as an
 * exception.
 */
#include "reports/cReport_CommLog.h"

#include "core/RuntimeException.h"
#include "records/SqlDateText.h"
#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/model/TextItem.h"
#include "strings/mStrings.h"

#include <algorithm>

using namespace PXR_Pagrin;

cReport_CommLog::cReport_CommLog(cReportRecords rs, const QString& title, const QString& subtitle,
                                 const QString& font, const QString& location)
    : mRS(std::move(rs)) {
    SetTexts(title, subtitle, font, location);
    // The fallback has to follow SetTexts, which takes over the title passed in.
    if (msTitle.isEmpty())
        msTitle = mStrings::Server_Log();
}

cReport_CommLog::PageList& cReport_CommLog::CreateReport() {
    const cReportRecordSet& rs = *checked(mRS.get(), "report data");
    Frame frame;
    frame.header = HeaderVariant::A;
    frame.rowStart = 55;
    // The two columns take three quarters of the printable width; the last quarter stays empty.
    frame.fractions = {0.25, 0.5};
    frame.hasRows = rs.RecordCount() > 0;
    // `ardColWidth` is read when the callback runs, not here, because the frame works out the
    // widths from the fractions first. `rs` may be held by reference since mRS keeps the records
    // alive.
    frame.createRows = [this, &rs](Page& page) {
        return CreateRows(page, rs, ardColWidth);
    };
    return BuildListReport(frame, [this] { SetupStyles(); });
}

void cReport_CommLog::SetupStyles() {
    SetupListStyles({.page = 9, .header = 0, .row = 9, .smallerFont = true});
}

std::vector<cReportBase::GroupPtr> cReport_CommLog::CreateRows(Page& page, const cReportRecordSet& rs,
                                                               const std::vector<double>& widths) {
    // Looking the columns up before the loop spares a search by name for each record.
    const int occurred = rs.RequiredFieldIndex(QStringLiteral("occurred"));
    const int msg = rs.RequiredFieldIndex(QStringLiteral("msg"));
    std::vector<GroupPtr> rows;
    rows.reserve(size_t(rs.RecordCount()));
    for (int i = 0; i < rs.RecordCount(); ++i) {
        rows.push_back(CreateRow(page, rs, i, occurred, msg, widths));
        Yield(cReportCheckPoint::Row);
    }
    return rows;
}

cReportBase::GroupPtr cReport_CommLog::CreateRow(Page& /*page*/, const cReportRecordSet& rs, int row,
                                                 int occurred, int msg, const std::vector<double>& widths) {
    const QStringList cells{cReportSqlDateTime(rs.DateTimeValue(row, occurred)),
                            CodeText(rs.StringValue(row, msg))};
    std::shared_ptr<RectItem> background;
    GroupPtr group = NewRow(&background);
    double x = 0;
    for (int i = 0; i < cells.size(); ++i) {
        auto cell = std::make_shared<TextItem>();
        cell->Text(cells[i].trimmed());
        const bool last = i == cells.size() - 1;
        // The text starts 4 points into its column. With widths of 144 and 288 the cells run from
        // 4 to 136 and from 148 to 428, which leaves 12 points between them and 4 after the last.
        const double width = widths.at(size_t(i)) - (last ? 8 : 12);
        cell->Left(4 + x);
        cell->Top(4);
        cell->Height(16);
        // A column narrower than its 12 or 8 points of padding would give a negative width.
        cell->Width(std::max(0.0, width));
        // Bounds is read only after text and frame are set, and the background grows to the
        // highest cell so far.
        background->Height(std::max(background->Height(), cell->Bounds().Height()));
        group->Append(cell);
        // The step is the full column width, not the padded one, so the next cell starts at its
        // own column.
        x += widths.at(size_t(i));
        Yield(cReportCheckPoint::Cell);
    }
    return group;
}

QString cReport_CommLog::CodeText(const QString& msg) {
    const QString code = msg.trimmed();
    using Text = QString (*)(const QString&);
    static const std::pair<const char*, Text> table[] = {
        {"UL", &mStrings::Sensor_Battery_Low},     {"UP", &mStrings::Sensor_Self_Test_Pass},
        {"UC", &mStrings::Flash_Detected_Caution}, {"UW", &mStrings::Flash_Detected_Warning},
        {"UA", &mStrings::Flash_Detected_Alarm},   {"UF", &mStrings::Sensor_Self_Test_Fail},
        {"UR", &mStrings::Alarm_Mode_Exit},
    };
    // The code is compared whole, blanks cut and letter case ignored: " ul " finds "UL", but "ULX"
    // finds nothing.
    for (const auto& [known, text] : table)
        if (code.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return text(QString());
    // A NULL message arrives as empty text and ends in a lone blank here, which CreateRow trims
    // off.
    return mStrings::Unrecognized_Sensor_Data() + QLatin1Char(' ') + code;
}

QString cReportSqlDateTime(const QDateTime& moment) {
    return moment.isValid() ? SqlDateText::DateTimeText(moment) : QString();
}
