/*
 * Defines one function per date range name through a single macro, which keeps each function and
 * its lookup key in step. The text is looked up anew on every call.
 */
#include "reports/cReport_Overview_RangeNames.h"

#include "strings/Localized.h"

// For example, ThisWeek becomes winReportsRange::ThisWeek(), with the key "winReports.ThisWeek"
// and the English text "This Week".
#define FULGARA_RANGE_NAME(name, english)                                                                    \
    QString winReportsRange::name() {                                                                        \
        return Localized(QStringLiteral("winReports." #name), QStringLiteral(english));                      \
    }

FULGARA_RANGE_NAME(Today, "Today")
FULGARA_RANGE_NAME(Yesterday, "Yesterday")
FULGARA_RANGE_NAME(ThisWeek, "This Week")
FULGARA_RANGE_NAME(LastWeek, "Last Week")
FULGARA_RANGE_NAME(ThisMonth, "This Month")
FULGARA_RANGE_NAME(LastMonth, "Last Month")
FULGARA_RANGE_NAME(ThisQuarter, "This Quarter")
FULGARA_RANGE_NAME(LastQuarter, "Last Quarter")
FULGARA_RANGE_NAME(ThisYear, "This Year")
FULGARA_RANGE_NAME(LastYear, "Last Year")
FULGARA_RANGE_NAME(Custom, "Custom")
FULGARA_RANGE_NAME(AllTime, "All Time")

#undef FULGARA_RANGE_NAME
