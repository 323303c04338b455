#include "reports/cReportBase.h"

#include "core/PXR_Thread.h"
#include "core/RuntimeException.h"
#include "platform/Clock.h"
#include "platform/print/PrinterSetup.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/LineItem.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/model/TextItem.h"

#include <QLocale>
#include <QPageLayout>
#include <QPrinter>

#include <algorithm>
#include <cmath>

using namespace PXR_Pagrin;

namespace {
// Slightly less than 4/3, as the conversions have always used: a multiple of four pixels
// gives one point more than three quarters of it.
constexpr double kPixelsPerPoint = 1.3333333333333;
constexpr int kSetupDpi = 96;
constexpr double kRowBackgroundHeight = 18;
// The page footer's rule stands this far above the paper's foot, whatever the margins.
constexpr double kFooterRuleAboveFoot = 48;
// The room the design leaves between the rows and the footer rule: on its reference page
// (Letter with quarter-inch margins, 793 points high) the rows end at 733 and the rule
// stands at 745.
constexpr double kRowsAboveFooterRule = 12;
} // namespace

cReportBase::~cReportBase() = default;

void cReportBase::PageSetup() {
    QPrinter printer;
    const QString setup = PrinterSetup::DecodeStored(
        Preferences::StringValue(QString(PreferenceKeys::kPrintSettings), QString()));
    if (!setup.isEmpty())
        PrinterSetup::ApplySetupString(printer, setup);
    const QPageLayout layout = printer.pageLayout();
    const QRect paper = layout.fullRectPixels(kSetupDpi);
    const QRect printable = layout.paintRectPixels(kSetupDpi);
    const int paperWidth = paper.width();
    const int paperHeight = paper.height();
    kPageWidthPt = PixelsToPoints(paperWidth);
    kPageHeightPt = PixelsToPoints(paperHeight);
    kLeftMarginPt = PixelsToPoints(int(std::trunc((paperWidth - printable.width()) / 2.0)));
    kRightMarginPt = kLeftMarginPt;
    const int unprintable = paperHeight - printable.height();
    kTopMarginPt = int(std::trunc(unprintable * 0.75));
    kBottomMarginPt = int(std::trunc(unprintable * 0.25));
}

int cReportBase::PixelsToPoints(int pixels) const {
    return int(std::ceil(pixels / kPixelsPerPoint));
}

int cReportBase::PointsToPixels(int points) const {
    return int(std::floor(points * kPixelsPerPoint));
}

void cReportBase::SetTexts(const QString& title, const QString& subtitle, const QString& font,
                           const QString& location) {
    msTitle = title;
    msSubtitle = subtitle;
    msFont = font;
    msLocation = location;
    mbHidePrintDate = false;
}

void cReportBase::Yield(cReportCheckPoint where) const {
    if (mCheckPointObserver)
        mCheckPointObserver(where);
    if (mThread)
        mThread->CheckPoint();
}

int cReportBase::FontReduction() {
    return Preferences::BooleanValue(QString(PreferenceKeys::UseSmallerFont), false) ? 2 : 0;
}

void cReportBase::SetupListStyles(const ListStyleSizes& sizes) {
    const int r = sizes.smallerFont ? FontReduction() : 0;
    oDefaultStyle = std::make_shared<StyleSet>();
    oDefaultStyle->TextFont(QStringLiteral("Arial"));
    oDefaultStyle->TextSize(double(sizes.page - r));
    oTitleStyle = std::make_shared<StyleSet>();
    oTitleStyle->TextSize(double(12 - r));
    oTitleStyle->TextBold(true);
    oSubtitleStyle = std::make_shared<StyleSet>();
    oSubtitleStyle->TextBold(true);
    oSubtitleStyle->TextSize(double(10 - r));
    oSubtitleRightStyle = std::make_shared<StyleSet>();
    oSubtitleRightStyle->TextBold(true);
    oSubtitleRightStyle->TextSize(double(10 - r));
    oSubtitleRightStyle->TextAlign(TextAlignment::Right);
    if (sizes.header > 0) {
        oHeaderStyle = std::make_shared<StyleSet>();
        oHeaderStyle->TextSize(double(sizes.header - r));
        oHeaderStyle->TextBold(true);
        oHeaderStyle->TextUnderline(true);
    }
    oRowStyle = std::make_shared<StyleSet>();
    oRowStyle->TextSize(double(sizes.row - r));
    oFooterStyle = std::make_shared<StyleSet>();
    oFooterStyle->TextBold(true);
    oFooterPageStyle = std::make_shared<StyleSet>();
    oFooterPageStyle->TextAlign(TextAlignment::Right);
}

