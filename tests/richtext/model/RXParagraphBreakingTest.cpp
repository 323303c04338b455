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

// Fixed metrics that count the texts measured; the guess of where a line ends is the
// inner metrics' own.
class MeasurementCountingMeasurer final : public TextMeasurer {
public:
    explicit MeasurementCountingMeasurer(double advance) : mInner({advance, 0.8, 0.2, 1.0}) {}
    double width(const QFont& font, const QString& text) const override {
        ++measurements;
        return mInner.width(font, text);
    }
    qsizetype charactersWithin(const QFont& font, QStringView text, double width) const override {
        return mInner.charactersWithin(font, text, width);
    }
    double ascent(const QFont& font) const override { return mInner.ascent(font); }
    double descent(const QFont& font) const override { return mInner.descent(font); }
    double lineSpacing(const QFont& font) const override { return mInner.lineSpacing(font); }
    mutable qint64 measurements = 0;

private:
    FixedTextMeasurer mInner;
};

// Where the characters' advances place a line's end, two measurements settle it: the text
// up to there fits, one character more does not. Widths are whole pixels rounded down, so a
// text whose advances pass the width by less than a pixel still fits; a guess that took
// such a text for too wide measured a third text on every such line.
TEST_F(RXParagraphBreaking, aLineEndPlacedByTheAdvancesCostsTwoMeasurements) {
    const QString text = QStringLiteral("storm cell near the mill and the alarm rang twice ").repeated(20);
    for (double advance : {1.0, 0.5, 0.37}) {
        MeasurementCountingMeasurer counting(advance);
        InstalledTextMeasurer using_(counting);
        for (qint64 width = 40; width <= 500; width += 7) {
            SCOPED_TRACE(std::to_string(advance) + " " + std::to_string(width));
            // A new run each time: a run remembers the widths it measured.
            auto run = std::make_shared<RXStyleRun>(&control, text, true, -1);
            run->setFontSize(10);
            paragraphWith(0, {run});
            counting.measurements = 0;
            RXUtilities::RunFit fit;
            RXUtilities::seekRunEnd(*run, 1, width, &fit);
            const qint64 measurements = counting.measurements;
            ASSERT_TRUE(fit.found);
            // The measured end is the last character within the width.
            EXPECT_LE(std::floor(run->getWidth(1, fit.last, 1.0, 0.0)), double(width));
            EXPECT_GT(std::floor(run->getWidth(1, fit.last + 1, 1.0, 0.0)), double(width));
            EXPECT_EQ(measurements, 2);
        }
    }
}

} // namespace
