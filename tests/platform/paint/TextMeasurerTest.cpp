// The platform measurer keeps the metrics of the fonts it was asked for. What it answers
// must be what the font's own metrics answer, for every font, on every thread.
#include "platform/paint/TextMeasurer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

const QString kText = QStringLiteral("Lightning at 12 km, moving fast");

QFont base() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(20);
    return font;
}

struct Variant {
    const char* name;
    std::function<void(QFont&)> change;
};

// Each differs from the base font in one property that can move the glyphs.
const std::vector<Variant>& variants() {
    static const std::vector<Variant> v = {
        {"base",
         [](QFont&) {
         }},
        {"bold",
         [](QFont& f) {
             f.setBold(true);
         }},
        {"italic",
         [](QFont& f) {
             f.setItalic(true);
         }},
        {"pixel size 21",
         [](QFont& f) {
             f.setPixelSize(21);
         }},
        {"pixel size 40",
         [](QFont& f) {
             f.setPixelSize(40);
         }},
        {"other family",
         [](QFont& f) {
             f.setFamily(QStringLiteral("Courier New"));
         }},
        {"letter spacing",
         [](QFont& f) {
             f.setLetterSpacing(QFont::PercentageSpacing, 150);
         }},
        {"word spacing",
         [](QFont& f) {
             f.setWordSpacing(8);
         }},
        {"capitals",
         [](QFont& f) {
             f.setCapitalization(QFont::AllUppercase);
         }},
        {"stretch",
         [](QFont& f) {
             f.setStretch(QFont::Condensed);
         }},
        {"point size",
         [](QFont& f) {
             f.setPointSizeF(31.5);
         }},
    };
    return v;
}

QFont variant(const Variant& v) {
    QFont font = base();
    v.change(font);
    return font;
}

struct Answers {
    double width, ascent, descent, lineSpacing;
    bool operator==(const Answers&) const = default;
};

Answers measured(const QFont& font) {
    const TextMeasurer& m = TextMeasurer::instance();
    return {m.width(font, kText), m.ascent(font), m.descent(font), m.lineSpacing(font)};
}

Answers fresh(const QFont& font) {
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(kText), metrics.ascent(), metrics.descent(), metrics.lineSpacing()};
}

TEST(TextMeasurer, EveryFontGetsItsOwnMetricsWhateverWasMeasuredBefore) {
    // Twice over, so that the second round answers from what the first one kept.
    for (int round = 0; round < 2; ++round) {
        for (const auto& v : variants()) {
            SCOPED_TRACE(v.name);
            EXPECT_EQ(measured(variant(v)), fresh(variant(v))) << "round " << round;
        }
    }
    // The table has teeth: most variants measure differently from the base font.
    int differing = 0;
    for (const auto& v : variants())
        differing += fresh(variant(v)).width != fresh(base()).width;
    EXPECT_GE(differing, 7);
}

TEST(TextMeasurer, MoreFontsThanItKeepsStillMeasureRight) {
    for (int round = 0; round < 2; ++round) {
        for (int size = 1; size <= 600; size += 1) {
            QFont font = base();
            font.setPixelSize(size);
            ASSERT_EQ(measured(font), fresh(font)) << "pixel size " << size << ", round " << round;
        }
    }
}

// Widths are kept per font and text: every text answers its own width, whatever was
// measured before it, in this font or another, and however long it is.
TEST(TextMeasurer, EveryTextGetsItsOwnWidthWhateverWasMeasuredBefore) {
    const QString texts[] = {
        QString(),
        QStringLiteral("a"),
        QStringLiteral("ab"),
        QStringLiteral("a "),
        kText,
        kText + QLatin1Char(' '),
        kText.left(kText.size() - 1),
        QString(600, QLatin1Char('w')),
        QString(100000, QLatin1Char('i')),
    };
    QFont other = base();
    other.setBold(true);
    const TextMeasurer& m = TextMeasurer::instance();
    for (int round = 0; round < 2; ++round) {
        for (const QFont& font : {base(), other}) {
            for (const QString& text : texts)
                ASSERT_EQ(m.width(font, text), QFontMetricsF(font).horizontalAdvance(text))
                    << text.left(20).toStdString() << " (" << text.size() << " characters), bold "
                    << font.bold() << ", round " << round;
        }
    }
    // More characters than it keeps, twice over: the widths stay right as it lets go.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 6000; ++i) {
            const QString text = QString::number(i) + QString(400, QLatin1Char('m'));
            ASSERT_EQ(m.width(base(), text), QFontMetricsF(base()).horizontalAdvance(text)) << i;
        }
    }
}