cReportBase::PageList& cReportBase::BuildListReport(const Frame& frame,
                                                    const std::function<void()>& setupStyles) {
    aroPage.clear();
    const QDateTime printDate = Clock::currentDateTime();
    PageSetup();
    setupStyles();
    const int printable = PrintableWidth();
    if (kPageWidthPt <= 0 || kPageHeightPt <= 0 || printable <= 0)
        throw RuntimeException(
            QStringLiteral(
                "The page set-up leaves no printable width (paper %1 points wide, margins %2 points). "
                "Choose another paper or smaller margins in Page Setup.")
                .arg(kPageWidthPt)
                .arg(kLeftMarginPt));
    ardColWidth.clear();
    for (const double fraction : frame.fractions)
        ardColWidth.push_back(printable * fraction);
    aroPage.clear();
    kRowStartPt = frame.rowStart;
    const double limit = BreakLimit(frame.bottomReserve);
    if (limit <= kRowStartPt)
        throw RuntimeException(
            QStringLiteral("The page set-up leaves no room for rows (page %1 points high, rows end at %2). "
                           "Choose another paper or smaller margins in Page Setup.")
                .arg(kPageHeightPt)
                .arg(limit));

    try {
        if (!frame.hasRows) {
            PagePtr page = NewPage();
            AppendPageHeader(*page, frame.header);
            aroPage.push_back(page);
        } else {
            PagePtr first = NewPage();
            std::vector<GroupPtr> rows = frame.createRows(*first);
            AppendPageHeader(*first, frame.header);
            PlaceRows(std::move(rows), first, frame.header, frame.bottomReserve);
        }
        const int count = int(aroPage.size());
        for (int i = 0; i < count; ++i) {
            AppendPageFooter(*aroPage[size_t(i)], i + 1, count, printDate);
            Yield(cReportCheckPoint::PageFooter);
        }
    } catch (...) {
        // A failed or killed build hands on nothing half-built: the pages placed so far go
        // with it.
        aroPage.clear();
        throw;
    }
    return aroPage;
}

double cReportBase::FooterRuleTop() const {
    return double(kPageHeightPt) - kFooterRuleAboveFoot;
}

double cReportBase::BreakLimit(double bottomReserve) const {
    // The limit of the margins counts the bottom margin twice and the top margin once; it
    // keeps clear of the footer only where the unprintable height is large enough (on the
    // design's reference page it lies exactly the design's room above the rule). Where it
    // lies lower, rows break there as always; where it would reach into the footer, they
    // break the design's room above the rule instead.
    const double byMargins = double(kPageHeightPt) - kBottomMarginPt - kBottomMarginPt - kTopMarginPt;
    const double byFooter = FooterRuleTop() - kRowsAboveFooterRule;
    return std::min(byMargins, byFooter) - bottomReserve;
}

PagePtr cReportBase::NewPage() const {
    return std::make_shared<Page>(double(kPageWidthPt), double(kPageHeightPt), oDefaultStyle);
}

void cReportBase::PlaceRows(std::vector<GroupPtr> rows, PagePtr page, HeaderVariant header,
                            double bottomReserve) {
    const double limit = BreakLimit(bottomReserve);
    const double space = limit - kRowStartPt;
    double y = kRowStartPt;
    bool shaded = false;
    auto place = [&](const GroupPtr& row) {
        row->Left(kLeftMarginPt);
        const double h = std::trunc(row->Bounds().Height());
        if (y + h > limit) {
            aroPage.push_back(page);
            page = NewPage();
            AppendPageHeader(*page, header);
            row->Top(kRowStartPt);
            page->Append(row);
            y = kRowStartPt + h;
            shaded = false;
        } else {
            row->Top(y);
            page->Append(row);
            y += h;
        }
        const Colour shade = shaded ? kRowShaded : kRowWhite;
        for (const ItemPtr& item : row->Items()) {
            if (auto* rect = dynamic_cast<RectItem*>(item.get())) {
                rect->Style()->FillColor(shade);
                rect->Style()->LineColor(shade);
            }
            Yield(cReportCheckPoint::ShadedItem);
        }
        shaded = !shaded;
        Yield(cReportCheckPoint::PlacedRow);
    };
    for (GroupPtr& row : rows) {
        if (std::trunc(row->Bounds().Height()) > space) {
            for (const GroupPtr& piece : SplitRow(row, space))
                place(piece);
        } else {
            place(row);
        }
        row.reset(); // placed rows live on their page only
    }
    aroPage.push_back(page);
}

