/*
 * Paints a bar chart with QPainter from settings kept beforehand; the geometry is worked out from
 * them again at each drawing. yScale and yOf turn values into pixel rows, and positions and
 * slotWidth divide the plot's width, so that bands, grid, bars, ticks and labels agree on their
 * places. draw paints from back to front, and makePicture runs the same draw on an image of its
 * own. The parts inside and around the plot need setPlotArea first; without a usable area only the
 * background, the legend and the title are painted.
 */
#include "platform/chart/BarChart.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Room between the value axis and its labels, and between the axis of positions and its.
constexpr int kTickLength = 3;
constexpr int kLabelGap = 1;
// The value axis gets a tick about every this many pixels of plot height.
constexpr int kPixelsPerTick = 25;
// Legend entries: the colour key's size as a part of the text height, and the spaces.
constexpr double kKeySize = 0.7;
constexpr int kKeyToText = 4;
constexpr int kEntryGap = 12;
// The largest picture made: beyond this a canvas is surely a mistake, not a chart.
constexpr qint64 kMaxPicturePixels = qint64(1) << 28;

bool visible(const QColor& colour) {
    return ChartColors::isVisible(colour);
}

QFontMetricsF metrics(const ChartFont& font) {
    return QFontMetricsF(font.toQFont());
}
} // namespace

// A negative width or height becomes 0, which draw and makePicture take as nothing to paint.
BarChart::BarChart(int width, int height, const QColor& background, const QColor& edge)
    : mSize(std::max(width, 0), std::max(height, 0)), mBackground(background), mEdge(edge) {
}

BarChart::~BarChart() = default;

void BarChart::setTitle(const QString& text, const ChartFont& font, const QColor& colour,
                        const QColor& background, const QColor& edge) {
    mTitle = Title{text, font, colour, background, edge};
}

void BarChart::setBackground(const QColor& colour, const QColor& edge) {
    mBackground = colour;
    mEdge = edge;
}

// The two points are in the painter's coordinates, not relative to the shape that is filled.
// Beyond them the colours repeat when periodic; otherwise the nearer end's colour goes on.
QBrush BarChart::linearGradient(const QPointF& from, const QPointF& to, const QColor& start,
                                const QColor& end, bool periodic) {
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0.0, start);
    gradient.setColorAt(1.0, end);
    gradient.setSpread(periodic ? QGradient::RepeatSpread : QGradient::PadSpread);
    return QBrush(gradient);
}

void BarChart::setPlotArea(const QRect& area, const QBrush& background, const QBrush& alternate,
                           const QColor& edge, const QColor& horizontalGrid, const QColor& verticalGrid) {
    mPlot = PlotArea{area, background, alternate, edge, horizontalGrid, verticalGrid};
}

ChartLegend& BarChart::addLegend(const QPoint& topLeft, bool vertical, const ChartFont& font) {
    mLegend.emplace(topLeft, vertical, font);
    return *mLegend;
}

// Each layer has an allocation of its own, so the returned reference stays good while more layers
// are added.
ChartBarLayer& BarChart::addBarLayer(BarArrangement arrangement) {
    mLayers.push_back(std::make_unique<ChartBarLayer>(arrangement));
    return *mLayers.back();
}

void BarChart::setTextWidth(ChartTextWidth measure) {
    mTextWidth = std::move(measure);
}

// A measure given to setTextWidth replaces Qt's advance wherever text is placed; heights and
// baselines still come from Qt's metrics.
double BarChart::textWidth(const ChartFont& font, const QString& text) const {
    const QFont qfont = font.toQFont();
    if (mTextWidth)
        return mTextWidth(qfont, text);
    return QFontMetricsF(qfont).horizontalAdvance(text);
}

// An empty rectangle stands for no plot at all. draw relies on this: the plot's drawing methods
// use mPlot without testing it.
QRect BarChart::plotArea() const {
    if (!mPlot || mPlot->area.width() <= 0 || mPlot->area.height() <= 0)
        return {};
    return mPlot->area;
}

