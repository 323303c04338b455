/*
 * Counts logged flashes per time bucket, renders them as a bar chart and paints the finished
 * picture. Timer ticks, a new time frame, a rested resize and a paint that finds no picture all
 * lead to CreateGraph. It passes the frame's minutes to CountBuckets, the counts to MakeChart and
 * the chart's picture to mPicGraph, which canGraph_Paint copies. Until the host is set and has
 * settings, CreateGraph returns without building. The popup's tag, the minutes per bucket, ties a
 * selected row to its entry in kFrames.
 */
#include "ui/main/ccGraph.h"

#include "ui/main/PanelText.h"

#include "app/controls/BufferedCanvas.h"
#include "app/controls/EventGuard.h"
#include "app/controls/FlowLabel.h"
#include "app/controls/PopupMenuPXR.h"
#include "app/controls/modGlobals_popup.h"
#include "datafile/clsT_Comm.h"
#include "monitor/cSystemSettings.h"
#include "monitor/itrMain.h"
#include "platform/Clock.h"
#include "platform/chart/BarChart.h"
#include "platform/gui/TextMeasurer.h"
#include "strings/Localized.h"
#include "strings/mStrings.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QTimer>

#include <array>

namespace {
// Design size of the panel and the places of its controls in it.
constexpr QSize kDesignSize(480, 300);
// The gaps to the design size set the layout: 480 - 457 = 23 in width and 300 - 260 = 40 in
// height, which LayOut holds constant.
constexpr QRect kCanvas(11, 7, 457, 260);
constexpr QRect kCurrent(311, 269, 156, 20);
constexpr QRect kPast(47, 269, 100, 20);
constexpr QRect kPopup(189, 272, 100, 20);

// The chart's layout and colours.
constexpr int kPlotLeft = 45;
constexpr int kPlotTop = 40;
// Taken off the canvas height: 260 leaves a plot of 185, from y 40 to 225, with 35 below it for
// the axis texts.
constexpr int kPlotHeightLess = 75;
constexpr quint32 kGraphCautionRgb = 0xCC9900;
constexpr quint32 kGraphWarningRgb = 0xFF6600;
constexpr quint32 kGraphAlarmRgb = 0xFF0000;
constexpr quint32 kPlotEdge = 0xCCCCCC;
constexpr quint32 kGradientTop = 0xFFFFFF;
constexpr quint32 kGradientBottom = 0xECE9D8;
constexpr quint32 kAxisTitleColour = 0x333333;
const QString kChartFontFile = QStringLiteral("arialbd.ttf");

// The ranges of the three series, widest first: the codes each one counts nest.
constexpr qint64 kCautionRange = 3;
constexpr qint64 kWarningRange = 2;
constexpr qint64 kAlarmRange = 1;

struct Frame {
    int bucketMinutes;
    // A function, not a text, so the name is looked up when the popup fills and not during static
    // initialization.
    QString (*text)();
    // Each row needs all 13: a shorter list would compile and leave null pointers at its end.
    std::array<const char*, ccGraph::kBuckets> labels;
};

// The popup's rows in order: 13 buckets of the tag's minutes each, and the labels under
// them, oldest first (each how long ago its bucket ends; the newest "<" the one before).
const std::array<Frame, 7> kFrames{{
    {120,
     ccGraph::Hours_24,
     {"24h", "22h", "20h", "18h", "16h", "14h", "12h", "10h", "8h", "6h", "4h", "2h", "<2h"}},
    {60,
     ccGraph::Hours_12,
     {"12h", "11h", "10h", "9h", "8h", "7h", "6h", "5h", "4h", "3h", "2h", "1h", "<1h"}},
    {40,
     ccGraph::Hours_8,
     {"8:00", "7:20", "6:40", "6:00", "5:20", "4:40", "4:00", "3:20", "2:40", "2:00", "1:20", "0:40",
      "<0:40"}},
    {20,
     ccGraph::Hours_4,
     {"4:00", "3:40", "3:20", "3:00", "2:40", "2:20", "2:00", "1:40", "1:20", "1:00", "0:40", "0:20",
      "<0:20"}},
    {10,
     ccGraph::Hours_2,
     {"2:00", "1:50", "1:40", "1:30", "1:20", "1:10", "1:00", "0:50", "0:40", "0:30", "0:20", "0:10",
      "<0:10"}},
    {5,
     ccGraph::Hours_1,
     {"1:00", "0:55", "0:50", "0:45", "0:40", "0:35", "0:30", "0:25", "0:20", "0:15", "0:10", "0:05",
      "<0:05"}},
    {1,
     ccGraph::Minutes_12,
     {"12m", "11m", "10m", "9m", "8m", "7m", "6m", "5m", "4m", "3m", "2m", "1m", "<1m"}},
}};

// Matches the minutes exactly. A null result turns into empty labels, then empty buckets, and
// CreateGraph then keeps its previous picture.
const Frame* frameOf(int bucketMinutes) {
    for (const Frame& frame : kFrames)
        if (frame.bucketMinutes == bucketMinutes)
            return &frame;
    return nullptr;
}

ChartFont chartFont(double points) {
    return ChartFont::fromFile(kChartFontFile, points);
}

double measuredWidth(const QFont& font, const QString& text) {
    return TextMeasurer::instance().width(font, text);
}
} // namespace

