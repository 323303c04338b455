/*
 * Lays out a set of logged errors as a list report with a date cell and a message cell to each
 * row. CreateReport describes the page in a Frame and hands it to BuildListReport with two
 * callbacks, one that makes the rows and one that sets the styles. The row callback looks up its
 * two columns, then builds one group per record in record order. The record set held by mRS is
 * read by reference throughout, so it must not be replaced before CreateReport returns.
 */
#include "reports/cReport_ErrorLog.h"

#include "core/RuntimeException.h"
#include "reports/cReport_CommLog.h"
#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/model/TextItem.h"
#include "strings/Localized.h"
#include "strings/mStrings.h"

#include <algorithm>
#include <cmath>

using namespace PXR_Pagrin;

cReport_ErrorLog::cReport_ErrorLog(cReportRecords rs, const QString& title, const QString& subtitle,
                                   const QString& font, const QString& location)
    : mRS(std::move(rs)) {
    // Must come before the test for an empty title, which looks at what this call has stored.
    SetTexts(title, subtitle, font, location);
    if (msTitle.isEmpty())
        msTitle = mStrings::Error_Log();
    // Kept for a third column that the header does not print: the log has no column titles.
    aroColumnTitles = {Localized(QStringLiteral("cReport_ErrorLog.DateTime"), QStringLiteral("Date/Time")),
                       Localized(QStringLiteral("cReport_ErrorLog.Error"), QStringLiteral("Error/Message")),
                       Localized(QStringLiteral("cReport_ErrorLog.Location"), QStringLiteral("Location"))};
}

cReport_ErrorLog::PageList& cReport_ErrorLog::CreateReport() {
    const cReportRecordSet& rs = *checked(mRS.get(), "report data");
    Frame frame;
    frame.header = HeaderVariant::A;
    frame.rowStart = 55;
    // The width is shared among three columns, but CreateRow fills the first two, so the last
    // quarter gets no cell.
    frame.fractions = {0.25, 0.5, 0.25};
    frame.hasRows = rs.RecordCount() > 0;
    frame.createRows = [this, &rs](Page& page) {
        return CreateRows(page, rs, ardColWidth);
    };
    return BuildListReport(frame, [this] { SetupStyles(); });
}

void cReport_ErrorLog::SetupStyles() {
    SetupListStyles({.page = 10, .header = 0, .row = 9, .smallerFont = true});
}

std::vector<cReportBase::GroupPtr> cReport_ErrorLog::CreateRows(Page& /*page*/, const cReportRecordSet& rs,
                                                                const std::vector<double>& widths) {
    const int logdate = rs.RequiredFieldIndex(QStringLiteral("logdate"));
    const int logmessage = rs.RequiredFieldIndex(QStringLiteral("logmessage"));
    std::vector<GroupPtr> rows;
    rows.reserve(size_t(rs.RecordCount()));
    for (int i = 0; i < rs.RecordCount(); ++i) {
        rows.push_back(CreateRow(rs, i, logdate, logmessage, widths));
        Yield(cReportCheckPoint::Row);
    }
    return rows;
}

cReportBase::GroupPtr cReport_ErrorLog::CreateRow(const cReportRecordSet& rs, int row, int logdate,
                                                  int logmessage, const std::vector<double>& widths) {
    const QStringList cells{cReportSqlDateTime(rs.DateTimeValue(row, logdate)).trimmed(),
                            rs.StringValue(row, logmessage).trimmed()};
    std::shared_ptr<RectItem> background;
    GroupPtr group = NewRow(&background);
    double x = 0;
    for (int i = 0; i < cells.size(); ++i) {
        // Widths are cut to whole points and summed in x: 153.25 and 306.5 put the cells at 4 and
        // 157. With fewer widths than cells, at() throws.
        const double width = std::trunc(widths.at(size_t(i)));
        auto cell = std::make_shared<TextItem>(oDefaultStyle);
        cell->Text(cells[i]);
        cell->Top(2);
        cell->Left(4 + x);
        cell->Width(width);
        cell->Height(15);
        if (i >= 1) {
            cell->WrapLines(true);
            cell->AutoAdjustHeight(true);
        }
        // Read after the text, width and wrapping are set, since the height of a wrapped cell
        // depends on them. Taking the maximum means a later, shorter cell cannot shrink the row.
        background->Height(std::max(background->Height(), cell->Bounds().Height()));
        group->Append(cell);
        x += width;
        Yield(cReportCheckPoint::Cell);
    }
    return group;
}
