/*
 * Prints logged settings changes as a two-column list of time and message. The constructor takes
 * the record set and fixes the titles; CreateReport describes the frame and hands it, with a row
 * builder and a style callback, to BuildListReport. Each message goes through SettingText on its
 * way into a row.
 */
#include "reports/cReport_SystemSettings.h"

#include "core/RuntimeException.h"
#include "reports/cReport_CommLog.h"
#include "reports/engine/model/GroupItem.h"
#include "strings/Localized.h"
#include "strings/mStrings.h"

using namespace PXR_Pagrin;

cReport_SystemSettings::cReport_SystemSettings(cReportRecords rs, const QString& title,
                                               const QString& subtitle, const QString& font,
                                               const QString& location)
    : mRS(std::move(rs)) {
    SetTexts(title, subtitle, font, location);
    if (msTitle.isEmpty())
        msTitle = mStrings::Error_Log();
    aroColumnTitles = {
        Localized(QStringLiteral("cReport_SystemSettings.DateTime"), QStringLiteral("Date/Time")),
        Localized(QStringLiteral("cReport_SystemSettings.Settings"), QStringLiteral("Settings"))};
}

cReport_SystemSettings::PageList& cReport_SystemSettings::CreateReport() {
    const cReportRecordSet& rs = *checked(mRS.get(), "report data");
    Frame frame;
    frame.header = HeaderVariant::D;
    frame.rowStart = 75;
    frame.fractions = {0.25, 0.5};
    frame.hasRows = rs.RecordCount() > 0;
    // The rows are built when this lambda runs, not here, so ardColWidth is read through `this` at
    // that time. The reference to rs holds because mRS keeps the record set.
    frame.createRows = [this, &rs](Page&) {
        const int logdate = rs.RequiredFieldIndex(QStringLiteral("logdate"));
        const int logmessage = rs.RequiredFieldIndex(QStringLiteral("logmessage"));
        std::vector<GroupPtr> rows;
        rows.reserve(size_t(rs.RecordCount()));
        for (int i = 0; i < rs.RecordCount(); ++i) {
            rows.push_back(CreateLineRow({cReportSqlDateTime(rs.DateTimeValue(i, logdate)).trimmed(),
                                          SettingText(rs.StringValue(i, logmessage))},
                                         ardColWidth));
            Yield(cReportCheckPoint::Row);
        }
        return rows;
    };
    return BuildListReport(frame, [this] { SetupStyles(); });
}

QString cReport_SystemSettings::SettingText(const QString& logmessage) {
    QString text = logmessage.trimmed();
    const QString lead = mStrings::System_Settings() + QLatin1Char(' ');
    // Takes out the first match, wherever it stands: with the English text, "System Settings
    // Volume changed" becomes "Volume changed". A message of just "System Settings" has no space
    // after it once trimmed, so it does not match and stays whole.
    const qsizetype at = text.indexOf(lead);
    if (at >= 0)
        text.remove(at, lead.size());
    return text;
}

void cReport_SystemSettings::SetupStyles() {
    SetupListStyles({.page = 10, .header = 9, .row = 9, .smallerFont = true});
}
