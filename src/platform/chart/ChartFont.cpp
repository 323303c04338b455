#include "platform/chart/ChartFont.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {
struct FontFile {
    const char* stem; // the file name without its extension, lower case
    const char* family;
    bool bold;
    bool italic;
};

// The font files charts are given, and the families that stand in for them: fonts-liberation2
// gives the same names with the same metrics.
constexpr FontFile kFontFiles[] = {
    {"arial", "Arial", false, false},           {"arialbd", "Arial", true, false},
    {"ariali", "Arial", false, true},           {"arialbi", "Arial", true, true},
    {"times", "Times New Roman", false, false}, {"timesbd", "Times New Roman", true, false},
    {"timesi", "Times New Roman", false, true}, {"timesbi", "Times New Roman", true, true},
    {"cour", "Courier New", false, false},      {"courbd", "Courier New", true, false},
    {"couri", "Courier New", false, true},      {"courbi", "Courier New", true, true},
};
} // namespace

ChartFont ChartFont::fromFile(const QString& fileName, double points) {
    ChartFont font;
    font.points = points;
    const QString stem = QFileInfo(fileName.trimmed()).completeBaseName().toLower();
    for (const FontFile& file : kFontFiles) {
        if (stem == QLatin1String(file.stem)) {
            font.family = QLatin1String(file.family);
            font.bold = file.bold;
            font.italic = file.italic;
            break;
        }
    }
    return font;
}

int ChartFont::pixelSize() const {
    if (!std::isfinite(points))
        return 1;
    return std::clamp(int(std::lround(points * 96.0 / 72.0)), 1, 1000);
}

QFont ChartFont::toQFont() const {
    QFont font(family);
    font.setPixelSize(pixelSize());
    font.setBold(bold);
    font.setItalic(italic);
    // The same shapes on a window, a printer and a PDF page: no hinting to device pixels.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}
