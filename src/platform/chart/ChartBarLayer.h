#pragma once

#include "platform/chart/ChartColors.h"

#include <QColor>
#include <QList>
#include <QString>

// How the data sets of one bar layer share a position.
enum class BarArrangement {
    // Each data set its own bar, next to the others; values are never added up.
    SideBySide,
};

// Shading across each bar, left to right: the bar's brightness times `from` at its left edge
// and times `to` at its right edge. Above 1 the colour goes toward white, below 1 toward black.
struct BarLighting {
    double from = 1.0;
    double to = 1.0;

    // The colour at brightness factor f.
    static QColor shade(const QColor& colour, double factor);
};

struct ChartDataSet {
    QList<double> values; // one per position, in order
    QColor colour;
    QString name;
};

// A layer of bars, one group per position.
class ChartBarLayer {
public:
    // Sub-bar gap of bars that touch each other.
    static constexpr double kTouching = 0.0;

    explicit ChartBarLayer(BarArrangement arrangement) : mArrangement(arrangement) {}

    void addDataSet(const QList<double>& values, const QColor& colour, const QString& name);
    void setBorder(const QColor& colour, const BarLighting& lighting);
    // `groupGap`: the part of a position left empty between two groups; `barGap`: the part of
    // one bar's width left between two bars of a group.
    void setBarGap(double groupGap, double barGap = kTouching);

    BarArrangement arrangement() const { return mArrangement; }
    const QList<ChartDataSet>& dataSets() const { return mDataSets; }
    const QColor& borderColour() const { return mBorder; }
    const BarLighting& lighting() const { return mLighting; }
    double groupGap() const { return mGroupGap; }
    double barGap() const { return mBarGap; }
    // The most positions of any data set.
    qsizetype positions() const;
    // The largest finite value of all data sets; 0 for none.
    double largestValue() const;

private:
    BarArrangement mArrangement;
    QList<ChartDataSet> mDataSets;
    QColor mBorder = ChartColors::transparent();
    BarLighting mLighting;
    double mGroupGap = 0.2;
    double mBarGap = kTouching;
};
