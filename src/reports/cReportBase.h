#pragma once

#include "reports/engine/model/Forward.h"
#include "reports/engine/model/StyleSet.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class PXR_Thread;

// The points at which a build looks whether its thread was asked to stop.
enum class cReportCheckPoint {
    Cell,          // a cell of a row made
    Row,           // a row made
    RowPiece,      // a piece of a row too high for a page cut off
    ColumnTitle,   // a column title of a page header placed
    ShadedItem,    // a placed row's background shaded
    PlacedRow,     // a row placed on its page
    PageFooter,    // a page's footer added
    NewPeriod,     // an overview period cut from the range
    PeriodFigures, // an overview period's counts and times read
    ChartValue,    // an overview period's values handed to a chart
    GridRow,       // an overview grid row made
};

// What every report builder shares: the page geometry taken from the stored printer set-up,
// the report texts, the styles, and the frame that places rows on pages under a header and
// above a footer.
//
// A builder runs on one thread from start to end and shares nothing with another thread
// until its pages are handed over. It catches nothing: a failure ends CreateReport with one
// exception whose text says what failed, and no pages come back.
class cReportBase {
public:
    using GroupPtr = std::shared_ptr<PXR_Pagrin::GroupItem>;
    using PageList = std::vector<PXR_Pagrin::PagePtr>;

    virtual ~cReportBase();

    // Sets the page size and margins, in points, from the preference "kPrintSettings".
    virtual void PageSetup();
    // ceil(p / 1.3333333333333): 816 → 613, 96 → 73.
    virtual int PixelsToPoints(int pixels) const;
    // floor(q × 1.3333333333333): 612 → 815.
    virtual int PointsToPixels(int points) const;

    // Builds the whole report; the result is aroPage itself.
    virtual PageList& CreateReport() = 0;

    // The thread whose kill flag the build checks at each of its yield points (none: never
    // cancelled). A kill ends CreateReport with the thread's kill exception and no pages.
    void SetThread(const PXR_Thread* thread) { mThread = thread; }
    // Called at every check point, on the build's thread, just before the kill flag is read:
    // a caller that must stop a build at one exact point (a test) asks for the kill here
    // instead of racing the build from another thread.
    using CheckPointObserver = std::function<void(cReportCheckPoint)>;
    void SetCheckPointObserver(CheckPointObserver observer) { mCheckPointObserver = std::move(observer); }

    PageList aroPage;
    int iOrientation = 0;
    int iPageFormat = 0;
    int kBottomMarginPt = 0;
    int kLeftMarginPt = 0;
    int kPageHeightPt = 0;
    int kPageWidthPt = 0;
    int kRightMarginPt = 0;
    int kRowStartPt = 0;
    int kTopMarginPt = 0;
    bool mbHidePrintDate = false;
    QString msFont;
    QString msLocation;
    QString msSubtitle;
    QString msTitle;

    PXR_Pagrin::StyleSetPtr oDefaultStyle;
    PXR_Pagrin::StyleSetPtr oFooterPageStyle;
    PXR_Pagrin::StyleSetPtr oFooterStyle;
    PXR_Pagrin::StyleSetPtr oHeaderStyle;
    PXR_Pagrin::StyleSetPtr oRightColumnStyle;
    PXR_Pagrin::StyleSetPtr oRowStyle;
    PXR_Pagrin::StyleSetPtr oRowStyleOddRow;
    PXR_Pagrin::StyleSetPtr oSubtitleRightStyle;
    PXR_Pagrin::StyleSetPtr oSubtitleStyle;
    PXR_Pagrin::StyleSetPtr oTitleStyle;

    std::vector<double> ardColWidth;
    QStringList aroColumnTitles;

    // The header variants of the list reports: A has no column titles; B, C and D draw them
    // at top 60, 60 and 65, B and D stepping by whole points, C by the exact widths.
    enum class HeaderVariant { A, B, C, D };

    // White and light grey, the two row shades.
    static constexpr PXR_Pagrin::Colour kRowWhite{0xFFFFFF};
    static constexpr PXR_Pagrin::Colour kRowShaded{0xE6E6E6};

protected:
    cReportBase() = default;

