#pragma once

#include <QFont>
#include <QString>

#include <functional>

// A chart text's typeface and size. Fonts are named as their files are ("arialbd.ttf" is bold
// Arial). Sizes are points at 96 pixels per inch turned into whole pixels, so a chart keeps
// its proportions on whatever device, and at whatever scale, its painter draws.
struct ChartFont {
    QString family = QStringLiteral("Arial");
    bool bold = false;
    bool italic = false;
    double points = 8.0;

    // The typeface a font file name stands for; an unknown name gives plain Arial.
    static ChartFont fromFile(const QString& fileName, double points);

    // At least one pixel high, so that no size asks the font engine for an empty font.
    int pixelSize() const;
    QFont toQFont() const;

    bool operator==(const ChartFont&) const = default;
};

// Measures the width in pixels of a text set in a font on one line. Charts measure through
// the one their owner gives them, so that a window can hand in the program's measurer and a
// test fixed metrics.
using ChartTextWidth = std::function<double(const QFont& font, const QString& text)>;