ChartScale BarChart::yScale() const {
    double largest = 0;
    for (const auto& layer : mLayers)
        largest = std::max(largest, layer->largestValue());
    // A plot 200 pixels high allows 200 / 25 = 8 ticks; one lower than 25 pixels still gets 1.
    const int maxTicks = std::max(1, plotArea().height() / kPixelsPerTick);
    return ChartScale::forValues(largest, maxTicks, mYAxis.minTickStep());
}

// Zero lies on the area's bottom row and scale.top on its top row, hence height - 1 steps between
// them. With a top of 100 and an area of rows 10 to 209, the value 50 gives 209 - lround(99.5) =
// 109. Values outside the scale are held at its ends.
int BarChart::yOf(double value) const {
    const QRect area = plotArea();
    const ChartScale scale = yScale();
    const double part = std::clamp(value / scale.top, 0.0, 1.0);
    return area.bottom() - int(std::lround(part * (area.height() - 1)));
}

// The longest of the labels and the layers decides, so a bar without a label and a label without a
// bar both get a place.
qsizetype BarChart::positions() const {
    qsizetype most = mXAxis.labels().size();
    for (const auto& layer : mLayers)
        most = std::max(most, layer->positions());
    return most;
}

// Kept as a fraction and rounded only where something is drawn, so that errors do not add up along
// the axis: 300 pixels for 7 positions give 42.86 each.
double BarChart::slotWidth() const {
    const qsizetype count = positions();
    return count > 0 ? double(plotArea().width()) / double(count) : 0.0;
}

