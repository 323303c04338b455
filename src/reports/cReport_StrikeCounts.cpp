/*
 * Sets up the flash count list: the constructor hands the dictionary to the dictionary report it
 * derives from, then sets the texts and the two column titles, and the style hook gives the font
 * sizes.
 */
#include "reports/cReport_StrikeCounts.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/GroupItem.h"
#include "strings/Localized.h"
#include "strings/mStrings.h"

using namespace PXR_Pagrin;

cReport_StrikeCounts::cReport_StrikeCounts(cReportDictionaryPtr dict, const QString& title,
                                           const QString& subtitle, const QString& font,
                                           const QString& location)
    : cReportDictionaryReport(std::move(dict)) {
    SetTexts(title, subtitle, font, location);
    // Tests the stored title, not the argument, so SetTexts has to run first.
    if (msTitle.isEmpty())
        msTitle =
            Localized(QStringLiteral("cReport_StrikeCounts.Strike_Counts"), QStringLiteral("Flash Counts"));
    aroColumnTitles = {mStrings::Flash_Type(), QStringLiteral("Count")};
}

void cReport_StrikeCounts::SetupStyles() {
    SetupListStyles({.page = 10, .header = 9, .row = 9, .smallerFont = false});
}
