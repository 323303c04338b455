/*
 * Prints a list of key and value pairs as a two-column report, and adds the titles and sizes for
 * the time in mode. The shared CreateReport builds the rows, while the subclass supplies the
 * styles through the virtual SetupStyles and sets its texts in its constructor.
 */
#include "reports/cReport_ModeMinutes.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/GroupItem.h"
#include "strings/mStrings.h"

using namespace PXR_Pagrin;

cReportBase::PageList& cReportDictionaryReport::CreateReport() {
    const cReportDictionary& dict = *checked(dictData.get(), "report data");
    Frame frame;
    frame.header = HeaderVariant::B;
    frame.rowStart = 70;
    // Key and value take half of the width between them; the rest stays empty.
    frame.fractions = {0.3, 0.2};
    frame.hasRows = !dict.empty();
    frame.createRows = [this, &dict](Page&) {
        std::vector<GroupPtr> rows;
        for (const auto& [key, value] : dict) {
            rows.push_back(CreateLineRow({key, value}, ardColWidth));
            Yield(cReportCheckPoint::Row);
        }
        return rows;
    };
    // The virtual call is made through this, so the subclass's sizes are the ones used.
    return BuildListReport(frame, [this] { SetupStyles(); });
}

cReport_ModeMinutes::cReport_ModeMinutes(cReportDictionaryPtr dict, const QString& title,
                                         const QString& subtitle, const QString& font,
                                         const QString& location)
    : cReportDictionaryReport(std::move(dict)) {
    SetTexts(title, subtitle, font, location);
    if (msTitle.isEmpty())
        msTitle = mStrings::TimeInMode();
    aroColumnTitles = {mStrings::Mode(), mStrings::TimeInMode()};
}

void cReport_ModeMinutes::SetupStyles() {
    SetupListStyles({.page = 10, .header = 9, .row = 9, .smallerFont = true});
}
