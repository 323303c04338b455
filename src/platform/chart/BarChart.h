#pragma once

#include "platform/chart/ChartAxis.h"
#include "platform/chart/ChartBarLayer.h"
#include "platform/chart/ChartColors.h"
#include "platform/chart/ChartFont.h"
#include "platform/chart/ChartLegend.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

// A bar chart on an x axis of positions and a y axis of values, described by its settings
// and drawn in one go onto any painter: the picture of a window's canvas, a printed page or a
// PDF page. Every coordinate is in the chart's own pixels from its top-left corner; the
// painter's transformation places and scales the whole chart.
//
// Nothing the settings hold can make drawing fail: a chart too small for its plot area
// draws what fits, and one of no size draws nothing.
class BarChart {
public:
    BarChart(int width, int height, const QColor& background = ChartColors::paletteBackground(),
             const QColor& edge = ChartColors::transparent());
    ~BarChart();
    BarChart(const BarChart&) = delete;
    BarChart& operator=(const BarChart&) = delete;

    void setTitle(const QString& text, const ChartFont& font, const QColor& colour,
                  const QColor& background = ChartColors::transparent(),
                  const QColor& edge = ChartColors::transparent());
    void setBackground(const QColor& colour, const QColor& edge = ChartColors::transparent());
    // A fill that runs from `start` at one point to `end` at the other in chart pixels, and
    // keeps the end colours beyond them (or repeats, when periodic). Its place is fixed in
    // the chart, whatever the size of the area it fills.
    static QBrush linearGradient(const QPointF& from, const QPointF& to, const QColor& start,
                                 const QColor& end, bool periodic = false);
    // The plot area: `alternate` fills every second band between two horizontal grid lines
    // (Qt::NoBrush for none). A width or height of 0 or less leaves the chart without one.
    void setPlotArea(const QRect& area, const QBrush& background, const QBrush& alternate, const QColor& edge,
                     const QColor& horizontalGrid, const QColor& verticalGrid);
    ChartLegend& addLegend(const QPoint& topLeft, bool vertical, const ChartFont& font);
    ChartAxis& xAxis() { return mXAxis; }
    ChartAxis& yAxis() { return mYAxis; }
    ChartBarLayer& addBarLayer(BarArrangement arrangement);
    // The measure of text widths; QFontMetricsF's until one is set.
    void setTextWidth(ChartTextWidth measure);

    QSize size() const { return mSize; }
    // Empty when the chart has no plot area.
    QRect plotArea() const;
    // The value axis as drawn: from 0 to the first tick at or above the largest value.
    ChartScale yScale() const;
    // The y pixel of a value on the value axis.
    int yOf(double value) const;
    // The box that the x axis's label at `index` covers once turned by the label angle, in
    // chart pixels: centred under its position, but moved sideways as far as it takes to stay
    // within the chart's width. Empty for an index without a label.
    QRectF xLabelBox(qsizetype index) const;

    // Draws the chart with its top-left corner at the painter's origin; the painter's state
    // is as before afterwards.
    void draw(QPainter& painter) const;
    // The chart as a picture of its size; a null picture when its size is empty or no
    // picture that large can be made. A device pixel ratio above 1 draws it with that many
    // pixels to each of the chart's, the picture still measuring the chart's size to a
    // painter (a ratio of 0 or less counts as 1).
    QImage makePicture(double devicePixelRatio = 1.0) const;

private:
    struct PlotArea {
        QRect area;
        QBrush background;
        QBrush alternate;
        QColor edge;
        QColor horizontalGrid;
        QColor verticalGrid;
    };
    struct Title {
        QString text;
        ChartFont font;
        QColor colour;
        QColor background;
        QColor edge;
    };

    double textWidth(const ChartFont& font, const QString& text) const;
    qsizetype positions() const;
    double slotWidth() const;

    void drawBackground(QPainter& p) const;
    void drawPlotBackground(QPainter& p) const;
    void drawGrid(QPainter& p) const;
    void drawBars(QPainter& p) const;
    void drawBarLayer(QPainter& p, const ChartBarLayer& layer) const;
    void drawAxes(QPainter& p) const;
    void drawXAxisText(QPainter& p) const;
    // The size of an x label's box turned by the label angle.
    QSizeF slantedSize(const QString& text) const;
    double xLabelTop() const;
    void drawYAxisText(QPainter& p) const;
    void drawLegend(QPainter& p) const;
    void drawTitle(QPainter& p) const;
    // The height above a legend that lies below the chart's top edge; 0 without one.
    double titleBand() const;
    // The title's font, made small enough for the title to fit that band.
    ChartFont titleFont() const;
    // A text centred on `centre`, turned by `angle` degrees counter-clockwise.
    void drawCentred(QPainter& p, const QString& text, const ChartFont& font, const QColor& colour,
                     const QPointF& centre, double angle) const;

    QSize mSize;
    QColor mBackground;
    QColor mEdge;
    std::optional<Title> mTitle;
    std::optional<PlotArea> mPlot;
    std::optional<ChartLegend> mLegend;
    ChartAxis mXAxis;
    ChartAxis mYAxis;
    std::vector<std::unique_ptr<ChartBarLayer>> mLayers;
    ChartTextWidth mTextWidth;
};
