#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class BarChart;
class BufferedCanvas;
class FlowLabel;
class PopupMenuPXR;
class QPainter;
class QTimer;
class itrMain;

// The flash chart: the caution-, warning- and alarm-range flashes of the message log in 13
// time buckets ending now, three bars side by side per bucket. The time frame comes from the
// panel's popup; the chart is rebuilt every 30 s, on each flash and settings refresh the
// container reports, on a change of frame and at the end of a resize. Painting only copies
// the last picture: the data file is read by builds alone.
class ccGraph : public QWidget {
    Q_OBJECT
public:
    // The counts of one build, oldest bucket first, with the x-axis labels of its frame.
    struct FlashBuckets {
        QStringList labels;
        QList<double> caution;
        QList<double> warning;
        QList<double> alarm;
    };

    static constexpr int kBuckets = 13;
    static constexpr int kTimerPeriod = 30000; // ms
    // How long a resize must have rested before it counts as done and the chart is rebuilt.
    static constexpr int kResizeRest = 250; // ms

    explicit ccGraph(QWidget* parent = nullptr);
    ~ccGraph() override;

    itrMain* oMain() const { return moMain; }
    void setOMain(itrMain* main) { moMain = main; }

    // Counts the flashes of the selected frame afresh, replaces the picture and shows it. Stops
    // without a build before the container is there, has its settings, or while it is hidden.
    // Data-file errors pass to the caller, the previous picture kept.
    void CreateGraph();

    // The 39 counts of the frame of `bucketMinutes` ending at `now` (whole seconds), each
    // bucket counted with its own three queries; the labels of the frame. Unknown frames
    // give no buckets.
    static FlashBuckets CountBuckets(int bucketMinutes, const QDateTime& now, qint64 dataMode,
                                     const QString& location);
    // The 13 x-axis labels of a frame; empty for an unknown frame.
    static QStringList Labels(int bucketMinutes);
    // The chart of one build at the canvas's size.
    static std::unique_ptr<BarChart> MakeChart(const FlashBuckets& buckets, const QSize& size);

    BufferedCanvas* canGraph() const { return mCanGraph; }
    QTimer* tmr() const { return mTmr; }
    FlowLabel* StaticText3() const { return mStaticText3; }
    FlowLabel* StaticText4() const { return mStaticText4; }
    PopupMenuPXR* pmTimeFrame() const { return mPmTimeFrame; }
    // The picture of the last complete build; none before the first.
    const std::optional<QImage>& picGraph() const { return mPicGraph; }
    // The counts behind that picture.
    const std::optional<FlashBuckets>& lastBuckets() const { return mLastBuckets; }
    // Ends a resize at once instead of after the rest (the rest's timer).
    QTimer* resizeRest() const { return mResizeRest; }

    // The panel's named texts.
    static QString ChartTitle();
    static QString CURRENT();
    static QString PAST();
    static QString Hours_24();
    static QString Hours_12();
    static QString Hours_8();
    static QString Hours_4();
    static QString Hours_2();
    static QString Hours_1();
    static QString Minutes_12();

    // Event handlers; a build's errors pass through them to whoever raised the event.
    void canGraph_Paint(QPainter& g);
    void tmr_Action();
    void pmTimeFrame_Open();
    void pmTimeFrame_Change();
    void Event_Resized();
    void Event_Resizing();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void LayOut();

    itrMain* moMain = nullptr;
    std::optional<QImage> mPicGraph;
    std::optional<FlashBuckets> mLastBuckets;
    BufferedCanvas* mCanGraph = nullptr;
    QTimer* mTmr = nullptr;
    QTimer* mResizeRest = nullptr;
    FlowLabel* mStaticText4 = nullptr;
    FlowLabel* mStaticText3 = nullptr;
    PopupMenuPXR* mPmTimeFrame = nullptr;
    // While the canvas paints, a build only replaces the picture: the paint under way draws
    // it, and the canvas's picture cannot take a second painter.
    bool mPainting = false;
};
