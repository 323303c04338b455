#include "ui/main/ccGraph.h"

#include "DataFileFixture.h"
#include "platform/chart/ChartProbe.h"
#include "support/LocalZone.h"
#include "support/PixelRatioGrab.h"

#include "app/controls/BufferedCanvas.h"
#include "app/controls/FlowLabel.h"
#include "app/controls/PopupMenuPXR.h"
#include "app/controls/modGlobals_popup.h"
#include "core/UnhandledExceptions.h"
#include "datafile/clsT_Comm.h"
#include "datafile/gDataFile.h"
#include "monitor/cSystemSettings.h"
#include "monitor/itrMain.h"
#include "records/SqlDateText.h"

#include <QTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <ostream>
#include <vector>

using ChartProbe::Hue;

namespace {

// The monitor container as the chart sees it: settings, a location, its visibility.
class ChartMain : public itrMain {
public:
    QString Location() const override { return location; }
    cSystemSettings* GetSysSettings() const override { return settings.get(); }
    bool IsVisible() const override { return visible; }

    QString location;
    std::unique_ptr<cSystemSettings> settings;
    bool visible = true;
};

const QList<double> kZeros(13, 0.0);

// A chart panel on a real data file whose host is in place and whose popup is filled, as
// after the container has opened it.
class FlashChart : public DataFileFixture {
protected:
    void SetUp() override {
        DataFileFixture::SetUp();
        main.settings = std::make_unique<cSystemSettings>(main);
        // The panel inside a window, as on the main window: a shown child resizes at once.
        host = std::make_unique<QWidget>();
        host->resize(1000, 800);
        panel = new ccGraph(host.get());
    }

    void TearDown() override {
        host.reset();
        UnhandledExceptions::setHandler({});
        DataFileFixture::TearDown();
    }

    // The container's Open handler gives the panel its host; the popup fills when it opens.
    void Open() {
        panel->setOMain(&main);
        host->show();
    }

    void Choose(const QString& frame) {
        const int row = panel->pmTimeFrame()->findText(frame);
        ASSERT_GE(row, 0) << frame.toStdString();
        panel->pmTimeFrame()->setCurrentIndex(row);
    }

    QDateTime Now() const { return clock.now().toLocalTime(); }
    void Flash(const QString& code, qint64 secondsAgo, const QString& location = {}) {
        gDataFile::clsT_Comm::AddComm(location, code, Now().addSecs(-secondsAgo), true);
    }

    const ccGraph::FlashBuckets& Buckets() const {
        static const ccGraph::FlashBuckets none;
        return panel->lastBuckets() ? *panel->lastBuckets() : none;
    }

    ChartMain main;
    std::unique_ptr<QWidget> host;
    ccGraph* panel = nullptr;
};

QList<double> oneAt(int position) {
    QList<double> series(13, 0.0);
    if (position >= 0)
        series[position] = 1;
    return series;
}

TEST_F(FlashChart, PopupHoldsTheSevenFramesAndStartsAtTwentyFourHours) {
    Open();
    PopupMenuPXR* popup = panel->pmTimeFrame();
    const QStringList texts{"24 Hours", "12 Hours", "8 Hours", "4 Hours", "2 Hours", "1 Hour", "12 Minutes"};
    const QList<int> tags{120, 60, 40, 20, 10, 5, 1};
    ASSERT_EQ(popup->count(), 7);
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(popup->itemText(row), texts[row]);
        EXPECT_EQ(popup->itemData(row).toInt(), tags[row]);
    }
    EXPECT_EQ(popup->currentIndex(), 0);
    // Selecting the first row built the chart.
    ASSERT_TRUE(panel->picGraph());
    EXPECT_EQ(Buckets().labels.first(), QStringLiteral("24h"));

    // A new panel starts again at "24 Hours".
    Choose(QStringLiteral("2 Hours"));
    ccGraph second;
    second.setOMain(&main);
    second.ensurePolished();
    EXPECT_EQ(second.pmTimeFrame()->currentText(), QStringLiteral("24 Hours"));
}