    // Every builder's constructor: the texts, and the print date shown again.
    void SetTexts(const QString& title, const QString& subtitle, const QString& font,
                  const QString& location);

    // Ends the build here when its thread was asked to stop.
    void Yield(cReportCheckPoint where) const;

    // 2 when "UseSmallerFont" is a Boolean True, else 0.
    static int FontReduction();

    // The styles of a list report, sizes before the reduction: the page (Arial), the column
    // titles (0: none), the rows. Title 12, subtitle and location 10, all bold.
    struct ListStyleSizes {
        int page = 10;
        int header = 0;
        int row = 9;
        bool smallerFont = true; // false: the preference is not read
    };
    void SetupListStyles(const ListStyleSizes& sizes);

    // What a list report's CreateReport passes to the frame.
    struct Frame {
        HeaderVariant header = HeaderVariant::A;
        int rowStart = 55;
        double bottomReserve = 0;
        std::vector<double> fractions; // of the printable width, one per column
        bool hasRows = false;
        // Builds every row, in order; the page is the report's first.
        std::function<std::vector<GroupPtr>(PXR_Pagrin::Page& firstPage)> createRows;
    };
    // The frame's CreateReport: page set-up, styles (the builder's `setupStyles`), widths,
    // rows placed with their shading, headers and footers.
    PageList& BuildListReport(const Frame& frame, const std::function<void()>& setupStyles);

    // A new page of the report's size in the page style.
    PXR_Pagrin::PagePtr NewPage() const;
    void AppendPageHeader(PXR_Pagrin::Page& page, HeaderVariant variant);
    void AppendPageFooter(PXR_Pagrin::Page& page, int pageNumber, int pageCount, const QDateTime& printDate);

    // A new row group at (0, 0) in oRowStyle, holding its white background as wide as the
    // printable width and 18 high.
    GroupPtr NewRow(std::shared_ptr<PXR_Pagrin::RectItem>* background = nullptr) const;

    // The row of the short lists (mode changes, settings, mode report, the dictionary
    // reports): single-line cells in the page style, 15 high at top 2, each as wide as its
    // column cut to whole points, over a band of 15. Rows therefore lie 17 points apart.
    GroupPtr CreateLineRow(const QStringList& cells, const std::vector<double>& widths);

    // The top of the page footer, where its rule stands: 48 points above the paper's foot.
    double FooterRuleTop() const;
    // The lowest point a row may reach on a page: the page height less the bottom margin
    // twice and the top margin, but never closer than 12 points to the footer rule (the
    // room the design leaves on its reference page, Letter with quarter-inch margins, where
    // both give 733); less the builder's bottom reserve in either case.
    double BreakLimit(double bottomReserve) const;

    // Places `rows` from the row start down to the break limit, opening pages as needed.
    // A row higher than the whole space of an empty page is first cut at line boundaries of
    // its wrapped cells, so that no text runs over the footer.
    void PlaceRows(std::vector<GroupPtr> rows, PXR_Pagrin::PagePtr firstPage, HeaderVariant header,
                   double bottomReserve);

    // The pieces of a row too high for `space`: its wrapped cells cut at line boundaries, the
    // other cells only in the first piece. A row without wrapped cells comes back whole.
    std::vector<GroupPtr> SplitRow(const GroupPtr& row, double space) const;

    // The printable width in whole points.
    int PrintableWidth() const { return kPageWidthPt - 2 * kLeftMarginPt; }

    // The short date and the short time of the user's locale, joined by a blank.
    static QString ShortDateTimeText(const QDateTime& moment);

private:
    const PXR_Thread* mThread = nullptr;
    CheckPointObserver mCheckPointObserver;
};

// The builders, as a report type text names them (letter case ignored).
enum class cReportKind {
    None,
    CommLog,
    EMailLog,
    ErrorLog,
    Mode,
    ModeMinutes,
    StrikeCounts,
    TransitionLog,
    SystemSettings,
    Overview,
};
// "Communications Log", "Email Log", "Error Log", "Mode Log", "Time In Mode", "Flash Counts",
// "Mode Change Log", "System Settings" and "Overview"; any other text: None.
cReportKind cReportKindForType(const QString& typeText);