QString ccGraph::ChartTitle() {
    return Localized(QStringLiteral("ccGraph.ChartTitle"), QStringLiteral("Lightning Flashes vs Time"));
}
QString ccGraph::CURRENT() {
    return Localized(QStringLiteral("ccGraph.CURRENT"), QStringLiteral("CURRENT"));
}
QString ccGraph::PAST() {
    return Localized(QStringLiteral("ccGraph.PAST"), QStringLiteral("PAST"));
}
QString ccGraph::Hours_24() {
    return Localized(QStringLiteral("ccGraph.Hours_24"), QStringLiteral("24 Hours"));
}
QString ccGraph::Hours_12() {
    return Localized(QStringLiteral("ccGraph.Hours_12"), QStringLiteral("12 Hours"));
}
QString ccGraph::Hours_8() {
    return Localized(QStringLiteral("ccGraph.Hours_8"), QStringLiteral("8 Hours"));
}
QString ccGraph::Hours_4() {
    return Localized(QStringLiteral("ccGraph.Hours_4"), QStringLiteral("4 Hours"));
}
QString ccGraph::Hours_2() {
    return Localized(QStringLiteral("ccGraph.Hours_2"), QStringLiteral("2 Hours"));
}
QString ccGraph::Hours_1() {
    return Localized(QStringLiteral("ccGraph.Hours_1"), QStringLiteral("1 Hour"));
}
QString ccGraph::Minutes_12() {
    return Localized(QStringLiteral("ccGraph.Minutes_12"), QStringLiteral("12 Minutes"));
}

ccGraph::ccGraph(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);

    mCanGraph = new BufferedCanvas(this);
    mCanGraph->setAttribute(Qt::WA_TranslucentBackground);
    connect(mCanGraph, &BufferedCanvas::Paint, this, [this](QPainter& g) { canGraph_Paint(g); });

    mStaticText4 = new FlowLabel(CURRENT(), this);
    StylePanelText(mStaticText4, 11, true, Qt::black, Qt::AlignRight | Qt::AlignVCenter);
    mStaticText3 = new FlowLabel(PAST(), this);
    StylePanelText(mStaticText3, 11, true, Qt::black, Qt::AlignLeft | Qt::AlignVCenter);

    mPmTimeFrame = new PopupMenuPXR(this);
    connect(mPmTimeFrame, &PopupMenuPXR::Open, this, [this] { pmTimeFrame_Open(); });
    connect(mPmTimeFrame, &QComboBox::currentIndexChanged, this,
            [this] { EventGuard::run([this] { pmTimeFrame_Change(); }); });
    QFont popupFont = mPmTimeFrame->font();
    popupFont.setPointSize(11);
    mPmTimeFrame->setFont(popupFont);

    mTmr = new QTimer(this);
    mTmr->setInterval(kTimerPeriod);
    connect(mTmr, &QTimer::timeout, this, [this] { EventGuard::run([this] { tmr_Action(); }); });
    // Runs from construction on; ticks before setOMain end at CreateGraph's first test.
    mTmr->start();

    // Starting a running timer begins its wait anew, so a drag with many resize events gives one
    // build, 250 ms after the last.
    mResizeRest = new QTimer(this);
    mResizeRest->setSingleShot(true);
    mResizeRest->setInterval(kResizeRest);
    connect(mResizeRest, &QTimer::timeout, this, [this] { EventGuard::run([this] { Event_Resized(); }); });

    // The label and popup sizes come from here: LayOut only moves those three and resizes the
    // canvas alone.
    mCanGraph->setGeometry(kCanvas);
    mStaticText4->setGeometry(kCurrent);
    mStaticText3->setGeometry(kPast);
    mPmTimeFrame->setGeometry(kPopup);
    // A panel not yet shown gets its resize event only when it shows: lay it out now.
    resize(kDesignSize);
    LayOut();
    Event_Resizing();
}

ccGraph::~ccGraph() = default;

