/*
 * Prints recorded mode changes as a two-column list of time and description. CreateReport checks
 * that there is a record set, then describes the frame with a row builder and a style callback,
 * from which BuildListReport makes the pages. Rows follow the order of the record set, one per
 * record.
 */
#include "reports/cReport_TransitionLog.h"

#include "core/RuntimeException.h"
#include "reports/cReport_CommLog.h"
#include "reports/engine/model/GroupItem.h"
#include "strings/Localized.h"

using namespace PXR_Pagrin;

cReport_TransitionLog::cReport_TransitionLog(cReportRecords rs, const QString& title, const QString& subtitle,
                                             const QString& font, const QString& location)
    : mRS(std::move(rs)) {
    SetTexts(title, subtitle, font, location);
    if (msTitle.isEmpty())
        msTitle = Localized(QStringLiteral("cReport_TransitionLog.Transition_Log"),
                            QStringLiteral("Mode Change Log"));
    aroColumnTitles = {
        Localized(QStringLiteral("cReport_TransitionLog.DateTime"), QStringLiteral("Date/Time")),
        Localized(QStringLiteral("cReport_TransitionLog.Transition"), QStringLiteral("Mode Change"))};
}

cReport_TransitionLog::PageList& cReport_TransitionLog::CreateReport() {
    const cReportRecordSet& rs = *checked(mRS.get(), "report data");
    Frame frame;
    frame.header = HeaderVariant::D;
    frame.rowStart = 75;
    frame.fractions = {0.3, 0.25};
    frame.hasRows = rs.RecordCount() > 0;
    // Captures rs by reference: mRS owns the set, so it must not be replaced until BuildListReport
    // has finished with the frame.
    frame.createRows = [this, &rs](Page&) {
        // Both fields are looked up by name once, before the loop, so the column order of the
        // record set does not matter.
        const int occurred = rs.RequiredFieldIndex(QStringLiteral("occurred"));
        const int description = rs.RequiredFieldIndex(QStringLiteral("Description"));
        std::vector<GroupPtr> rows;
        rows.reserve(size_t(rs.RecordCount()));
        for (int i = 0; i < rs.RecordCount(); ++i) {
            rows.push_back(CreateLineRow({cReportSqlDateTime(rs.DateTimeValue(i, occurred)).trimmed(),
                                          rs.StringValue(i, description).trimmed()},
                                         ardColWidth));
            Yield(cReportCheckPoint::Row);
        }
        return rows;
    };
    return BuildListReport(frame, [this] { SetupStyles(); });
}

void cReport_TransitionLog::SetupStyles() {
    SetupListStyles({.page = 10, .header = 9, .row = 9, .smallerFont = true});
}