// A layout measures pieces of a line over the line's own characters, without copying them
// (QString::fromRawData): a width kept for such a text is kept under characters of its own,
// since the buffer may change or go once the layout is done.
TEST(TextMeasurer, ATextOverTheCallersBufferIsKeptUnderCharactersOfItsOwn) {
    const TextMeasurer& m = TextMeasurer::instance();
    const QFont font = base();
    const auto wide = [](int i) { return QString::number(i) + QString(8, QLatin1Char('w')); };
    const auto narrow = [](int i) { return QString::number(i) + QString(8, QLatin1Char('i')); };
    constexpr int kTexts = 3000;
    std::vector<QString> buffers;
    buffers.reserve(kTexts);
    for (int i = 0; i < kTexts; ++i) {
        buffers.push_back(wide(i));
        const QString& buffer = buffers.back();
        ASSERT_EQ(m.width(font, QString::fromRawData(buffer.constData(), buffer.size())),
                  QFontMetricsF(font).horizontalAdvance(buffer));
    }
    // Each buffer now reads another text of the same length, in place.
    for (int i = 0; i < kTexts; ++i) {
        const QString other = narrow(i);
        std::copy(other.cbegin(), other.cend(), buffers[size_t(i)].data());
    }
    for (int i = 0; i < kTexts; ++i) {
        ASSERT_EQ(m.width(font, wide(i)), QFontMetricsF(font).horizontalAdvance(wide(i))) << i;
        ASSERT_EQ(m.width(font, narrow(i)), QFontMetricsF(font).horizontalAdvance(narrow(i))) << i;
    }
    // And gone: looking the texts up again compares them with the kept ones.
    buffers.clear();
    buffers.shrink_to_fit();
    for (int i = 0; i < kTexts; ++i)
        ASSERT_EQ(m.width(font, wide(i)), QFontMetricsF(font).horizontalAdvance(wide(i))) << i;
}

// The font measured last is found again without a lookup: whatever other fonts do in
// between (a guess in each of many new fonts, which grows and then drops the kept
// metrics; another measurer installed and taken away), it measures as its own metrics do.
TEST(TextMeasurer, TheLastFontMeasuresRightAfterOtherFontsComeAndGo) {
    const TextMeasurer& m = TextMeasurer::instance();
    class Plain final : public TextMeasurer {
    public:
        double width(const QFont&, const QString& text) const override { return double(text.size()); }
    } plain;
    const struct {
        const char* name;
        std::function<void()> between;
    } cases[] = {
        {"a guess in each of 20 new sizes",
         [&m] {
             for (int size = 31; size <= 50; ++size) {
                 QFont font = base();
                 font.setPixelSize(size);
                 m.charactersWithin(font, kText, 100.0);
             }
         }},
        {"a guess in each of 600 sizes",
         [&m] {
             for (int size = 1; size <= 600; ++size) {
                 QFont font = base();
                 font.setPixelSize(size);
                 m.charactersWithin(font, kText, 100.0);
             }
         }},
        {"another measurer installed and taken away",
         [&plain] {
             TextMeasurer::install(&plain);
             TextMeasurer::install(nullptr);
         }},
    };
    const QFont font = base();
    const QFontMetricsF metrics(font);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(m.width(font, kText), metrics.horizontalAdvance(kText));
        c.between();
        for (const QString& text : {kText, kText + QLatin1Char('x'), QStringLiteral("WAVE")})
            EXPECT_EQ(m.width(font, text), metrics.horizontalAdvance(text)) << text.toStdString();
    }
}

