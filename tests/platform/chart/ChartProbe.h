#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Pixel probes of chart pictures, and the folder where the tests leave their pictures for a
// person to look at.
namespace ChartProbe {

// The hue classes of the three bar colours; lighting moves a colour toward white or black
// but keeps its hue.
enum class Hue { Other, Caution, Warning, Alarm };

inline Hue hueOf(const QColor& colour) {
    const QColor hsv = colour.toHsv();
    if (hsv.hsvSaturation() < 60 || hsv.value() < 60)
        return Hue::Other;
    const int hue = hsv.hsvHue();
    if (hue >= 38 && hue <= 52)
        return Hue::Caution; // 0xCC9900: 45 degrees
    if (hue >= 17 && hue <= 31)
        return Hue::Warning; // 0xFF6600: 24 degrees
    if (hue <= 6 || hue >= 354)
        return Hue::Alarm; // 0xFF0000: 0 degrees
    return Hue::Other;
}

inline Hue hueAt(const QImage& picture, int x, int y) {
    return hueOf(picture.pixelColor(x, y));
}

inline bool near(const QColor& a, const QColor& b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The plot background's colour at row y: white down to 55, 0xECE9D8 from 335 on.
inline QColor gradientAt(int y) {
    const double part = std::clamp((y + 0.5 - 55.0) / 280.0, 0.0, 1.0);
    const auto mix = [part](int from, int to) {
        return int(std::lround(from + (to - from) * part));
    };
    return QColor(mix(255, 0xEC), mix(255, 0xE9), mix(255, 0xD8));
}

// Saves the picture under the test program's folder, in chart-pictures/.
inline void save(const QImage& picture, const QString& name) {
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/chart-pictures"));
    folder.mkpath(QStringLiteral("."));
    if (!picture.isNull())
        picture.save(folder.filePath(name + QStringLiteral(".png")));
}

} // namespace ChartProbe
