/*
 * Supplies the overview's localized texts and reads its request. ReadRequestAndBuildData takes the
 * start, the end and the range name from the request map, then has the periods cut and their
 * figures filled in. A missing entry or an unusable date throws before any period is built.
 */
#include "reports/cReport_Overview.h"

#include "core/RuntimeException.h"
#include "strings/Localized.h"

// The name serves as both function and lookup key: kHours becomes cReport_Overview::kHours(),
// which looks up "cReport_Overview.kHours". Renaming a function therefore changes its key as well.
#define FULGARA_OVERVIEW_TEXT(name, english)                                                                 \
    QString cReport_Overview::name() {                                                                       \
        return Localized(QStringLiteral("cReport_Overview." #name), QStringLiteral(english));                \
    }

FULGARA_OVERVIEW_TEXT(kAlarmLabel, "Alarm")
FULGARA_OVERVIEW_TEXT(kCautionLabel, "Caution")
FULGARA_OVERVIEW_TEXT(kHours, "Hours")
FULGARA_OVERVIEW_TEXT(kModeChartTitle, "Total Time in Mode")
FULGARA_OVERVIEW_TEXT(kPeriodLabel, "Period")
FULGARA_OVERVIEW_TEXT(kStrikesChartTitle, "Number of Strikes")
FULGARA_OVERVIEW_TEXT(kWarningLabel, "Warning")
FULGARA_OVERVIEW_TEXT(Overview, "Fulgara Overview")

#undef FULGARA_OVERVIEW_TEXT

cReport_Overview::cReport_Overview(const QVariantMap& request, const QString& title, const QString& subtitle,
                                   const QString& font, const QString& location)
    : dictData(request) {
    SetTexts(title, subtitle, font, location);
    if (msTitle.isEmpty())
        msTitle = Overview();
}

cReport_Overview::~cReport_Overview() = default;

QVariant cReport_Overview::RequestEntry(const QString& name) const {
    // A scan, because the map's own lookup heeds letter case. Of two keys that differ only in
    // case, the first in the map's sort order wins.
    for (auto it = dictData.cbegin(); it != dictData.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    throw KeyNotFoundException(QStringLiteral("The overview request has no entry \"%1\".").arg(name));
}

// Accepts a date and time, or a bare date, which counts from the start of its day. Text is refused
// even if it spells a date, and an invalid value of the right type throws separately. The result
// is in local time.
QDateTime cReport_Overview::RequestDate(const QString& name) const {
    const QVariant value = RequestEntry(name);
    QDateTime moment;
    if (value.typeId() == QMetaType::QDateTime)
        moment = value.toDateTime();
    else if (value.typeId() == QMetaType::QDate)
        moment = value.toDate().startOfDay();
    else
        throw IllegalCastException(
            QStringLiteral("The overview request's entry \"%1\" is not a date.").arg(name));
    if (!moment.isValid())
        throw NilObjectException(
            QStringLiteral("The overview request's entry \"%1\" holds no date.").arg(name));
    return moment.toLocalTime();
}

void cReport_Overview::ReadRequestAndBuildData() {
    m_dtmStart = RequestDate(QStringLiteral("dtmStart"));
    m_dtmEnd = RequestDate(QStringLiteral("dtmEnd"));
    sDateRange = RequestEntry(QStringLiteral("DateRange")).toString();
    BuildDateRanges();
    BuildReportData();
}