void BarChart::draw(QPainter& p) const {
    if (mSize.isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Intersecting keeps whatever clip the caller has set and holds the chart within its own size.
    p.setClipRect(QRect(QPoint(0, 0), mSize), Qt::IntersectClip);
    drawBackground(p);
    if (!plotArea().isEmpty()) {
        // The order matters: the grid covers the bands, the bars cover the grid, and the axes
        // cover the feet of the bars.
        drawPlotBackground(p);
        drawGrid(p);
        drawBars(p);
        drawAxes(p);
        drawXAxisText(p);
        drawYAxisText(p);
    }
    drawLegend(p);
    drawTitle(p);
    p.restore();
}

QImage BarChart::makePicture(double devicePixelRatio) const {
    // A ratio that is zero, negative, infinite or not a number counts as 1.
    const double ratio = devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1.0;
    const QSize pixels(int(std::ceil(mSize.width() * ratio)), int(std::ceil(mSize.height() * ratio)));
    // Multiplied as double because the product of two ints could overflow. The limit of 2^28
    // pixels is 1 GiB at four bytes each.
    if (pixels.isEmpty() || double(pixels.width()) * pixels.height() > double(kMaxPicturePixels))
        return {};
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return {};
    // Measured in chart pixels by whoever places it, drawn finer for print.
    picture.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, and the chart need not cover them all.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    draw(painter);
    painter.end();
    return picture;
}

void BarChart::drawBackground(QPainter& p) const {
    const QRect whole(QPoint(0, 0), mSize);
    if (visible(mBackground))
        p.fillRect(whole, mBackground);
    if (visible(mEdge)) {
        p.setPen(QPen(mEdge, 1));
        p.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel beyond the rectangle's width and height; shrinking
        // it by one keeps the right and bottom lines inside. The other outlines around filled
        // areas do the same.
        p.drawRect(whole.adjusted(0, 0, -1, -1));
    }
}

void BarChart::drawPlotBackground(QPainter& p) const {
    const QRect area = plotArea();
    p.fillRect(area, mPlot->background);
    if (mPlot->alternate.style() == Qt::NoBrush)
        return;
    const ChartScale scale = yScale();
    int band = 0;
    // A band reaches from one tick to the next, and the odd ones take the alternate brush: with a
    // step of 20 and a top of 100 these are 20 to 40 and 60 to 80.
    for (double value = 0; value < scale.top; value += scale.step, ++band) {
        if (band % 2 == 1)
            p.fillRect(QRect(QPoint(area.left(), yOf(value + scale.step)), QPoint(area.right(), yOf(value))),
                       mPlot->alternate);
    }
}

void BarChart::drawGrid(QPainter& p) const {
    const QRect area = plotArea();
    if (visible(mPlot->horizontalGrid)) {
        p.setPen(QPen(mPlot->horizontalGrid, 1));
        const ChartScale scale = yScale();
        // Starts at 1 because the axis line covers the row of 0. The small allowance keeps the top
        // line when the product rounds upward: 3 * 0.1 comes out slightly above 0.3.
        for (int tick = 1; tick * scale.step <= scale.top * (1 + 1e-9); ++tick) {
            const int y = yOf(tick * scale.step);
            p.drawLine(area.left(), y, area.right(), y);
        }
    }
    if (visible(mPlot->verticalGrid)) {
        p.setPen(QPen(mPlot->verticalGrid, 1));
        const double slot = slotWidth();
        for (qsizetype tick = 1; tick < positions(); ++tick) {
            // With slots of 40 pixels, tick 1 falls 40 pixels in at an offset of 0.5, on the
            // border of the first two positions, and 20 pixels in at an offset of 0. drawAxes uses
            // the same formula, so lines and ticks meet.
            const int x = area.left() + int(std::lround((tick - 0.5 + mXAxis.tickOffset()) * slot));
            if (x > area.left() && x < area.right())
                p.drawLine(x, area.top(), x, area.bottom());
        }
    }
    if (visible(mPlot->edge)) {
        p.setPen(QPen(mPlot->edge, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(area.adjusted(0, 0, -1, -1));
    }
}

void BarChart::drawBars(QPainter& p) const {
    for (const auto& layer : mLayers)
        drawBarLayer(p, *layer);
}

void BarChart::drawBarLayer(QPainter& p, const ChartBarLayer& layer) const {
    const qsizetype sets = layer.dataSets().size();
    if (sets == 0)
        return;
    const QRect area = plotArea();
    const double slot = slotWidth();
    const double groupWidth = slot * (1.0 - layer.groupGap());
    // The group holds one bar per set and a gap between neighbours, the gap being a part of a
    // bar's width. A slot of 60 with a group gap of 0.2 leaves 48; three sets with a bar gap of
    // 0.5 then give 48 / (3 + 1) = 12, with bars starting at 0, 18 and 36.
    const double barWidth = groupWidth / (sets + (sets - 1) * layer.barGap());
    const BarLighting& lighting = layer.lighting();
    const bool bordered = visible(layer.borderColour());
    for (qsizetype position = 0; position < positions(); ++position) {
        const double groupLeft = area.left() + position * slot + (slot - groupWidth) / 2.0;
        for (qsizetype k = 0; k < sets; ++k) {
            const ChartDataSet& set = layer.dataSets()[k];
            // Sets may differ in length; a shorter one leaves its place in the group empty.
            if (position >= set.values.size())
                continue;
            const double value = set.values[position];
            // The finite test is needed beside the other: NaN fails any comparison and would pass
            // `value <= 0` on its way to yOf.
            if (!std::isfinite(value) || value <= 0)
                continue;
            const double left = groupLeft + k * barWidth * (1.0 + layer.barGap());
            const int x1 = int(std::lround(left));
            // Rounding both edges instead of the width lets bars without a gap meet, and a bar
            // thinner than a pixel still gets one. x2 is the column after the bar, since QRect's
            // corners are inclusive.
            const int x2 = std::max(x1 + 1, int(std::lround(left + barWidth)));
            const int top = yOf(value);
            // The bar stands on the axis line, which is drawn over its foot.
            const QRect bar(QPoint(x1, top), QPoint(x2 - 1, area.bottom()));
            if (bar.height() < 1)
                continue;
            // Only x differs between the two points, so the shading runs across the bar and is the
            // same on each row.
            QLinearGradient light(QPointF(x1, 0), QPointF(x2, 0));
            light.setColorAt(0.0, BarLighting::shade(set.colour, lighting.from));
            light.setColorAt(1.0, BarLighting::shade(set.colour, lighting.to));
            p.fillRect(bar, QBrush(light));
            // A border on a bar of one or two pixels would hide its colour.
            if (bordered && bar.width() >= 3) {
                p.setPen(QPen(layer.borderColour(), 1));
                p.setBrush(Qt::NoBrush);
                p.drawRect(bar.adjusted(0, 0, -1, -1));
            }
        }
    }
}

void BarChart::drawAxes(QPainter& p) const {
    const QRect area = plotArea();
    const QColor line = ChartColors::paletteText();
    // Both axis lines lie on the plot area's edge and grow outward from it.
    const int yWidth = std::max(mYAxis.width(), 1);
    const int xWidth = std::max(mXAxis.width(), 1);
    // A width of 3 at left edge 50 covers columns 48 to 50. The extra height of xWidth - 1 fills
    // the corner where the two lines meet.
    p.fillRect(QRect(area.left() - yWidth + 1, area.top(), yWidth, area.height() + xWidth - 1), line);
    p.fillRect(QRect(area.left() - yWidth + 1, area.bottom(), area.width() + yWidth - 1, xWidth), line);

    p.setPen(QPen(line, 1));
    const ChartScale scale = yScale();
    const int tickRight = area.left() - yWidth;
    for (int tick = 0; tick * scale.step <= scale.top * (1 + 1e-9); ++tick) {
        const int y = yOf(tick * scale.step);
        p.drawLine(tickRight - kTickLength + 1, y, tickRight, y);
    }
    const double slot = slotWidth();
    const int tickTop = area.bottom() + xWidth;
    // There is one tick more than positions, as their borders need. At an offset of 0 the first
    // falls half a slot left of the area and is skipped below.
    for (qsizetype tick = 0; tick <= positions(); ++tick) {
        // Labels sit at the middle of their positions; an offset of 0.5 moves the ticks
        // onto the positions' borders.
        const double at = (tick - 0.5 + mXAxis.tickOffset()) * slot;
        // The last border is area.left() + width, one column past area.right(), so it is pulled
        // back onto the area.
        const int x = std::min(area.left() + int(std::lround(at)), area.right());
        if (x >= area.left())
            p.drawLine(x, tickTop, x, tickTop + kTickLength - 1);
    }
}

// The upright box around the turned text: 60 by 20 becomes 20 by 60 at 90 degrees. The absolute
// values make it hold for negative angles too.
QSizeF BarChart::slantedSize(const QString& text) const {
    const ChartFont& font = mXAxis.labelFont();
    const double width = textWidth(font, text);
    const double height = metrics(font).height();
    if (mXAxis.labelAngle() == 0.0)
        return {width, height};
    const double radians = mXAxis.labelAngle() * std::numbers::pi / 180.0;
    const double sine = std::abs(std::sin(radians));
    const double cosine = std::abs(std::cos(radians));
    return {width * cosine + height * sine, width * sine + height * cosine};
}

// Must follow the axis width and tick length that drawAxes uses. With the area's bottom at 209 and
// an axis width of 1, ticks take rows 210 to 212 and labels start at 214.
double BarChart::xLabelTop() const {
    return plotArea().bottom() + std::max(mXAxis.width(), 1) + kTickLength + kLabelGap;
}

QRectF BarChart::xLabelBox(qsizetype index) const {
    const QStringList& labels = mXAxis.labels();
    if (index < 0 || index >= labels.size() || !mPlot)
        return {};
    const QSizeF size = slantedSize(labels[index]);
    // A slanted label reaches half its turned width to each side of its position: the last
    // ones of a long range would otherwise run off the chart's right edge and be cut.
    const double half = size.width() / 2.0;
    const double position = plotArea().left() + (index + 0.5) * slotWidth();
    // On a chart 400 wide, a label 80 wide at position 390 is centred at 360 and ends at the edge.
    // The left limit is applied last, so a label wider than the chart keeps its beginning.
    const double centre = std::max(half, std::min(position, mSize.width() - half));
    return {centre - half, xLabelTop(), size.width(), size.height()};
}

void BarChart::drawXAxisText(QPainter& p) const {
    const QRect area = plotArea();
    const QFontMetricsF labelMetrics = metrics(mXAxis.labelFont());
    const double labelTop = xLabelTop();
    const QStringList& labels = mXAxis.labels();
    // A slanted label hangs from the same line as a level one, its turned box under its
    // position, so that it never reaches up into the axis; the title goes below the deepest
    // of them.
    double labelsHeight = labels.isEmpty() ? 0.0 : labelMetrics.height();
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QRectF box = xLabelBox(i);
        labelsHeight = std::max(labelsHeight, box.height());
        drawCentred(p, labels[i], mXAxis.labelFont(), mXAxis.labelColour(), box.center(),
                    mXAxis.labelAngle());
    }
    if (mXAxis.title().isEmpty())
        return;
    const QFontMetricsF titleMetrics = metrics(mXAxis.titleFont());
    // Without labels their height is 0 and the title moves up into their place.
    const double titleTop = labelTop + labelsHeight;
    drawCentred(p, mXAxis.title(), mXAxis.titleFont(), mXAxis.titleColour(),
                QPointF(area.left() + area.width() / 2.0, titleTop + titleMetrics.height() / 2.0), 0.0);
}

void BarChart::drawYAxisText(QPainter& p) const {
    const QRect area = plotArea();
    const ChartScale scale = yScale();
    const QFontMetricsF labelMetrics = metrics(mYAxis.labelFont());
    const double labelRight = area.left() - std::max(mYAxis.width(), 1) - kTickLength - kLabelGap;
    for (int tick = 0; tick * scale.step <= scale.top * (1 + 1e-9); ++tick) {
        const QString text = ChartScale::label(tick * scale.step);
        const double width = textWidth(mYAxis.labelFont(), text);
        // A centre half the text's width left of labelRight lines level labels up at their right
        // ends; a slanted one turns about that same point.
        drawCentred(p, text, mYAxis.labelFont(), mYAxis.labelColour(),
                    QPointF(labelRight - width / 2.0, yOf(tick * scale.step)), mYAxis.labelAngle());
    }
    if (mYAxis.title().isEmpty())
        return;
    // Read from bottom to top along the chart's left edge.
    const QFontMetricsF titleMetrics = metrics(mYAxis.titleFont());
    // Turned by 90 degrees, the font's height lies across the page, so this centre keeps the title
    // one pixel from the left edge.
    drawCentred(p, mYAxis.title(), mYAxis.titleFont(), mYAxis.titleColour(),
                QPointF(1.0 + titleMetrics.height() / 2.0, area.top() + area.height() / 2.0), 90.0);
}

void BarChart::drawLegend(QPainter& p) const {
    if (!mLegend)
        return;
    // Borrowed pointers into the layers' sets, used only during this call.
    std::vector<const ChartDataSet*> entries;
    for (const auto& layer : mLayers)
        for (const ChartDataSet& set : layer->dataSets())
            entries.push_back(&set);
    if (entries.empty())
        return;
    const ChartFont& font = mLegend->font();
    const QFontMetricsF fm = metrics(font);
    const double rowHeight = fm.height();
    const int key = std::max(1, int(std::lround(fm.height() * kKeySize)));

    // The entries' places first, so that the background can go under all of them.
    std::vector<QPointF> places;
    QPointF at = mLegend->topLeft();
    double right = at.x(), bottom = at.y();
    for (const ChartDataSet* set : entries) {
        places.push_back(at);
        // A key of 10 and a name of 50 make an entry 64 wide; in a horizontal legend the next one
        // starts 76 further on.
        const double width = key + kKeyToText + textWidth(font, set->name);
        right = std::max(right, at.x() + width);
        bottom = std::max(bottom, at.y() + rowHeight);
        if (mLegend->vertical())
            at.ry() += rowHeight;
        else
            at.rx() += width + kEntryGap;
    }
    const QRectF box(QPointF(mLegend->topLeft()) - QPointF(2, 2), QPointF(right, bottom) + QPointF(2, 2));
    if (visible(mLegend->fill()))
        p.fillRect(box, mLegend->fill());
    if (visible(mLegend->edge())) {
        p.setPen(QPen(mLegend->edge(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
    }

    p.setFont(font.toQFont());
    for (size_t i = 0; i < entries.size(); ++i) {
        const QPointF place = places[i];
        const QRect keyBox(int(place.x()), int(std::lround(place.y() + (rowHeight - key) / 2.0)), key, key);
        p.fillRect(keyBox, entries[i]->colour);
        p.setPen(QPen(ChartColors::paletteText(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(keyBox.adjusted(0, 0, -1, -1));
        p.drawText(QPointF(place.x() + key + kKeyToText, place.y() + fm.ascent()), entries[i]->name);
    }
}

void BarChart::drawTitle(QPainter& p) const {
    if (!mTitle || mTitle->text.isEmpty())
        return;
    const ChartFont font = titleFont();
    const QFontMetricsF fm = metrics(font);
    const double width = textWidth(font, mTitle->text);
    double height = fm.height() + 2;
    // Keeps the title's box, two pixels higher than its text, from reaching into the legend.
    if (const double band = titleBand(); band > 0)
        height = std::min(height, band);
    const QRectF box((mSize.width() - width) / 2.0 - 2, 0, width + 4, height);
    if (visible(mTitle->background))
        p.fillRect(box, mTitle->background);
    if (visible(mTitle->edge)) {
        p.setPen(QPen(mTitle->edge, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
    }
    drawCentred(p, mTitle->text, font, mTitle->colour, box.center(), 0.0);
}

// Zero or less means no limit: there is no legend, or it does not start below the top edge.
double BarChart::titleBand() const {
    return mLegend ? double(mLegend->topLeft().y()) : 0.0;
}

// Needs mTitle to be set; drawTitle tests that first.
ChartFont BarChart::titleFont() const {
    // A legend placed below the chart's top edge leaves the title the band above it. In a
    // font with taller ascenders and descenders than the design's (Debian's Arial stand-in)
    // the title would reach down into the legend: it is set a pixel smaller at a time until
    // its whole height fits.
    ChartFont font = mTitle->font;
    const double band = titleBand();
    if (band <= 0)
        return font;
    // 72 / 96 turns pixels into points: from 16 pixels the next try is 15, or 11.25 points. At one
    // pixel it stops, whether the text fits or not.
    while (font.pixelSize() > 1 && metrics(font).height() > band)
        font.points = (font.pixelSize() - 1) * 72.0 / 96.0;
    return font;
}

void BarChart::drawCentred(QPainter& p, const QString& text, const ChartFont& font, const QColor& colour,
                           const QPointF& centre, double angle) const {
    if (text.isEmpty() || !visible(colour))
        return;
    const QFontMetricsF fm = metrics(font);
    const double width = textWidth(font, text);
    p.save();
    p.setFont(font.toQFont());
    p.setPen(colour);
    // Moving the origin to the centre first makes the turn go about the text's middle. QPainter
    // turns clockwise for positive angles, so the minus sign makes the chart's angles
    // counter-clockwise.
    p.translate(centre);
    if (angle != 0.0)
        p.rotate(-angle);
    // The baseline so that the line's full height is centred.
    p.drawText(QPointF(-width / 2.0, (fm.ascent() - fm.descent()) / 2.0), text);
    p.restore();
}