TEST(TextMeasurer, AnotherMeasurerAnswersWhileInstalledAndThePlatformsAfterwards) {
    class Fixed final : public TextMeasurer {
    public:
        double width(const QFont&, const QString& text) const override { return 3.0 * double(text.size()); }
        double ascent(const QFont&) const override { return 7.0; }
    } fixed;

    const QFont font = base();
    measured(font); // kept by the platform measurer
    const auto before = TextMeasurer::generation();
    TextMeasurer::install(&fixed);
    EXPECT_NE(TextMeasurer::generation(), before);
    EXPECT_EQ(TextMeasurer::instance().width(font, kText), 3.0 * double(kText.size()));
    EXPECT_EQ(TextMeasurer::instance().ascent(font), 7.0);
    // What it does not give itself comes from the font.
    EXPECT_EQ(TextMeasurer::instance().lineSpacing(font), QFontMetricsF(font).lineSpacing());
    TextMeasurer::install(nullptr);
    EXPECT_EQ(measured(font), fresh(font));
}

TEST(TextMeasurer, WorkerThreadsMeasureAsTheMainThreadDoes) {
    std::vector<Answers> expected;
    for (const auto& v : variants())
        expected.push_back(fresh(variant(v)));

    constexpr int kThreads = 4;
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                for (size_t i = 0; i < variants().size(); ++i) {
                    // Each thread walks the fonts from another place, so they ask for the
                    // same fonts at different times.
                    const size_t k = (i + size_t(t) * 3) % variants().size();
                    if (!(measured(variant(variants()[k])) == expected[k]))
                        ++mismatches[size_t(t)];
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(mismatches[size_t(t)], 0) << "thread " << t;
}

// The guess of how many characters fit lands next to what measuring finds, across the
// slices it looks at, and says plainly when it has nothing to go on.
TEST(TextMeasurer, CharactersWithinGuessesWhereMeasuringEnds) {
    const QString ordinary =
        QStringLiteral("The storm cell passed near the mill, and the alarm rang twice. ").repeated(4);
    const QString pairs = QStringLiteral("Storm \U0001F600 near the mill \U0001F600 rang. ").repeated(6);
    const QString fonts[] = {QStringLiteral("Arial"), QStringLiteral("Courier New"),
                             QStringLiteral("Times New Roman")};
    for (const QString& family : fonts) {
        QFont font(family);
        font.setPixelSize(12);
        const QFontMetricsF metrics(font);
        for (double width : {0.0, 5.0, 100.0, 468.0, 1000.0}) {
            SCOPED_TRACE(family.toStdString() + " " + std::to_string(width));
            qsizetype measuredCount = 0;
            while (measuredCount < ordinary.size() &&
                   metrics.horizontalAdvance(ordinary.left(measuredCount + 1)) <= width)
                ++measuredCount;
            const qsizetype guess = TextMeasurer::instance().charactersWithin(font, ordinary, width);
            EXPECT_LE(std::abs(guess - measuredCount), 1) << "guessed " << guess << ", measured " << measuredCount;
            // A pair is one glyph: the guess stays within a slice of what fits.
            const qsizetype pairGuess = TextMeasurer::instance().charactersWithin(font, pairs, width);
            EXPECT_GE(pairGuess, 0);
            EXPECT_LE(pairGuess, pairs.size());
        }
        EXPECT_EQ(TextMeasurer::instance().charactersWithin(font, QString(), 100.0), 0);
        EXPECT_EQ(TextMeasurer::instance().charactersWithin(font, ordinary, 1e9), ordinary.size());
    }
    class Plain final : public TextMeasurer {
    public:
        double width(const QFont&, const QString& text) const override { return double(text.size()); }
    } plain;
    EXPECT_EQ(plain.charactersWithin(base(), ordinary, 100.0), -1);
}

} // namespace