void ccGraph::canGraph_Paint(QPainter& g) {
    {
        // Also restored when CreateGraph throws; a flag left true would stop later builds from
        // refreshing the canvas.
        const QScopedValueRollback<bool> painting(mPainting, true);
        if (!mPicGraph)
            CreateGraph();
    }
    if (mPicGraph && !mPicGraph->isNull())
        g.drawImage(0, 0, *mPicGraph);
}

// The buckets end at the present, so even without new flashes the bars have to move along with
// time.
void ccGraph::tmr_Action() {
    CreateGraph();
}

void ccGraph::pmTimeFrame_Open() {
    mPmTimeFrame->clear();
    // The tag is what CreateGraph reads back to size the buckets; the row's text is for display
    // only.
    for (const Frame& frame : kFrames)
        modGlobals::AddRowAndTag(mPmTimeFrame, frame.text(), frame.bucketMinutes);
    mPmTimeFrame->setCurrentIndex(0);
}

void ccGraph::pmTimeFrame_Change() {
    CreateGraph();
    mCanGraph->Refresh(false);
}

void ccGraph::Event_Resizing() {
    // Centres the popup and leaves its y to LayOut. At the design width a popup 100 wide lands at
    // (480 - 100) / 2 = 190.
    mPmTimeFrame->move((width() - mPmTimeFrame->width()) / 2, mPmTimeFrame->y());
}

void ccGraph::Event_Resized() {
    CreateGraph();
    Event_Resizing();
}

void ccGraph::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    LayOut();
    Event_Resizing();
    // Qt tells no end of a resize: it is over once the size has rested a moment. The first
    // size of a new panel is no resize.
    if (e->oldSize().isValid() && e->oldSize() != e->size())
        mResizeRest->start();
}

void ccGraph::LayOut() {
    // The canvas keeps its margins to all four edges; the labels and the popup keep their
    // distance to the bottom, the "CURRENT" label also to the right edge.
    const int w = width(), h = height();
    const int fromBottom = kDesignSize.height();
    // A 600 x 400 panel gives a canvas of 577 x 360. Below 23 in width or 40 in height the
    // difference turns negative, and the floor keeps the size at 0.
    mCanGraph->setGeometry(kCanvas.left(), kCanvas.top(),
                           std::max(0, w - (kDesignSize.width() - kCanvas.width())),
                           std::max(0, h - (kDesignSize.height() - kCanvas.height())));
    mStaticText4->move(w - (kDesignSize.width() - kCurrent.left()), h - (fromBottom - kCurrent.top()));
    mStaticText3->move(kPast.left(), h - (fromBottom - kPast.top()));
    // The x stays as it is, because Event_Resizing centres the popup.
    mPmTimeFrame->move(mPmTimeFrame->x(), h - (fromBottom - kPopup.top()));
}

// Tests what it needs in turn, then counts, renders and replaces. The members change only once the
// new picture exists, so an error thrown before that leaves the old picture and its counts
// matching.
void ccGraph::CreateGraph() {
    if (!moMain)
        return;
    const cSystemSettings* settings = moMain->GetSysSettings();
    if (!settings)
        return;
    // Row 1 is the 12-hour frame. Going on from here as well would count the same frame twice.
    if (mPmTimeFrame->currentIndex() < 0) {
        // The selection's change event builds again.
        mPmTimeFrame->setCurrentIndex(1);
        return;
    }
    // Saves the 39 queries while the host is hidden.
    if (!moMain->IsVisible())
        return;

    const int bucketMinutes = modGlobals::GetTag(mPmTimeFrame).toInt();
    // Whole seconds: the buckets' texts have no fractions, and the newest ends at now.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(Clock::instance().now().toSecsSinceEpoch());
    // One time serves all the queries, so the buckets still meet edge to edge when the counting
    // runs on past a second.
    FlashBuckets buckets = CountBuckets(bucketMinutes, now, settings->GetDataMode(), moMain->Location());
    if (buckets.labels.isEmpty())
        return;
    const std::unique_ptr<BarChart> chart = MakeChart(buckets, mCanGraph->size());
    // Drawn at the canvas's pixel ratio, so the chart is as sharp as the screen.
    mPicGraph = chart->makePicture(mCanGraph->devicePixelRatioF());
    // Moved only after MakeChart has read the counts, and next to the picture so that both
    // describe the same build.
    mLastBuckets = std::move(buckets);
    if (!mPainting)
        mCanGraph->Refresh(false);
}

QStringList ccGraph::Labels(int bucketMinutes) {
    QStringList labels;
    if (const Frame* frame = frameOf(bucketMinutes))
        for (const char* label : frame->labels)
            labels << QString::fromLatin1(label);
    return labels;
}