TEST_F(FlashChart, PanelHasItsDesignControls) {
    EXPECT_EQ(panel->size(), QSize(480, 300));
    EXPECT_EQ(panel->canGraph()->geometry(), QRect(11, 7, 457, 260));
    EXPECT_EQ(panel->StaticText4()->geometry(), QRect(311, 269, 156, 20));
    EXPECT_EQ(panel->StaticText3()->geometry(), QRect(47, 269, 100, 20));
    EXPECT_EQ(panel->pmTimeFrame()->geometry(), QRect(190, 272, 100, 20));
    EXPECT_EQ(panel->StaticText4()->text(), QStringLiteral("CURRENT"));
    EXPECT_EQ(panel->StaticText3()->text(), QStringLiteral("PAST"));
    EXPECT_EQ(panel->StaticText4()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(panel->StaticText4()->font().bold());
    EXPECT_TRUE(panel->StaticText4()->alignment() & Qt::AlignRight);
    EXPECT_TRUE(panel->StaticText3()->alignment() & Qt::AlignLeft);
    EXPECT_EQ(panel->focusPolicy(), Qt::NoFocus);
    // The rebuild timer runs from creation, every 30 s.
    EXPECT_TRUE(panel->tmr()->isActive());
    EXPECT_FALSE(panel->tmr()->isSingleShot());
    EXPECT_EQ(panel->tmr()->interval(), 30000);
}

TEST_F(FlashChart, LabelsOfEachFrame) {
    struct Case {
        int tag;
        const char* first;
        const char* eleventh;
        const char* last;
    };
    for (const Case& c :
         {Case{120, "24h", "2h", "<2h"}, Case{60, "12h", "1h", "<1h"}, Case{40, "8:00", "0:40", "<0:40"},
          Case{20, "4:00", "0:20", "<0:20"}, Case{10, "2:00", "0:10", "<0:10"},
          Case{5, "1:00", "0:05", "<0:05"}, Case{1, "12m", "1m", "<1m"}}) {
        const QStringList labels = ccGraph::Labels(c.tag);
        ASSERT_EQ(labels.size(), 13) << c.tag;
        EXPECT_EQ(labels[0], QLatin1String(c.first));
        EXPECT_EQ(labels[11], QLatin1String(c.eleventh));
        EXPECT_EQ(labels[12], QLatin1String(c.last));
    }
    EXPECT_TRUE(ccGraph::Labels(0).isEmpty());
    EXPECT_TRUE(ccGraph::Labels(7).isEmpty());
}

struct BucketCase {
    const char* frame;
    const char* code;
    qint64 secondsAgo;
    // The position the message counts at (-1: nowhere), and in which of the series.
    int position;
    bool caution;
    bool warning;
    bool alarm;
    const char* location = "";
};

void PrintTo(const BucketCase& c, std::ostream* os) {
    *os << c.frame << ", \"" << c.code << "\" " << c.secondsAgo << " s old at \"" << c.location << "\"";
}

class FlashChartBuckets : public FlashChart, public ::testing::WithParamInterface<BucketCase> {};

TEST_P(FlashChartBuckets, MessageCountsInItsBucketAndRanges) {
    const BucketCase c = GetParam();
    // The build takes whole seconds: a clock 0.7 s into a second builds on that second.
    clock.advance(0.7);
    Flash(QString::fromLatin1(c.code), c.secondsAgo, QString::fromLatin1(c.location));
    Open();
    Choose(QString::fromLatin1(c.frame));
    ASSERT_TRUE(panel->lastBuckets());
    EXPECT_EQ(Buckets().caution, c.caution ? oneAt(c.position) : kZeros);
    EXPECT_EQ(Buckets().warning, c.warning ? oneAt(c.position) : kZeros);
    EXPECT_EQ(Buckets().alarm, c.alarm ? oneAt(c.position) : kZeros);
}

INSTANTIATE_TEST_SUITE_P(
    EdgesAndCodes, FlashChartBuckets,
    ::testing::Values(
        // Five minutes old in the one-hour frame: bucket 1, position 11 ("0:05").
        BucketCase{"1 Hour", "UA", 300, 11, true, true, true},
        BucketCase{"1 Hour", "UA", 299, 12, true, true, true},
        BucketCase{"1 Hour", "UA", 599, 11, true, true, true},
        BucketCase{"1 Hour", "UA", 600, 10, true, true, true},
        // The oldest second of the twelve-minute frame, one beyond it, and the build's own.
        BucketCase{"12 Minutes", "UA", 779, 0, true, true, true},
        BucketCase{"12 Minutes", "UA", 780, -1, false, false, false},
        BucketCase{"12 Minutes", "UA", 0, 12, true, true, true},
        BucketCase{"12 Minutes", "UA", -1, -1, false, false, false},
        BucketCase{"24 Hours", "UW", 93599, 0, true, true, false},
        BucketCase{"24 Hours", "UW", 93600, -1, false, false, false},
        BucketCase{"8 Hours", "UC", 2400, 11, true, false, false},
        BucketCase{"12 Hours", "UC", 3599, 12, true, false, false},
        // Only the three flash codes count, exactly and at the station's location.
        BucketCase{"4 Hours", "UL", 60, -1, false, false, false},
        BucketCase{"4 Hours", "UP", 60, -1, false, false, false},
        BucketCase{"4 Hours", "UF", 60, -1, false, false, false},
        BucketCase{"4 Hours", "UR", 60, -1, false, false, false},
        BucketCase{"4 Hours", "UX", 60, -1, false, false, false},
        BucketCase{"2 Hours", "ua", 60, -1, false, false, false},
        BucketCase{"2 Hours", "UA ", 60, -1, false, false, false},
        BucketCase{"2 Hours", "UA", 60, -1, false, false, false, "Elsewhere"}));

TEST_F(FlashChart, EmptyLogGivesACompleteChart) {
    Open();
    ASSERT_TRUE(panel->picGraph());
    EXPECT_EQ(Buckets().caution, kZeros);
    EXPECT_EQ(Buckets().warning, kZeros);
    EXPECT_EQ(Buckets().alarm, kZeros);
    EXPECT_EQ(Buckets().labels, ccGraph::Labels(120));
    const QImage picture = *panel->picGraph();
    ChartProbe::save(picture, QStringLiteral("flash-chart-empty"));
    EXPECT_EQ(picture.size(), QSize(457, 260));

    const auto darkPixels = [&picture](const QRect& area) {
        int dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                dark += picture.pixelColor(x, y).lightness() < 128;
        return dark;
    };
    EXPECT_GT(darkPixels(QRect(130, 0, 200, 15)), 40);   // the title
    EXPECT_GT(darkPixels(QRect(45, 227, 412, 14)), 40);  // the x labels
    EXPECT_GT(darkPixels(QRect(180, 243, 100, 17)), 10); // "TIME"
    EXPECT_GT(darkPixels(QRect(0, 60, 16, 150)), 20);    // "FLASHES", read upward
    EXPECT_GT(darkPixels(QRect(20, 40, 22, 190)), 5);    // the y labels 0 and 1
    // The legend's three keys in their colours, in order.
    std::vector<Hue> keys;
    for (int x = 50; x < 457; ++x) {
        const Hue hue = ChartProbe::hueAt(picture, x, 23);
        if (hue != Hue::Other && (keys.empty() || keys.back() != hue))
            keys.push_back(hue);
    }
    EXPECT_EQ(keys, (std::vector<Hue>{Hue::Caution, Hue::Warning, Hue::Alarm}));
}

TEST_F(FlashChart, GrownCanvasGivesAPictureOfItsSizeWithBarsInTheirColours) {
    Flash(QStringLiteral("UC"), 10);
    Flash(QStringLiteral("UW"), 20);
    Flash(QStringLiteral("UA"), 30);
    Open();
    panel->resize(623, 340); // the canvas keeps its margins: 600 x 300
    EXPECT_EQ(panel->canGraph()->size(), QSize(600, 300));
    // While resizing only the popup moves; the picture keeps its size until the end.
    EXPECT_EQ(panel->pmTimeFrame()->x(), (623 - 100) / 2);
    EXPECT_EQ(panel->picGraph()->size(), QSize(457, 260));
    EXPECT_TRUE(panel->resizeRest()->isActive());
    panel->Event_Resized();

    const QImage picture = *panel->picGraph();
    ChartProbe::save(picture, QStringLiteral("flash-chart-600x300"));
    ASSERT_EQ(picture.size(), QSize(600, 300));
    const QColor edge(0xCC, 0xCC, 0xCC);
    // Plot area at (45, 40), 555 x 225: its top edge, its last column, the axes on its left
    // and bottom edges, white beyond.
    EXPECT_EQ(picture.pixelColor(300, 40), edge);
    EXPECT_EQ(picture.pixelColor(300, 39), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(599, 150), edge);
    EXPECT_EQ(picture.pixelColor(45, 150), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(66, 264), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(66, 266), QColor(Qt::white));
    EXPECT_TRUE(ChartProbe::near(picture.pixelColor(597, 263), ChartProbe::gradientAt(263)));

    // The newest group (the last 555/13 pixels) holds the three bars, caution to alarm.
    // Counts are 3, 2 and 1: the caution bar is highest.
    std::vector<Hue> bars;
    for (int x = 600 - 555 / 13; x < 600; ++x) {
        const Hue hue = ChartProbe::hueAt(picture, x, 262);
        if (hue != Hue::Other && (bars.empty() || bars.back() != hue))
            bars.push_back(hue);
    }
    EXPECT_EQ(bars, (std::vector<Hue>{Hue::Caution, Hue::Warning, Hue::Alarm}));
    EXPECT_EQ(Buckets().caution[12], 3);
    EXPECT_EQ(Buckets().warning[12], 2);
    EXPECT_EQ(Buckets().alarm[12], 1);
}

TEST_F(FlashChart, TheChartShowsAsAtRatioOneAndSharp) {
    Flash(QStringLiteral("UC"), 10);
    Flash(QStringLiteral("UW"), 20);
    Flash(QStringLiteral("UA"), 30);
    Open();
    panel->Event_Resized();
    const QImage atOne = panel->canGraph()->grab().toImage();
    if (PixelRatioGrab::handBack(atOne))
        return;
    for (double ratio : PixelRatioGrab::kRatios)
        PixelRatioGrab::expectSameAndSharp(atOne, PixelRatioGrab::grabAt(ratio), ratio);
}

TEST_F(FlashChart, PopupStaysCentredAtEachWidth) {
    host->show();
    for (int width : {480, 481, 600, 99, 50, 0}) {
        panel->resize(width, 300);
        EXPECT_EQ(panel->pmTimeFrame()->x(), (width - 100) / 2) << width;
        EXPECT_EQ(panel->pmTimeFrame()->y(), 272) << width;
    }
    panel->resize(480, 400);
    EXPECT_EQ(panel->pmTimeFrame()->y(), 372);
    EXPECT_EQ(panel->StaticText4()->pos(), QPoint(311, 369));
    EXPECT_EQ(panel->StaticText3()->pos(), QPoint(47, 369));
}

TEST_F(FlashChart, OddCanvasSizesGiveAPictureOfThatSize) {
    Flash(QStringLiteral("UA"), 10);
    Open();
    struct Case {
        QSize panel;
        QSize canvas;
    };
    for (const Case& c : {Case{{23 + 44, 300}, {44, 260}}, Case{{480, 40 + 74}, {457, 74}},
                          Case{{23, 40}, {0, 0}}, Case{{10, 10}, {0, 0}}, Case{{24, 41}, {1, 1}}}) {
        panel->resize(c.panel);
        ASSERT_EQ(panel->canGraph()->size(), c.canvas);
        panel->Event_Resized();
        ASSERT_TRUE(panel->picGraph());
        if (c.canvas.isEmpty())
            EXPECT_TRUE(panel->picGraph()->isNull());
        else
            EXPECT_EQ(panel->picGraph()->size(), c.canvas);
        panel->canGraph()->grab(); // paints without trouble
    }
}

TEST_F(FlashChart, NoBuildWithoutHostSettingsOrVisibility) {
    // Before the host is there: no picture, and no query (the data file is not even open).
    gDataFile::ResetForTesting();
    panel->ensurePolished();
    panel->CreateGraph();
    panel->canGraph()->grab();
    EXPECT_FALSE(panel->picGraph());
    ASSERT_TRUE(gDataFile::dbOpen());

    // A host without settings.
    auto settings = std::move(main.settings);
    panel->setOMain(&main);
    panel->CreateGraph();
    EXPECT_FALSE(panel->picGraph());
    main.settings = std::move(settings);

    // Hidden: the timer still fires, nothing is rebuilt and the picture stays.
    panel->CreateGraph();
    ASSERT_TRUE(panel->picGraph());
    const qint64 shown = panel->picGraph()->cacheKey();
    main.visible = false;
    Flash(QStringLiteral("UA"), 5);
    panel->tmr_Action();
    EXPECT_EQ(panel->picGraph()->cacheKey(), shown);
    EXPECT_EQ(Buckets().alarm, kZeros);
    main.visible = true;
    panel->tmr_Action();
    EXPECT_EQ(Buckets().alarm, oneAt(12));
}

TEST_F(FlashChart, PaintWithoutPictureBuildsOne) {
    host->show(); // the popup filled before the host came
    EXPECT_FALSE(panel->picGraph());
    panel->setOMain(&main);
    // The canvas raises Paint when it renders afresh; a paint from its up-to-date buffer
    // only shows the buffer.
    panel->canGraph()->grab();
    EXPECT_FALSE(panel->picGraph());
    panel->canGraph()->Refresh(false);
    const QImage shown = panel->canGraph()->grab().toImage();
    ASSERT_TRUE(panel->picGraph());
    EXPECT_EQ(shown.pixelColor(300, 40), QColor(0xCC, 0xCC, 0xCC));
    EXPECT_EQ(shown.pixelColor(45, 100), QColor(Qt::black));
}

TEST_F(FlashChart, TimerRebuildsWithTheClock) {
    Flash(QStringLiteral("UW"), 0);
    Open();
    Choose(QStringLiteral("12 Minutes"));
    EXPECT_EQ(Buckets().warning, oneAt(12));
    clock.advance(125);
    panel->tmr_Action();
    EXPECT_EQ(Buckets().warning, oneAt(10));
    // Through the timer's own signal, as the event loop delivers it.
    clock.advance(60);
    QMetaObject::invokeMethod(panel->tmr(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(Buckets().warning, oneAt(9));
}

TEST_F(FlashChart, DataFileErrorKeepsThePictureAndStaysInsideTheEventLoop) {
    Open();
    ASSERT_TRUE(panel->picGraph());
    const qint64 shown = panel->picGraph()->cacheKey();
    int handled = 0;
    UnhandledExceptions::setHandler([&handled](const std::exception*) { ++handled; });
    gDataFile::ResetForTesting(); // every count now fails
    EXPECT_ANY_THROW(panel->CreateGraph());
    EXPECT_EQ(panel->picGraph()->cacheKey(), shown);
    // From the panel's own events the failure reaches the application's handling.
    QMetaObject::invokeMethod(panel->tmr(), "timeout", Qt::DirectConnection);
    Choose(QStringLiteral("1 Hour"));
    QMetaObject::invokeMethod(panel->resizeRest(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(handled, 3);
    EXPECT_EQ(panel->picGraph()->cacheKey(), shown);
}

TEST_F(FlashChart, DaylightSavingChangesAndAClockGoingBackStillBuild) {
    LocalZone zone("Europe/Berlin");
    const auto sum = [](const QList<double>& series) {
        double total = 0;
        for (double value : series)
            total += value;
        return total;
    };
    Open();
    Choose(QStringLiteral("12 Minutes"));
    // Spring: 03:00:30 summer time, half a minute after the clocks went forward. The
    // buckets are whole minutes of real time, whatever their texts say.
    clock.set(QDateTime(QDate(2024, 3, 31), QTime(1, 0, 30), Qt::UTC));
    Flash(QStringLiteral("UA"), 45); // "01:59:45" winter time
    Flash(QStringLiteral("UA"), 75);
    panel->tmr_Action();
    QList<double> lastTwoMinutes(13, 0.0);
    lastTwoMinutes[11] = 1;
    lastTwoMinutes[12] = 1;
    EXPECT_EQ(Buckets().alarm, lastTwoMinutes);
    // Autumn: 02:00:30 winter time, the hour that comes twice. The rows count as the
    // bucket texts compare; the build itself is whole.
    clock.set(QDateTime(QDate(2024, 10, 27), QTime(1, 0, 30), Qt::UTC));
    Flash(QStringLiteral("UA"), 45);
    Flash(QStringLiteral("UA"), 600);
    panel->tmr_Action();
    EXPECT_EQ(Buckets().labels.size(), 13);
    EXPECT_LE(sum(Buckets().alarm), 2);
    EXPECT_EQ(panel->picGraph()->size(), QSize(457, 260));
    // A clock set back an hour: the newer rows lie ahead of it and count nowhere.
    clock.advance(-3600);
    panel->tmr_Action();
    EXPECT_EQ(Buckets().alarm, kZeros);
    EXPECT_EQ(panel->picGraph()->size(), QSize(457, 260));
}

TEST_F(FlashChart, BucketOfAHundredThousandFlashes) {
    sqlite3* db = gDataFile::gDB()->Handle();
    ASSERT_EQ(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "INSERT INTO t_comm (occurred, location, msg, isTest) VALUES (?, '', 'UA', 1)",
                           -1, &insert, nullptr),
        SQLITE_OK);
    for (int i = 0; i < 100000; ++i) {
        const QByteArray when = SqlDateText::DateTimeText(Now().addSecs(-(i % 7000))).toLatin1();
        sqlite3_bind_text(insert, 1, when.constData(), int(when.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);

    Open(); // "24 Hours": the newest bucket spans two hours
    EXPECT_EQ(Buckets().alarm[12], 100000);
    EXPECT_EQ(Buckets().caution[12], 100000);
    EXPECT_EQ(Buckets().alarm[11], 0);
    const QImage picture = *panel->picGraph();
    ChartProbe::save(picture, QStringLiteral("flash-chart-100000"));
    EXPECT_EQ(picture.size(), QSize(457, 260));
    EXPECT_EQ(ChartProbe::hueAt(picture, 449, 100), Hue::Alarm); // the newest group's last bar
}

} // namespace
