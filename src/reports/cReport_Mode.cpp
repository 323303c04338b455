/*
 * Turns a vector of mode periods and flashes into a four-column list report. CreateReport passes
 * BuildListReport a row callback that walks the vector in its given order and has CreateRow make
 * one line for each element. Flashes and periods share the columns, a flash leaving its end and
 * duration blank.
 */
#include "reports/cReport_Mode.h"

#include "core/RuntimeException.h"
#include "core/modGlobals_time.h"
#include "reports/engine/model/GroupItem.h"
#include "strings/mStrings.h"

using namespace PXR_Pagrin;

cReport_Mode::cReport_Mode(clsReportModeDataArray data, const QString& title, const QString& subtitle,
                           const QString& font, const QString& location)
    : m_aroData(std::move(data)) {
    SetTexts(title, subtitle, font, location);
    if (msTitle.isEmpty())
        msTitle = QStringLiteral("Mode Log");
    aroColumnTitles = {mStrings::Start(), mStrings::EndTime(), mStrings::Description(), mStrings::Duration()};
}

cReport_Mode::PageList& cReport_Mode::CreateReport() {
    const std::vector<clsReportModeData>& data = *checked(m_aroData.get(), "mode report rows");
    Frame frame;
    frame.header = HeaderVariant::C;
    frame.rowStart = 75;
    frame.fractions = {0.2, 0.2, 0.3, 0.25};
    frame.hasRows = !data.empty();
    frame.createRows = [this, &data](Page&) {
        std::vector<GroupPtr> rows;
        rows.reserve(data.size());
        for (const clsReportModeData& element : data) {
            rows.push_back(CreateRow(element, ardColWidth));
            Yield(cReportCheckPoint::Row);
        }
        return rows;
    };
    return BuildListReport(frame, [this] { SetupStyles(); });
}

cReportBase::GroupPtr cReport_Mode::CreateRow(const clsReportModeData& data,
                                              const std::vector<double>& widths) {
    // The start is the one value a row must have: a single element without it throws, and no rows
    // are returned.
    if (!data.dtmStart.isValid())
        throw NilObjectException(
            QStringLiteral("A row of the mode report has no start time (\"%1\").").arg(data.sDescription));
    // The end is blank for a flash and for an end that is absent or invalid; its presence must be
    // tested before it is dereferenced. A period without an end still shows its duration.
    const QString end =
        data.bFlash || !data.dtmEnd || !data.dtmEnd->isValid() ? QString() : ShortDateTimeText(*data.dtmEnd);
    const QString duration = data.bFlash ? QString() : modGlobals::GetFormatSeconds(data.dDuration, true);
    return CreateLineRow({ShortDateTimeText(data.dtmStart), end, data.sDescription, duration}, widths);
}

void cReport_Mode::SetupStyles() {
    SetupListStyles({.page = 10, .header = 9, .row = 9, .smallerFont = true});
}
