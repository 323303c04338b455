// The overview's page geometry from the stored printer set-up, its thread check and its
// footer.

#include "reports/cReport_Overview.h"

#include "app/core/PXR_Thread.h"
#include "app/shell/PrinterSetup.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/LineItem.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/TextItem.h"

#include <QByteArray>
#include <QLocale>
#include <QPageLayout>
#include <QPrinter>

#include <cmath>

using namespace PXR_Pagrin;

namespace {
// Slightly less than 4/3, as the conversions have always used.
constexpr double kPixelsPerPoint = 1.3333333333333;
// Goes with kPixelsPerPoint: 96 pixels against 72 points to the inch is 4/3.
constexpr int kSetupDpi = 96;

// The set-up text of the stored Base64 form; characters outside the alphabet are skipped.
QString DecodeStored(const QString& stored) {
    return QString::fromUtf8(QByteArray::fromBase64(stored.toLatin1()));
}
} // namespace

// Must run before anything that reads the page size or margins. With no stored set-up the printer
// keeps its default layout.
void cReport_Overview::PageSetup() {
    QPrinter printer;
    const QString setup =
        DecodeStored(Preferences::StringValue(QString(PreferenceKeys::kPrintSettings), QString()));
    if (!setup.isEmpty())
        PrinterSetup::ApplySetupString(printer, setup);
    const QPageLayout layout = printer.pageLayout();
    const QRect paper = layout.fullRectPixels(kSetupDpi);
    const QRect printable = layout.paintRectPixels(kSetupDpi);
    kPageWidthPt = PixelsToPoints(paper.width());
    kPageHeightPt = PixelsToPoints(paper.height());
    // Half of the unprintable width goes to each side: paper of 816 pixels with 768 printable
    // leaves 48, so 24 pixels a side.
    kLeftMarginPt = PixelsToPoints(int(std::trunc((paper.width() - printable.width()) / 2.0)));
    kRightMarginPt = kLeftMarginPt;
    const int unprintable = paper.height() - printable.height();
    kTopMarginPt = int(std::trunc(unprintable * 0.75));
    kBottomMarginPt = int(std::trunc(unprintable * 0.25));
}

// Rounds up. As the factor is a hair under 4/3, 24 pixels give just over 18 and become 19 points,
// and 816 become 613.
int cReport_Overview::PixelsToPoints(int pixels) const {
    return int(std::ceil(pixels / kPixelsPerPoint));
}

// Rounds down, so 18 points give 23 pixels. The two conversions do not undo each other exactly.
int cReport_Overview::PointsToPixels(int points) const {
    return int(std::floor(points * kPixelsPerPoint));
}

// Does nothing when the report has no thread set.
void cReport_Overview::Yield() const {
    if (mThread)
        mThread->CheckPoint();
}

// The points SetupStyles takes off its font sizes; zero unless the preference is on.
int cReport_Overview::FontReduction() {
    return Preferences::BooleanValue(QString(PreferenceKeys::UseSmallerFont), false) ? 2 : 0;
}

// Needs PageSetup and SetupStyles to have run. The pages share one default style object, so a
// later change to it affects them all.
PagePtr cReport_Overview::NewPage() const {
    return std::make_shared<Page>(kPageWidthPt, kPageHeightPt, oDefaultStyle);
}

// The footer sits 18 points in from each side and starts 48 above the bottom edge. On a page 613
// wide the rule is 577 long and the page number's box runs from 377 to 577, so its right-aligned
// text ends with the rule. `pageNumber` counts from one.
void cReport_Overview::AppendPageFooter(Page& page, int pageNumber, int pageCount,
                                        const QDateTime& printTime) {
    const double W = page.Width();
    auto footer = std::make_shared<GroupItem>(18, page.Height() - 18 - 30, oFooterStyle);
    footer->Append(std::make_shared<LineItem>(0, 0, W - 36, 0));
    const QLocale locale;
    const QDateTime local = printTime.toLocalTime();
    footer->Append(std::make_shared<TextItem>(locale.toString(local.date(), QLocale::ShortFormat) +
                                                  QLatin1Char(' ') +
                                                  locale.toString(local.time(), QLocale::ShortFormat),
                                              0, 4, 200, 20));
    footer->Append(std::make_shared<TextItem>(QStringLiteral("Page %1/%2").arg(pageNumber).arg(pageCount),
                                              W - 36 - 200, 4, 200, 20, oFooterPageStyle));
    page.Append(footer);
}
