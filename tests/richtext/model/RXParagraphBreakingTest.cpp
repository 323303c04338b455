#include "ModelFixture.h"

#include "richtext/model/RXLine.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

#include <QFile>
#include <QFont>
#include <QFontInfo>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <string>

// Where composition breaks lines, held against the breaks recorded in golden files: random
// paragraphs under several fixed metrics, and a sample of ordinary text in the machine's
// fonts. Measuring less must never move a break. FULGARA_UPDATE_GOLDEN=1 rewrites the files.
namespace {

// Picks with the engine's raw output, so the paragraphs are the same with every library.
class Picker {
public:
    explicit Picker(std::uint32_t seed) : engine(seed) {}
    qint64 below(qint64 bound) { return qint64(engine() % std::uint32_t(bound)); }
    bool oneIn(qint64 n) { return below(n) == 0; }

private:
    std::mt19937 engine;
};

const char* const kSampleWords[] = {
    "the",   "of",       "and",     "storm",    "cell",    "near",  "mill",     "lightning", "is",
    "alarm", "station",  "WAVE",    "AVAST",    "Type",    "yield", "kilometres", "to",      "a",
    "I",     "field",    "reading", "warning,", "minutes.", "Tell", "effort",   "office",    "in",
};

// Letters, a word of the sample, or a word longer than any line; now and then a combining
// mark, an emoji or a run of blanks.
QString randomText(Picker& pick, qint64 words, bool longWords) {
    QString text;
    for (qint64 w = 0; w < words; ++w) {
        if (longWords && pick.oneIn(40)) {
            text += QString(qsizetype(40 + pick.below(300)), QChar(u'a' + char16_t(pick.below(26))));
        } else if (pick.oneIn(3)) {
            for (qint64 k = 1 + pick.below(12); k > 0; --k)
                text += QChar(u'a' + char16_t(pick.below(26)));
        } else {
            text += QLatin1String(kSampleWords[pick.below(std::size(kSampleWords))]);
        }
        if (pick.oneIn(30))
            text += QChar(0x0301);
        if (pick.oneIn(60))
            text += QString::fromUtf8("\xF0\x9F\x98\x80");
        text += pick.oneIn(15) ? QString(qsizetype(1 + pick.below(4)), QLatin1Char(' ')) : QStringLiteral(" ");
    }
    if (pick.oneIn(4))
        text.chop(1);
    return text;
}

struct ParagraphShape {
    qint64 alignment;
    double leftMargin;
    double rightMargin;
    double firstIndent;
};

ParagraphShape randomShape(Picker& pick) {
    return {pick.below(4), double(pick.below(25)) / 10.0, double(pick.below(15)) / 10.0,
            double(pick.below(15)) / 10.0 - 0.5};
}

// Each line's offset and length, one paragraph a text line.
QString breaksOf(qint64 index, const RXParagraph& paragraph) {
    QString out = QStringLiteral("%1:").arg(index);
    for (const auto& line : paragraph.lines)
        out += QStringLiteral(" %1+%2").arg(line->getParagraphOffset()).arg(line->getLength());
    return out;
}

QString goldenPath(const QString& name) {
    return QStringLiteral(FULGARA_MODEL_GOLDEN_DIR "/") + name + QStringLiteral(".txt");
}

// Each paragraph's breaks against the golden file's line for it.
void expectGoldenBreaks(const QString& name, const QStringList& breaks) {
    const QString path = goldenPath(name);
    if (qEnvironmentVariable("FULGARA_UPDATE_GOLDEN") == QLatin1String("1")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write((breaks.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return;
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "missing golden file; run with FULGARA_UPDATE_GOLDEN=1";
    const QStringList golden = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(golden.size(), breaks.size());
    int differing = 0;
    for (qsizetype i = 0; i < breaks.size(); ++i) {
        if (breaks[i] != golden[i] && ++differing <= 5)
            ADD_FAILURE() << "breaks moved\n  now:    " << breaks[i].toStdString()
                          << "\n  golden: " << golden[i].toStdString();
    }
    EXPECT_EQ(differing, 0);
}

class RXParagraphBreaking : public ModelFixture {
protected:
    RXParagraphBreaking() {
        control.allowPictures = true;
        document->addDefaultTabStops(1, 0.5);
    }

    // A paragraph of random runs (with tabs and pictures between some) in `families`,
    // composed from scratch; its breaks.
    QString composeRandom(Picker& pick, qint64 index, const std::vector<QString>& families, bool longWords) {
        std::vector<std::shared_ptr<RXObject>> items;
        const qint64 runs = pick.oneIn(3) ? 1 : 1 + pick.below(12);
        for (qint64 r = 0; r < runs; ++r) {
            if (r > 0 && pick.oneIn(6))
                items.push_back(std::make_shared<RXTab>(&control, true));
            if (r > 0 && pick.oneIn(15))
                items.push_back(std::make_shared<RXPicture>(
                    &control, RXPicture::createNewPicture(int(20 + pick.below(200)), 30), true, false));
            const qint64 words = runs == 1 ? 1 + pick.below(300) : 1 + pick.below(40);
            auto run = std::make_shared<RXStyleRun>(&control, randomText(pick, words, longWords), true, -1);
            run->setFont(families[size_t(pick.below(qint64(families.size())))]);
            run->setFontSize(8 + pick.below(9));
            run->bold = pick.oneIn(4);
            items.push_back(run);
        }
        auto paragraph = paragraphWith(index, items);
        const ParagraphShape shape = randomShape(pick);
        paragraph->setAlignment(shape.alignment);
        paragraph->setLeftMargin(shape.leftMargin);
        paragraph->setRightMargin(shape.rightMargin);
        paragraph->setFirstIndent(shape.firstIndent);
        paragraph->makeDirty();
        paragraph->composeLines();
        return breaksOf(index, *paragraph);
    }
};

// Advances of whole pixels tie with the line's width all the time; fractional ones end
// between pixels, where the measured widths are rounded down.
TEST_F(RXParagraphBreaking, randomParagraphsBreakAsRecordedUnderFixedMetrics) {
    const struct {
        const char* name;
        double advance;
    } cases[] = {
        {"line_breaks_fixed_whole", 1.0},
        {"line_breaks_fixed_half", 0.5},
        {"line_breaks_fixed_fraction", 0.37},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixedTextMeasurer fixed({c.advance, 0.8, 0.2, 1.0});
        InstalledTextMeasurer using_(fixed);
        Picker pick(4242);
        QStringList breaks;
        for (qint64 i = 0; i < 150; ++i)
            breaks << composeRandom(pick, i, {QStringLiteral("Arial")}, true);
        expectGoldenBreaks(QString::fromLatin1(c.name), breaks);
    }
}

// The machine's own fonts (Liberation's metrics for the three families): kerning and
// fractional advances, ordinary text and words longer than a line.
TEST_F(RXParagraphBreaking, ordinaryTextBreaksAsRecordedInTheMachinesFonts) {
    if (!QFontInfo(QFont(QStringLiteral("Arial"))).family().startsWith(QLatin1String("Liberation")))
        GTEST_SKIP() << "the recorded breaks were made with Liberation's fonts";
    TextMeasurer::install(nullptr);
    Picker pick(1789);
    QStringList breaks;
    const std::vector<QString> families{QStringLiteral("Arial"), QStringLiteral("Times New Roman"),
                                        QStringLiteral("Courier New")};
    for (qint64 i = 0; i < 120; ++i)
        breaks << composeRandom(pick, i, families, i % 4 == 0);
    expectGoldenBreaks(QStringLiteral("line_breaks_real_fonts"), breaks);
}

} // namespace

namespace {

// Fixed metrics that count the characters measured.
class CharacterCountingMeasurer final : public TextMeasurer {
public:
    double width(const QFont& font, const QString& text) const override {
        characters += text.size();
        return mInner.width(font, text);
    }
    double ascent(const QFont& font) const override { return mInner.ascent(font); }
    double descent(const QFont& font) const override { return mInner.descent(font); }
    double lineSpacing(const QFont& font) const override { return mInner.lineSpacing(font); }
    mutable qint64 characters = 0;

private:
    FixedTextMeasurer mInner{{1.0, 0.8, 0.2, 1.0}};
};

// Composition measures each character a few times whatever the length of its run: as
// many per character in a paragraph four times as long, and never a stretch far past the
// line for each line.
TEST_F(RXParagraphBreaking, compositionMeasuresEachCharacterAFewTimesWhateverTheRunsLength) {
    const struct {
        const char* name;
        QString unit; // repeated to the paragraph's length, in one run
    } cases[] = {
        {"words", QStringLiteral("word ")},
        {"ordinary text", QStringLiteral("The storm cell passed near the mill, and the alarm rang. ")},
        {"one long word", QStringLiteral("w")},
        {"blanks", QStringLiteral(" ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qint64 perCharacter[2] = {};
        const qint64 lengths[] = {20000, 80000};
        for (int k = 0; k < 2; ++k) {
            QString text = c.unit.repeated(qsizetype(lengths[k] / c.unit.size() + 1));
            text.truncate(qsizetype(lengths[k]));
            auto run = std::make_shared<RXStyleRun>(&control, text, true, -1);
            run->setFontSize(10);
            auto paragraph = paragraphWith(0, {run});
            CharacterCountingMeasurer counting;
            InstalledTextMeasurer using_(counting);
            paragraph->composeLines();
            ASSERT_GT(paragraph->getLineCount(), 0);
            perCharacter[k] = counting.characters / lengths[k];
        }
        EXPECT_LE(perCharacter[0], 8);
        EXPECT_LE(perCharacter[1], 8);
    }
}

// Fixed metrics that count the texts of a line measured; the guess of where a line ends is the
// inner metrics' own.
class MeasurementCountingMeasurer final : public TextMeasurer {
public:
    explicit MeasurementCountingMeasurer(double advance) : mInner({advance, 0.8, 0.2, 1.0}) {}
    double width(const QFont& font, const QString& text) const override {
        // A pair and its first character are measured once for all lines; a line's
        // text is longer.
        if (text.size() > 2)
            ++lineMeasurements;
        return mInner.width(font, text);
    }
    qsizetype charactersWithin(const QFont& font, QStringView text, double width) const override {
        return mInner.charactersWithin(font, text, width);
    }
    double ascent(const QFont& font) const override { return mInner.ascent(font); }
    double descent(const QFont& font) const override { return mInner.descent(font); }
    double lineSpacing(const QFont& font) const override { return mInner.lineSpacing(font); }
    mutable qint64 lineMeasurements = 0;

private:
    FixedTextMeasurer mInner;
};

// Where the characters' advances place a line's end, the text up to there is measured,
// and the advances the next characters add (each pair shaped alone, which the measurer
// keeps) mostly settle that one more does not fit; else the text one character longer
// is measured too. Breaking a paragraph's line, only the end of the word the width runs
// out in must be past the width, which they settle nearly always. Widths are whole
// pixels rounded down, so a text whose advances pass the width by less than a pixel
// still fits; a guess that took such a text for too wide measured a third text on every
// such line.
TEST_F(RXParagraphBreaking, aLineEndPlacedByTheAdvancesCostsAtMostTwoMeasurements) {
    const QString text = QStringLiteral("storm cell near the mill and the alarm rang twice ").repeated(20);
    for (const auto precision : {RXUtilities::SeekPrecision::Exact, RXUtilities::SeekPrecision::Break}) {
        for (double advance : {1.0, 0.5, 0.37}) {
            MeasurementCountingMeasurer counting(advance);
            InstalledTextMeasurer using_(counting);
            qint64 lines = 0;
            qint64 settledByOne = 0;
            for (qint64 width = 40; width <= 500; width += 7) {
                SCOPED_TRACE(std::to_string(int(precision)) + " " + std::to_string(advance) + " " +
                             std::to_string(width));
                // A new run each time: a run remembers the widths it measured.
                auto run = std::make_shared<RXStyleRun>(&control, text, true, -1);
                run->setFontSize(10);
                paragraphWith(0, {run});
                counting.lineMeasurements = 0;
                RXUtilities::RunFit fit;
                RXUtilities::seekRunEnd(*run, 1, width, &fit, precision);
                const qint64 measurements = counting.lineMeasurements;
                ASSERT_TRUE(fit.found);
                EXPECT_GE(measurements, 1);
                EXPECT_LE(measurements, 2);
                ++lines;
                settledByOne += measurements == 1 ? 1 : 0;
                // The end found is within the width; exactly, the last character that is,
                // else one of the same word.
                EXPECT_LE(std::floor(run->getWidth(1, fit.last, 1.0, 0.0)), double(width));
                qint64 last = fit.last;
                while (std::floor(run->getWidth(1, last + 1, 1.0, 0.0)) <= double(width))
                    ++last;
                if (precision == RXUtilities::SeekPrecision::Exact) {
                    EXPECT_EQ(fit.last, last);
                } else {
                    EXPECT_FALSE(text.mid(fit.last, last - fit.last).contains(QLatin1Char(' ')))
                        << fit.last << " " << last;
                }
            }
            // One more character is settled by its pair unless it ends within the margin a
            // character is allowed (a quarter of the font's size) past the width, which
            // characters of 3.7 pixels often do; the end of a word further on is mostly
            // past the width by more.
            if (precision == RXUtilities::SeekPrecision::Break) {
                EXPECT_GE(settledByOne * 3, lines * 2) << advance << ": " << settledByOne << " of " << lines;
            } else {
                EXPECT_GE(settledByOne * 4, lines) << advance << ": " << settledByOne << " of " << lines;
            }
        }
    }
}

} // namespace

namespace {

// Metrics with kerning and a ligature of three letters: every character's advance from
// its kind, "AV", "Te", "y." and "r," kerned by a tenth of the size, and "ffi" a fifth of
// the size narrower than its pairs make it, which no pair shaped alone shows. The guess of
// where a line ends adds the advances alone, as the platform's does, so it falls short of
// or past the end now and then.
class KernedMeasurer final : public TextMeasurer {
public:
    double width(const QFont& font, const QString& text) const override {
        const double size = FixedTextMeasurer::size(font);
        double x = 0.0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            x += advance(text[i]) * size;
            if (i > 0)
                x += kerning(text[i - 1], text[i]) * size;
            if (i > 1 && QStringView(text).mid(i - 2, 3) == QLatin1String("ffi"))
                x -= 0.2 * size;
        }
        return x;
    }
    qsizetype charactersWithin(const QFont& font, QStringView text, double width) const override {
        double x = 0.0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            x += advance(text[i]) * FixedTextMeasurer::size(font);
            if (x > width)
                return i;
        }
        return text.size();
    }
    double ascent(const QFont& font) const override { return 0.8 * FixedTextMeasurer::size(font); }
    double descent(const QFont& font) const override { return 0.2 * FixedTextMeasurer::size(font); }
    double lineSpacing(const QFont& font) const override { return FixedTextMeasurer::size(font); }

private:
    static double advance(QChar c) {
        if (c.isMark() || c.isLowSurrogate())
            return 0.0;
        if (c.isHighSurrogate())
            return 1.0;
        if (QStringView(u" il.,'").contains(c))
            return 0.3;
        if (QStringView(u"mwMW").contains(c))
            return 0.9;
        return c.isUpper() ? 0.7 : 0.55;
    }
    static double kerning(QChar a, QChar b) {
        const QChar pair[2] = {a, b};
        const QStringView both(pair, 2);
        for (const char16_t* kerned : {u"AV", u"Te", u"y.", u"r,"}) {
            if (both == QStringView(kerned))
                return -0.1;
        }
        return 0.0;
    }
};

// Another measurer's widths without its guess of where a line ends: every line end is
// then found by measuring alone, which the guess and what follows from it must match.
class UnguidedMeasurer final : public TextMeasurer {
public:
    explicit UnguidedMeasurer(const TextMeasurer& inner) : mInner(inner) {}
    double width(const QFont& font, const QString& text) const override { return mInner.width(font, text); }
    double ascent(const QFont& font) const override { return mInner.ascent(font); }
    double descent(const QFont& font) const override { return mInner.descent(font); }
    double lineSpacing(const QFont& font) const override { return mInner.lineSpacing(font); }

private:
    const TextMeasurer& mInner;
};

// Texts whose line ends fall on blanks and runs of them, marks, surrogate pairs, kerned
// pairs, the three letters, a blank that is no break and a soft hyphen, and words longer
// than a line, which are cut where the width runs out.
const char16_t* const kLineEndTexts[] = {
    u"AVAST WAVE Type yield Tell y. Tom Vo. LT, AV AV Te Te y. y. r, r, far, Avery Terry fry.",
    u"office effort affine offing baffin coffin ffi ffi off officer effigy waffle ffiffiffi",
    u"cafe\u0301 nai\u0308ve re\u0301sume\u0301 a\u0301\u0301\u0301 e\u0300 o\u0302o\u0302 u\u0308ber",
    u"storm \U0001F600 cell \U0001F600\U0001F600 near \U0001F600a\U0001F600b mill\U0001F600",
    u"a  b   c    d     e  double  blanks    and     more      of       them",
    u"x lightningstrikedistancekilometreswarningoperatorthunderstormcellnearthemill y",
    u"non\u00A0breaking\u00A0blanks and soft\u00ADhyphens in\u00ADside\u00ADwords of text",
    u"    leading blanks then wordswordswordswordswordswordswordswords and     more",
};

class RXParagraphLineEnds : public RXParagraphBreaking {
protected:
    // The breaks of a paragraph of the texts above in runs of `family` (every other one
    // bold), in each alignment and a sweep of widths, composed under `measurer`. Without
    // `surrogates`, the text of surrogate pairs left out: in some fonts half a pair measures
    // wider than the whole, so widths do not grow with the characters there, and measuring
    // alone ends such a line by the order of its probes.
    QStringList breaksUnder(const TextMeasurer& measurer, const QString& family, qint64 size,
                            bool surrogates = true) {
        InstalledTextMeasurer using_(measurer);
        QStringList breaks;
        for (qint64 alignment = 0; alignment < 4; ++alignment) {
            for (qint64 pixels = 0; pixels <= 380; pixels += 5) {
                std::vector<std::shared_ptr<RXObject>> items;
                bool bold = false;
                for (const char16_t* text : kLineEndTexts) {
                    if (!surrogates && QStringView(text).contains(QChar::highSurrogate(0x1F600)))
                        continue;
                    auto run =
                        std::make_shared<RXStyleRun>(&control, QString::fromUtf16(text) + u' ', true, -1);
                    run->setFont(family);
                    run->setFontSize(size);
                    run->bold = bold;
                    bold = !bold;
                    items.push_back(run);
                }
                auto paragraph = paragraphWith(0, items);
                paragraph->setAlignment(alignment);
                paragraph->setRightMargin(double(pixels) / 72.0);
                paragraph->makeDirty();
                paragraph->composeLines();
                breaks << QStringLiteral("%1 %2 ").arg(alignment).arg(pixels) + breaksOf(0, *paragraph);
            }
        }
        return breaks;
    }

    void expectSameBreaks(const QStringList& guided, const QStringList& measured) {
        ASSERT_EQ(guided.size(), measured.size());
        int differing = 0;
        for (qsizetype i = 0; i < guided.size(); ++i) {
            if (guided[i] != measured[i] && ++differing <= 5)
                ADD_FAILURE() << "with the guess: " << guided[i].toStdString()
                              << "\n  measured:   " << measured[i].toStdString();
        }
        EXPECT_EQ(differing, 0);
    }
};

// A line's end settled from the guess, the advances of the pairs after it and the words
// around it, breaks every line where measuring alone breaks it.
TEST_F(RXParagraphLineEnds, settledByThePairsAfterTheGuessAsByMeasuringUnderKerning) {
    KernedMeasurer kerned;
    UnguidedMeasurer unguided(kerned);
    for (qint64 size : {9, 12, 20}) {
        SCOPED_TRACE(size);
        expectSameBreaks(breaksUnder(kerned, QStringLiteral("Arial"), size),
                         breaksUnder(unguided, QStringLiteral("Arial"), size));
    }
}

// The same in the machine's fonts, whose shaping kerns pairs, and in some joins three
// letters into one.
TEST_F(RXParagraphLineEnds, settledByThePairsAfterTheGuessAsByMeasuringInTheMachinesFonts) {
    TextMeasurer::install(nullptr);
    const TextMeasurer& platform = TextMeasurer::instance();
    UnguidedMeasurer unguided(platform);
    for (const char* family : {"Arial", "Times New Roman", "Courier New", "DejaVu Serif", "DejaVu Sans"}) {
        for (qint64 size : {11, 16}) {
            SCOPED_TRACE(std::string(family) + " " + std::to_string(size));
            expectSameBreaks(breaksUnder(platform, QLatin1String(family), size, false),
                             breaksUnder(unguided, QLatin1String(family), size, false));
        }
    }
}

} // namespace