// Works from the newest bucket back, with three counts in each. The buckets reach one further than
// the frame's name says: 13 of 5 minutes make 65 minutes for the 1-hour frame, the newest being
// the "<0:05" column.
ccGraph::FlashBuckets ccGraph::CountBuckets(int bucketMinutes, const QDateTime& now, qint64 dataMode,
                                            const QString& location) {
    FlashBuckets buckets;
    buckets.labels = Labels(bucketMinutes);
    if (buckets.labels.isEmpty())
        return buckets;
    const qint64 width = qint64(bucketMinutes) * 60;
    // Bucket 0 is the newest; each starts one second after the next older one ends, so no
    // second is counted twice and none is left out.
    for (qint64 i = 0; i < kBuckets; ++i) {
        const QDateTime end = now.addSecs(-i * width);
        // With 5-minute buckets and now at 12:00:00, bucket 0 runs from 11:55:01 to 12:00:00 and
        // bucket 1 from 11:50:01 to 11:55:00; without the + 1 the second 11:55:00 would fall in
        // both.
        const QDateTime start = now.addSecs(-(i + 1) * width + 1);
        const qint64 caution =
            gDataFile::clsT_Comm::CountForPeriod(kCautionRange, start, end, dataMode, location);
        const qint64 warning =
            gDataFile::clsT_Comm::CountForPeriod(kWarningRange, start, end, dataMode, location);
        const qint64 alarm =
            gDataFile::clsT_Comm::CountForPeriod(kAlarmRange, start, end, dataMode, location);
        // The loop goes back in time, so prepending leaves the oldest first, in line with the
        // labels: in the 5-minute frame bucket 12 ends 3600 s ago and meets "1:00".
        buckets.caution.prepend(double(caution));
        buckets.warning.prepend(double(warning));
        buckets.alarm.prepend(double(alarm));
    }
    return buckets;
}

// Works from the given counts and size without touching the panel or the data file. The three
// lists have to match the labels in length and order.
std::unique_ptr<BarChart> ccGraph::MakeChart(const FlashBuckets& buckets, const QSize& size) {
    const int w = size.width(), h = size.height();
    auto chart =
        std::make_unique<BarChart>(w, h, ChartColors::paletteBackground(), ChartColors::transparent());
    chart->setTextWidth(measuredWidth);
    chart->setTitle(ChartTitle(), chartFont(11), ChartColors::paletteText(), ChartColors::transparent(),
                    ChartColors::transparent());
    chart->setBackground(ChartColors::rgb(0xFFFFFF), ChartColors::transparent());
    const QBrush gradient =
        BarChart::linearGradient(QPointF(0, 55), QPointF(0, 335), ChartColors::rgb(kGradientTop),
                                 ChartColors::rgb(kGradientBottom), false);
    chart->setPlotArea(QRect(kPlotLeft, kPlotTop, w - kPlotLeft, h - kPlotHeightLess), gradient, Qt::NoBrush,
                       ChartColors::rgb(kPlotEdge), ChartColors::rgb(kPlotEdge), ChartColors::transparent());
    ChartLegend& legend = chart->addLegend(QPoint(50, 15), false, chartFont(10));
    legend.setBackground(ChartColors::transparent(), QColor());
    chart->xAxis().setLabels(buckets.labels);
    chart->xAxis().setTickOffset(0.5);
    chart->xAxis().setLabelStyle(chartFont(8), ChartColors::paletteText(), 0);
    chart->yAxis().setLabelStyle(chartFont(8), ChartColors::paletteText(), 0);
    chart->xAxis().setTitle(mStrings::TIME(), chartFont(10), ChartColors::rgb(kAxisTitleColour));
    chart->yAxis().setTitle(mStrings::FLASHES(), chartFont(10), ChartColors::rgb(kAxisTitleColour));
    // Flash counts are whole, so finer steps would mark values no bar can reach.
    chart->yAxis().setMinTickStep(1);
    chart->xAxis().setWidth(2);
    chart->yAxis().setWidth(2);
    ChartBarLayer& bars = chart->addBarLayer(BarArrangement::SideBySide);
    bars.addDataSet(buckets.caution, ChartColors::rgb(kGraphCautionRgb), mStrings::Caution());
    bars.addDataSet(buckets.warning, ChartColors::rgb(kGraphWarningRgb), mStrings::Warning());
    bars.addDataSet(buckets.alarm, ChartColors::rgb(kGraphAlarmRgb), mStrings::Alarm());
    bars.setBorder(ChartColors::rgb(0x000000), BarLighting{0.75, 1.75});
    bars.setBarGap(0.2, ChartBarLayer::kTouching);
    return chart;
}