void cReportBase::AppendPageHeader(Page& page, HeaderVariant variant) {
    const double W = kPageWidthPt;
    const double L = kLeftMarginPt;
    page.Append(std::make_shared<TextItem>(msTitle, 18, 18, 200, 20, oTitleStyle));
    page.Append(std::make_shared<TextItem>(msSubtitle, 18, 38, 200, 16, oSubtitleStyle));
    if (!msLocation.isEmpty())
        page.Append(std::make_shared<TextItem>(msLocation, W / 2 - L, 38, W / 2, 16, oSubtitleRightStyle));
    page.Append(std::make_shared<LineItem>(18, 50, W - 18, 50));
    if (variant == HeaderVariant::A)
        return;
    const double top = variant == HeaderVariant::D ? 65 : 60;
    double x = L;
    for (int i = 0; i < aroColumnTitles.size(); ++i) {
        if (size_t(i) >= ardColWidth.size())
            throw OutOfBoundsException(
                QStringLiteral("The column title \"%1\" has no column width.").arg(aroColumnTitles[i]));
        const double width = ardColWidth[size_t(i)];
        page.Append(std::make_shared<TextItem>(aroColumnTitles[i], x + 4, top, width, 18, oHeaderStyle));
        x += variant == HeaderVariant::C ? width : std::trunc(width);
        Yield(cReportCheckPoint::ColumnTitle);
    }
}

void cReportBase::AppendPageFooter(Page& page, int pageNumber, int pageCount, const QDateTime& printDate) {
    const double W = kPageWidthPt;
    auto footer = std::make_shared<GroupItem>(18, FooterRuleTop(), oFooterStyle);
    footer->Append(std::make_shared<LineItem>(0, 0, W - 36, 0));
    auto date = std::make_shared<TextItem>(ShortDateTimeText(printDate), 0, 4, 200, 20);
    footer->Append(date);
    footer->Append(std::make_shared<TextItem>(QStringLiteral("Page %1/%2").arg(pageNumber).arg(pageCount),
                                              W - 236, 4, 200, 20, oFooterPageStyle));
    page.Append(footer);
}

cReportBase::GroupPtr cReportBase::NewRow(std::shared_ptr<RectItem>* background) const {
    auto row = std::make_shared<GroupItem>(oRowStyle);
    auto rect = std::make_shared<RectItem>(0, 0, double(PrintableWidth()), kRowBackgroundHeight);
    rect->Style()->FillColor(kRowWhite);
    rect->Style()->LineColor(kRowWhite);
    row->Append(rect);
    if (background)
        *background = rect;
    return row;
}

cReportBase::GroupPtr cReportBase::CreateLineRow(const QStringList& cells,
                                                 const std::vector<double>& widths) {
    std::shared_ptr<RectItem> background;
    GroupPtr group = NewRow(&background);
    double x = 0;
    for (int i = 0; i < cells.size(); ++i) {
        const double width = std::trunc(widths.at(size_t(i)));
        auto cell = std::make_shared<TextItem>(oDefaultStyle);
        cell->Text(cells[i]);
        cell->Top(2);
        cell->Left(4 + x);
        cell->Height(15);
        cell->Width(std::max(0.0, width));
        background->Height(cell->Height());
        group->Append(cell);
        x += width;
        Yield(cReportCheckPoint::Cell);
    }
    return group;
}

QString cReportBase::ShortDateTimeText(const QDateTime& moment) {
    const QLocale locale;
    const QDateTime local = moment.toLocalTime();
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(local.time(), QLocale::ShortFormat);
}

cReportKind cReportKindForType(const QString& typeText) {
    static const std::pair<const char*, cReportKind> kinds[] = {
        {"Communications Log", cReportKind::CommLog},
        {"Email Log", cReportKind::EMailLog},
        {"Error Log", cReportKind::ErrorLog},
        {"Mode Log", cReportKind::Mode},
        {"Time In Mode", cReportKind::ModeMinutes},
        {"Flash Counts", cReportKind::StrikeCounts},
        {"Mode Change Log", cReportKind::TransitionLog},
        {"System Settings", cReportKind::SystemSettings},
        {"Overview", cReportKind::Overview},
    };
    for (const auto& [text, kind] : kinds)
        if (typeText.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return kind;
    return cReportKind::None;
}
