/*
 * Checks text measuring and line breaking against real installed fonts, not a stub. Fonts come
 * from pointFont, go through layout and height or straight to the shared TextMeasurer, and the
 * results are compared with known font proportions, with each other, or with what a QPainter
 * reports after drawingFont has adapted the font to a device. Tolerances absorb rounding in font
 * metrics, while results that must agree between two calls are compared exactly.
 */
#include "reports/engine/text/TextLineLayout.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <thread>

using namespace TextLineLayout;

// A setup without the Liberation fonts must fail here rather than measure in another face.
TEST(RealFonts, UsualNamesResolveToLiberation) {
    struct Case {
        const char* asked;
        const char* family;
    };
    const Case cases[] = {{"Arial", "Liberation Sans"},
                          {"Times New Roman", "Liberation Serif"},
                          {"Courier New", "Liberation Mono"}};
    // QFontInfo reports the family that was actually matched; QFont::family() would just repeat
    // the requested name.
    for (const Case& c : cases)
        EXPECT_EQ(QFontInfo(pointFont(QString::fromLatin1(c.asked), 13)).family(),
                  QString::fromLatin1(c.family));
}

TEST(RealFonts, SizeInPointsIsSizeInUnits) {
    const QFont f = pointFont(QStringLiteral("Arial"), 13);
    const TextMeasurer& m = TextMeasurer::instance();
    // Liberation Sans: ascent about 0.905 em, line spacing about 1.15 em.
    EXPECT_NEAR(m.ascent(f), 13 * 0.905, 1.0);
    EXPECT_NEAR(m.lineSpacing(f), 13 * 1.15, 1.5);
    const QFont doubled = pointFont(QStringLiteral("Arial"), 26);
    // Doubling the size should about double the width; 1.8 leaves room for rounding, yet fails if
    // the size is ignored (ratio 1).
    EXPECT_GT(m.width(doubled, QStringLiteral("Lightning")), 1.8 * m.width(f, QStringLiteral("Lightning")));
}

TEST(RealFonts, LinesStayInsideTheWidthAndKeepTheWords) {
    const QString text = QStringLiteral(
        "Strike detected 12 km north-east of the station at 14:02; the alarm was raised and the "
        "operators were informed by e-mail. Supercalifragilisticexpialidocious readings followed.");
    const QString faces[] = {QStringLiteral("Arial"), QStringLiteral("Times New Roman"),
                             QStringLiteral("Courier New")};
    for (const QString& face : faces) {
        const QFont font = pointFont(face, 13, true);
        // Even 250 forces a break inside a word: in a Courier face at 0.6 em per character, the
        // 34-letter word needs about 34 * 7.8 = 265 units.
        for (double width : {60.0, 100.0, 250.0}) {
            const Layout l = layout(text, font, width);
            // ASSERT, because lines.front() below needs a non-empty list.
            ASSERT_GT(l.lines.size(), 1u);
            QString rejoined;
            for (const Line& line : l.lines) {
                EXPECT_LE(line.width, width + 1) << face.toStdString() << " " << width;
                EXPECT_GE(line.visibleLength, 1);
                // The ranges must join up without gap or overlap, including the spaces at the
                // breaks, or the rejoined text differs.
                rejoined += text.mid(line.start, line.length);
            }
            EXPECT_EQ(rejoined, text);
            // Total height is rounded up to a whole unit, so 44.85 becomes 45; subtracting 1e-9
            // keeps floating-point noise just above 45 from giving 46.
            EXPECT_EQ(l.height, std::ceil(l.lines.size() * l.lines.front().height - 1e-9));
            EXPECT_EQ(height(text, font, width), l.height);
        }
        EXPECT_GT(layout(text, font, 60).lines.size(), layout(text, font, 250).lines.size());
    }
}

TEST(RealFonts, MeasuringOnAWorkerGivesTheSameLines) {
    const QFont font = pointFont(QStringLiteral("Arial"), 11);
    const QString text =
        QStringLiteral("Sensor 4 lost its link and came back after 20 seconds\nthen reported again");
    std::vector<double> main;
    // Widths run from 40 to 397, giving 52 heights to compare in order.
    for (int w = 40; w < 400; w += 7)
        main.push_back(height(text, font, w));
    std::vector<double> worker;
    std::thread t([&] {
        const QFont own = pointFont(QStringLiteral("Arial"), 11);
        for (int w = 40; w < 400; w += 7)
            worker.push_back(height(text, own, w));
    });
    // Joining makes the worker's vector complete before it is read, and a std::thread destroyed
    // while still joinable ends the program.
    t.join();
    EXPECT_EQ(worker, main);
}

TEST(RealFonts, MissingGlyphsAndFontsStillMeasure) {
    const QFont missing = pointFont(QStringLiteral("No Such Font Family"), 13);
    EXPECT_GT(height(QStringLiteral("text"), missing, 100), 0);
    const QString noGlyphs = QString::fromUtf8(
        "\xF0\x9F\x98\x80 \xE0\xA4\x95\xE0\xA5\x8D \xEF\xBF\xBF \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");
    // Only a minimum line count is checked, since fallback glyph widths depend on the installed
    // fonts.
    const Layout l = layout(noGlyphs, pointFont(QStringLiteral("Arial"), 13), 20);
    EXPECT_GE(l.lines.size(), 2u);
}

TEST(RealFonts, DrawingFontDrawsAsWideAsTheMeasureOnAnyDevice) {
    const QFont measured = pointFont(QStringLiteral("Arial"), 13);
    const QString text = QStringLiteral("Strike 12 km north-east");
    const double width = TextMeasurer::instance().width(measured, text);
    for (int dpi : {72, 96, 300}) {
        QImage device(10, 10, QImage::Format_ARGB32);
        // Qt wants dots per metre: 96 / 0.0254 rounds to 3780.
        device.setDotsPerMeterX(qRound(dpi / 0.0254));
        device.setDotsPerMeterY(qRound(dpi / 0.0254));
        QPainter painter(&device);
        painter.setFont(drawingFont(measured, device));
        // QFontMetrics returns whole pixels, hence the tolerance of 1; the fractional
        // QFontMetricsF below can be held to 0.01.
        EXPECT_NEAR(painter.fontMetrics().horizontalAdvance(text), width, 1.0) << dpi;
        EXPECT_NEAR(QFontMetricsF(painter.font()).horizontalAdvance(text), width, 0.01) << dpi;
    }
}
