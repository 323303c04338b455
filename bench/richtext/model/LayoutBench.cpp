#include "platform/paint/TextMeasurer.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXInsertionOffset.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"
#include "richtext/model/RXUtilities.h"
#include "support/FakeRichTextControl.h"
#include "support/FixedTextMeasurer.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

// The layout of a document in page view, on US Letter with 1-inch margins (lines 6.5
// inches wide), with the default tab stops every half inch as the control lays them out.
//
// The document: 1,000 paragraphs of 1 to 30 lines each, of runs of words in Arial 11,
// Times New Roman 12 and Courier New 10 (Liberation's metrics here), some with tabs, and a
// picture in every hundredth paragraph; always the same from a fixed seed. Argument
// `fixed` 0 measures with the platform's real fonts, 1 with fixed metrics (every character
// half its size wide), which leaves the layout's own cost.
//
// BM_LayoutFullComposition: every paragraph broken into lines again, then laid down the
// pages. `lines`, `pages` and `lines_per_second` of that composition; `lines_min` and
// `lines_max`, the fewest and most lines of a paragraph.
//
// BM_LayoutTypingInDocument: one character typed in the middle of the middle paragraph
// through the document's insertion at the caret, as a keystroke does, then the document
// composed. Time per keystroke (insertion and composition); `vs_full`, that time over a
// full composition of the same document; `paragraphs_rebroken`, the paragraphs the
// insertion left dirty for composition, and `lines_rebroken`, the lines composition made
// anew, each per keystroke; `ms_pages_only`, a composition with nothing dirty (the pages
// alone, best of ten), `ms_full` the full composition (best of three).
//
// BM_LayoutTypingInLongParagraph: the same at the start (`place` 0), in the middle (1)
// and at the end (2) of a document of one paragraph of 10,000 characters; `vs_full` over
// that paragraph's full composition.
//
// The typed text is a sentence with spaces, so the words stay of ordinary length.
//
// Beside Qt: the same ordinary text (sentences of common words) composed by the model and
// laid out by a QTextDocument with pages, in Arial 12 on 468-pixel lines (the model's page
// view), real fonts; like is compared with like, each the best of the iterations, which
// lay out both in turn. `ms` the model's composition of the whole document again (every
// paragraph marked dirty, as a change of margins, zoom or printing does), `ms_qt` the
// QTextDocument's layout again (every character marked changed, then the page count
// asked), `vs_qt` the first over the second; `ms_first`, `ms_first_qt` and `vs_qt_first`
// the same for the first layout of a new document (the model's first composition, which
// measures every run anew); `ms_narrower`, `ms_narrower_qt` and `vs_qt_narrower` the same
// for the layout again on lines half an inch narrower (the model's left margin widened,
// the QTextDocument's page narrowed), where no line is the one measured before;
// `ms_bold`, `ms_bold_qt` and `vs_qt_bold` the same for all the text made bold and laid out
// again on those narrower lines (the model's select-all, bold over the selection and
// composition; the QTextDocument's cursor over the whole document, a bold character format
// set on it and the page count asked), where every run is measured in a new font; `lines`
// and `lines_qt`.
// BM_LayoutBesideQt: 1,000 paragraphs of 638 characters on average, `runs` 0 each
// paragraph one style run, 1 a run of 3 to 12 words at a time, every other one bold.
// BM_LayoutLongParagraphBesideQt: one paragraph of 1, 2 and 4 megabytes (of characters)
// in one run, composed again beside Qt's layout again: `ms_1mb`, `ms_2mb`, `ms_4mb`, `vs_qt_1mb` ... `vs_qt_4mb`, and `ratio_2mb`
// and `ratio_4mb`, each size's time over the size before (near 2 for linear work).

namespace {

constexpr qint64 kLayoutParagraphs = 1000;
constexpr qint64 kLayoutLongParagraph = 10000;
// The characters a generated paragraph holds for each line it is meant to fill; the
// generated line counts come out 1 to 30 either way (`lines_min`, `lines_max`).
constexpr qint64 kLayoutCharactersPerLine = 80;

struct LayoutFont {
    const char* family;
    qint64 size;
};
constexpr LayoutFont kLayoutFonts[] = {{"Arial", 11}, {"Times New Roman", 12}, {"Courier New", 10}};

const char* const kLayoutWords[] = {
    "lightning", "alarm",   "station", "strike",  "distance", "kilometres", "storm",   "cell",
    "the",       "of",      "and",     "a",       "to",       "within",     "sensor",  "field",
    "mill",      "reading", "clear",   "warning", "zone",     "after",      "minutes", "thunder",
    "is",        "was",     "nearby",  "outside", "radius",   "count",      "e-mail",  "operator",
};

const QString kLayoutTyped = QStringLiteral("strike reported near the mill ");

double layoutSeconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Picks with the engine's raw output, so the document is the same with every library.
class LayoutRandom {
public:
    explicit LayoutRandom(std::uint32_t seed) : engine(seed) {}
    qint64 below(qint64 bound) { return qint64(engine() % std::uint32_t(bound)); }

private:
    std::mt19937 engine;
};

// A document in page view on the fake control, measured with the platform's fonts or the
// fixed metrics for its whole life.
class LayoutModel {
public:
    explicit LayoutModel(bool fixedMetrics) {
        if (fixedMetrics)
            installed.emplace(measurer);
        RXUtilities::initialize();
        control.mode = 0;
        control.allowPictures = true;
        document = std::make_unique<RXDocument>(&control);
        control.doc = document.get();
        document->addDefaultTabStops(1, 0.5);
    }

    // A paragraph appended to the document holding `characters` characters (tabs included,
    // a picture not) of words in runs of the three fonts; with `tabs`, a tab at its start
    // and one further in; with `picture`, a picture in its middle.
    void addParagraph(LayoutRandom& random, qint64 characters, bool tabs, bool picture) {
        const auto paragraph = document->addNewParagraph();
        paragraph->clearItems(-1);
        qint64 written = 0;
        if (tabs) {
            paragraph->addObjectFast(std::make_shared<RXTab>(&control, true));
            ++written;
        }
        bool pictureDue = picture;
        bool tabDue = tabs;
        while (written < characters) {
            QString text;
            const qint64 words = 3 + random.below(10);
            for (qint64 w = 0; w < words && written + text.size() < characters; ++w)
                text += QLatin1String(kLayoutWords[random.below(std::size(kLayoutWords))]) + QLatin1Char(' ');
            text.truncate(qsizetype(std::min<qint64>(text.size(), characters - written)));
            const LayoutFont& font = kLayoutFonts[random.below(std::size(kLayoutFonts))];
            auto run = std::make_shared<RXStyleRun>(&control, text, true, -1);
            run->setFont(QLatin1String(font.family));
            run->setFontSize(font.size);
            paragraph->addObjectFast(run);
            written += text.size();
            if (pictureDue && written >= characters / 2) {
                paragraph->addObjectFast(
                    std::make_shared<RXPicture>(&control, RXPicture::createNewPicture(144, 96), true, false));
                pictureDue = false;
            }
            if (tabDue && written >= characters / 3) {
                paragraph->addObjectFast(std::make_shared<RXTab>(&control, true));
                ++written;
                tabDue = false;
            }
        }
        paragraph->makeDirty();
        paragraph->updatePositions(false);
    }

    // The 1,000-paragraph document, composed once so that its runs are tidied as every
    // later composition finds them.
    void generateDocument() {
        LayoutRandom random(26103);
        for (qint64 i = 0; i < kLayoutParagraphs; ++i) {
            const qint64 lines = 1 + random.below(30);
            addParagraph(random, lines * kLayoutCharactersPerLine, random.below(4) == 0, i % 100 == 50);
        }
        document->compose();
    }

    // One paragraph of exactly `characters` characters.
    void generateLongParagraph(qint64 characters) {
        LayoutRandom random(27105);
        addParagraph(random, characters, true, false);
        document->compose();
    }

    // Every paragraph broken into lines again, then laid out; the composition's time.
    double fullComposition() {
        document->markAllParagraphsDirty();
        const auto t0 = std::chrono::steady_clock::now();
        document->compose();
        return layoutSeconds(std::chrono::steady_clock::now() - t0);
    }

    double bestFullComposition() {
        double best = fullComposition();
        for (int i = 0; i < 2; ++i)
            best = std::min(best, fullComposition());
        return best;
    }

    // A composition with nothing dirty: the pages alone. Cheap, so the best of ten.
    double bestPagesOnly() {
        double best = -1;
        for (int i = 0; i < 10; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            document->compose();
            const double s = layoutSeconds(std::chrono::steady_clock::now() - t0);
            best = best < 0 ? s : std::min(best, s);
        }
        return best;
    }

    qint64 lineCount() const {
        qint64 lines = 0;
        for (qint64 i = 0; i < document->getParagraphCount(); ++i)
            lines += document->getParagraph(i)->getLineCount();
        return lines;
    }

    // The fewest and most lines of a paragraph, to show the generated spread.
    std::pair<qint64, qint64> lineSpread() const {
        std::pair<qint64, qint64> spread{-1, 0};
        for (qint64 i = 0; i < document->getParagraphCount(); ++i) {
            const qint64 lines = document->getParagraph(i)->getLineCount();
            spread.first = spread.first < 0 ? lines : std::min(spread.first, lines);
            spread.second = std::max(spread.second, lines);
        }
        return spread;
    }

    FixedTextMeasurer measurer;
    std::optional<InstalledTextMeasurer> installed;
    FakeRichTextControl control;
    std::unique_ptr<RXDocument> document;
};

void BM_LayoutFullComposition(benchmark::State& state) {
    LayoutModel model(state.range(0) != 0);
    model.generateDocument();
    double total = 0;
    for (auto _ : state) {
        const double s = model.fullComposition();
        total += s;
        state.SetIterationTime(s);
    }
    const qint64 lines = model.lineCount();
    state.counters["lines"] = double(lines);
    state.counters["pages"] = double(model.document->getNumberOfPages());
    const auto [fewest, most] = model.lineSpread();
    state.counters["lines_min"] = double(fewest);
    state.counters["lines_max"] = double(most);
    state.counters["lines_per_second"] = total > 0 ? double(lines) * double(state.iterations()) / total : 0;
}

// Types one character of the sentence at the caret and composes, timing both; counts what
// the keystroke made composition break again.
void typeAndCompose(benchmark::State& state, LayoutModel& model, double fullSeconds) {
    RXDocument& document = *model.document;
    double typingTime = 0;
    qint64 paragraphsRebroken = 0;
    qint64 linesRebroken = 0;
    qsizetype next = 0;
    for (auto _ : state) {
        const QString character = kLayoutTyped.mid(next++ % kLayoutTyped.size(), 1);
        const auto t0 = std::chrono::steady_clock::now();
        document.insertString(character, nullptr);
        const auto t1 = std::chrono::steady_clock::now();

        // The lines before composition, held so that no new line can take an old one's
        // address.
        const QList<qint64> dirty = document.getDirtyIndexes();
        std::vector<std::shared_ptr<RXLine>> before;
        for (qint64 index : dirty) {
            const auto paragraph = document.getParagraph(index);
            for (qint64 line = 0; paragraph && line < paragraph->getLineCount(); ++line)
                before.push_back(paragraph->getLine(line));
        }

        const auto t2 = std::chrono::steady_clock::now();
        document.compose();
        const auto t3 = std::chrono::steady_clock::now();

        std::unordered_set<const RXLine*> old;
        for (const auto& line : before)
            old.insert(line.get());
        for (qint64 index : dirty) {
            const auto paragraph = document.getParagraph(index);
            for (qint64 line = 0; paragraph && line < paragraph->getLineCount(); ++line)
                linesRebroken += old.count(paragraph->getLine(line).get()) ? 0 : 1;
        }
        paragraphsRebroken += dirty.size();
        const double s = layoutSeconds(t1 - t0) + layoutSeconds(t3 - t2);
        typingTime += s;
        state.SetIterationTime(s);
    }
    const double keystrokes = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["vs_full"] = fullSeconds > 0 ? typingTime / keystrokes / fullSeconds : 0;
    state.counters["paragraphs_rebroken"] = double(paragraphsRebroken) / keystrokes;
    state.counters["lines_rebroken"] = double(linesRebroken) / keystrokes;
    state.counters["ms_full"] = fullSeconds * 1000;
}

void BM_LayoutTypingInDocument(benchmark::State& state) {
    LayoutModel model(state.range(0) != 0);
    model.generateDocument();
    const double full = model.bestFullComposition();
    state.counters["ms_pages_only"] = model.bestPagesOnly() * 1000;
    const qint64 middle = kLayoutParagraphs / 2;
    model.document->setInsertionPoint(middle, model.document->getParagraph(middle)->getLength() / 2, false);
    typeAndCompose(state, model, full);
}

void BM_LayoutTypingInLongParagraph(benchmark::State& state) {
    LayoutModel model(state.range(1) != 0);
    model.generateLongParagraph(kLayoutLongParagraph);
    const double full = model.bestFullComposition();
    const qint64 length = model.document->getParagraph(0)->getLength();
    const qint64 offsets[] = {0, length / 2, length};
    model.document->setInsertionPoint(0, offsets[state.range(0)], false);
    state.counters["lines"] = double(model.lineCount());
    typeAndCompose(state, model, full);
}

// BM_LayoutGrowth: shapes once found to compose in the square of their size, pasted at a
// caret with the document's insertion and then composed, at a base size and at 4 times it
// (fixed metrics): `shape` 0 one word of 25,000 letters, 1 a run of 2,500 tabs, 2 8,000
// pasted lines, 3 7,500 lines pasted in normal view and then all composed again (as a
// change of margins does), where the one page holds a part of every paragraph, 4 those
// 7,500 lines composed in normal view and then replaced by one line of text, 5 a quarter
// megabyte of words with a line end after about every twelfth (a text file dropped or
// pasted in bulk) in page view, measured with the machine's fonts, 6 the same words as one
// paragraph. `ms_1x`,
// `ms_4x` and `ratio_4x` (near 4 for linear work, near 16 for quadratic), each the best of
// the iterations.
double pasteAndCompose(qint64 shape, qint64 scale) {
    LayoutModel model(shape < 5);
    if (shape == 3 || shape == 4)
        model.control.mode = 1;
    LayoutRandom random(29);
    model.addParagraph(random, 40, false, false);
    model.document->compose();
    QString text;
    if (shape == 0)
        text = QString(qsizetype(25000 * scale), QLatin1Char('w'));
    else if (shape == 1)
        text = QString(qsizetype(2500 * scale), QLatin1Char('\t'));
    else if (shape == 2)
        text = QStringLiteral("storm cell near the mill\t12 km\r").repeated(qsizetype(8000 * scale));
    else if (shape <= 4)
        text = QStringLiteral("storm cell near the mill\t12 km\r").repeated(qsizetype(7500 * scale));
    else {
        LayoutRandom words(31);
        const qsizetype size = qsizetype(262144 * scale);
        while (text.size() < size) {
            text += QLatin1String(kLayoutWords[words.below(std::size(kLayoutWords))]);
            text += shape == 5 && words.below(12) == 0 ? QLatin1Char('\r') : QLatin1Char(' ');
        }
    }
    model.document->setInsertionPoint(0, 10, false);
    if (shape == 4) {
        model.document->insertString(text, nullptr);
        model.document->compose();
        const auto t0 = std::chrono::steady_clock::now();
        model.document->setText(QStringLiteral("storm cell near the mill"));
        model.document->compose();
        return layoutSeconds(std::chrono::steady_clock::now() - t0);
    }
    const auto t0 = std::chrono::steady_clock::now();
    model.document->insertString(text, nullptr);
    model.document->compose();
    if (shape == 3) {
        model.document->markAllParagraphsDirty();
        model.document->compose();
    }
    return layoutSeconds(std::chrono::steady_clock::now() - t0);
}

void BM_LayoutGrowth(benchmark::State& state) {
    double best1 = -1;
    double best4 = -1;
    for (auto _ : state) {
        const double one = pasteAndCompose(state.range(0), 1);
        const double four = pasteAndCompose(state.range(0), 4);
        best1 = best1 < 0 ? one : std::min(best1, one);
        best4 = best4 < 0 ? four : std::min(best4, four);
        state.SetIterationTime(one + four);
    }
    state.counters["ms_1x"] = best1 * 1000;
    state.counters["ms_4x"] = best4 * 1000;
    state.counters["ratio_4x"] = best4 / best1;
}


// Ordinary text for the side-by-side layouts: sentences of common words with commas and
// full stops, from a fixed seed.
const char* const kOrdinaryWords[] = {
    "the",     "of",     "and",    "to",      "in",       "is",      "that",    "for",    "it",
    "as",      "with",   "was",    "on",      "be",       "at",      "by",      "this",   "had",
    "not",     "are",    "but",    "from",    "or",       "have",    "an",      "they",   "which",
    "one",     "you",    "were",   "all",     "we",       "when",    "there",   "can",    "been",
    "storm",   "station", "lightning", "distance", "warning", "operator", "minutes", "after",
    "nearby",  "reading", "weather", "morning", "afternoon", "evening", "clouds",  "thunder",
    "between", "through", "should",  "because", "measured", "reported", "kilometres", "sensor",
};

QString ordinaryText(LayoutRandom& random, qint64 characters) {
    QString text;
    text.reserve(qsizetype(characters + 16));
    bool sentenceStart = true;
    while (text.size() < characters) {
        QString word = QLatin1String(kOrdinaryWords[random.below(std::size(kOrdinaryWords))]);
        if (sentenceStart)
            word[0] = word[0].toUpper();
        text += word;
        const qint64 mark = random.below(12);
        sentenceStart = mark == 0;
        if (mark == 0)
            text += QLatin1Char('.');
        else if (mark == 1)
            text += QLatin1Char(',');
        text += QLatin1Char(' ');
    }
    text.truncate(qsizetype(characters));
    return text;
}

// Where the runs of a many-run paragraph start: every 3 to 12 words.
std::vector<qsizetype> runStarts(LayoutRandom& random, const QString& text) {
    std::vector<qsizetype> starts{0};
    qint64 words = 3 + random.below(10);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char(' ') || --words > 0)
            continue;
        if (i + 1 < text.size())
            starts.push_back(i + 1);
        words = 3 + random.below(10);
    }
    return starts;
}

constexpr double kBesideQtLineWidth = 468;
constexpr double kBesideQtPageHeight = 648;

// The same paragraphs in both layouts; `starts` empty for one run per paragraph.
struct BesideQtText {
    QStringList paragraphs;
    std::vector<std::vector<qsizetype>> starts;
};

BesideQtText besideQtParagraphs(qint64 count, qint64 averageCharacters, bool manyRuns) {
    LayoutRandom random(31337);
    BesideQtText result;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 characters = count == 1 ? averageCharacters : 1 + random.below(averageCharacters * 2);
        result.paragraphs.append(ordinaryText(random, characters));
        result.starts.push_back(manyRuns ? runStarts(random, result.paragraphs.back()) : std::vector<qsizetype>{0});
    }
    return result;
}

// The model's document of those paragraphs in Arial 12, every other run bold, not yet
// composed.
void fillBesideQt(LayoutModel& model, const BesideQtText& text) {
    for (qsizetype p = 0; p < text.paragraphs.size(); ++p) {
        const QString& paragraphText = text.paragraphs[p];
        const auto& starts = text.starts[size_t(p)];
        const auto paragraph = model.document->addNewParagraph();
        paragraph->clearItems(-1);
        for (size_t r = 0; r < starts.size(); ++r) {
            const qsizetype end = r + 1 < starts.size() ? starts[r + 1] : paragraphText.size();
            auto run = std::make_shared<RXStyleRun>(&model.control, paragraphText.mid(starts[r], end - starts[r]),
                                                    true, -1);
            run->setFont(QStringLiteral("Arial"));
            run->setFontSize(12);
            run->bold = r % 2 == 1;
            paragraph->addObjectFast(run);
        }
        paragraph->makeDirty();
        paragraph->updatePositions(false);
    }
}

// A QTextDocument of those paragraphs with pages of the model's line width: a new document
// each time, whose layout the first question put to it makes (`seconds`), then laid out
// again with every character marked changed (`again`), as a change of font or width does.
struct QtLayout {
    double seconds;
    qint64 lines;
    double again = 0;
    double narrower = 0;
    double bold = 0;
};

// Half an inch narrower, as a wider margin makes the lines.
constexpr double kNarrowerBy = 36;

QtLayout qtLayout(const BesideQtText& text) {
    QTextDocument document;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    document.setPageSize(QSizeF(kBesideQtLineWidth, kBesideQtPageHeight));
    document.setPlainText(text.paragraphs.join(QLatin1Char('\n')));
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    qsizetype paragraphStart = 0;
    for (qsizetype p = 0; p < text.paragraphs.size(); ++p) {
        const auto& starts = text.starts[size_t(p)];
        for (size_t r = 1; r < starts.size(); r += 2) {
            const qsizetype end = r + 1 < starts.size() ? starts[r + 1] : text.paragraphs[p].size();
            cursor.setPosition(int(paragraphStart + starts[r]));
            cursor.setPosition(int(paragraphStart + end), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(bold);
        }
        paragraphStart += text.paragraphs[p].size() + 1;
    }
    const auto t0 = std::chrono::steady_clock::now();
    document.pageCount();
    const double seconds = layoutSeconds(std::chrono::steady_clock::now() - t0);
    qint64 lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines += block.layout()->lineCount();
    const auto t1 = std::chrono::steady_clock::now();
    document.markContentsDirty(0, document.characterCount());
    document.pageCount();
    const double again = layoutSeconds(std::chrono::steady_clock::now() - t1);
    const auto t2 = std::chrono::steady_clock::now();
    document.setPageSize(QSizeF(kBesideQtLineWidth - kNarrowerBy, kBesideQtPageHeight));
    document.pageCount();
    const double narrower = layoutSeconds(std::chrono::steady_clock::now() - t2);
    const auto t3 = std::chrono::steady_clock::now();
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    all.setCharFormat(bold);
    document.pageCount();
    const double allBold = layoutSeconds(std::chrono::steady_clock::now() - t3);
    return {seconds, lines, again, narrower, allBold};
}

// All the text selected and made bold, as the control's bold button does, then composed.
double allBoldComposition(LayoutModel& model) {
    RXDocument& document = *model.document;
    const auto t0 = std::chrono::steady_clock::now();
    document.selectAll();
    RXInsertionOffset start(&document);
    RXInsertionOffset end(&document);
    document.getSelectionRange(start, end);
    document.changeBoldStyle(&start, &end, true);
    document.compose();
    return layoutSeconds(std::chrono::steady_clock::now() - t0);
}

void BM_LayoutBesideQt(benchmark::State& state) {
    const BesideQtText text = besideQtParagraphs(kLayoutParagraphs, 638, state.range(0) != 0);
    // Each iteration lays out both, one right after the other, so that a machine busy
    // with other work weighs on both alike: a new document of each first, then the same
    // laid out again.
    double first = -1;
    double again = -1;
    double qtFirst = -1;
    double qtAgain = -1;
    double narrower = -1;
    double qtNarrower = -1;
    double bold = -1;
    double qtBold = -1;
    qint64 lines = 0;
    qint64 qtLines = 0;
    const auto keepBest = [](double& best, double seconds) { best = best < 0 ? seconds : std::min(best, seconds); };
    for (auto _ : state) {
        LayoutModel model(false);
        fillBesideQt(model, text);
        // Nothing the measurer kept from the iteration before: a first composition.
        TextMeasurer::install(nullptr);
        const auto t0 = std::chrono::steady_clock::now();
        model.document->compose();
        const double s = layoutSeconds(std::chrono::steady_clock::now() - t0);
        const double a = model.fullComposition();
        lines = model.lineCount();
        model.document->setLeftMargin(model.document->getLeftMargin() + kNarrowerBy / 72.0);
        const double n = model.fullComposition();
        const double b = allBoldComposition(model);
        const QtLayout q = qtLayout(text);
        keepBest(first, s);
        keepBest(again, a);
        keepBest(qtFirst, q.seconds);
        keepBest(qtAgain, q.again);
        keepBest(narrower, n);
        keepBest(qtNarrower, q.narrower);
        keepBest(bold, b);
        keepBest(qtBold, q.bold);
        qtLines = q.lines;
        state.SetIterationTime(a);
    }
    state.counters["ms"] = again * 1000;
    state.counters["ms_qt"] = qtAgain * 1000;
    state.counters["vs_qt"] = qtAgain > 0 ? again / qtAgain : 0;
    state.counters["ms_first"] = first * 1000;
    state.counters["ms_first_qt"] = qtFirst * 1000;
    state.counters["vs_qt_first"] = qtFirst > 0 ? first / qtFirst : 0;
    state.counters["ms_narrower"] = narrower * 1000;
    state.counters["ms_narrower_qt"] = qtNarrower * 1000;
    state.counters["vs_qt_narrower"] = qtNarrower > 0 ? narrower / qtNarrower : 0;
    state.counters["ms_bold"] = bold * 1000;
    state.counters["ms_bold_qt"] = qtBold * 1000;
    state.counters["vs_qt_bold"] = qtBold > 0 ? bold / qtBold : 0;
    state.counters["lines"] = double(lines);
    state.counters["lines_qt"] = double(qtLines);
}

void BM_LayoutLongParagraphBesideQt(benchmark::State& state) {
    constexpr qint64 kMegabyte = 1 << 20;
    const qint64 sizes[] = {1, 2, 4};
    double best[3] = {-1, -1, -1};
    double qtBest[3] = {-1, -1, -1};
    for (auto _ : state) {
        double total = 0;
        for (size_t k = 0; k < std::size(sizes); ++k) {
            const BesideQtText text = besideQtParagraphs(1, sizes[k] * kMegabyte, false);
            LayoutModel model(false);
            fillBesideQt(model, text);
            model.document->compose();
            // The widths kept from the first composition hold the smallest size's lines
            // whole and not the larger ones': forgotten, so each size costs the work of
            // composing it and the ratios show how that work grows.
            TextMeasurer::install(nullptr);
            const double s = model.fullComposition();
            const double qt = qtLayout(text).again;
            best[k] = best[k] < 0 ? s : std::min(best[k], s);
            qtBest[k] = qtBest[k] < 0 ? qt : std::min(qtBest[k], qt);
            total += s;
        }
        state.SetIterationTime(total);
    }
    const char* const names[] = {"1mb", "2mb", "4mb"};
    for (size_t k = 0; k < std::size(sizes); ++k) {
        state.counters[std::string("ms_") + names[k]] = best[k] * 1000;
        state.counters[std::string("vs_qt_") + names[k]] = qtBest[k] > 0 ? best[k] / qtBest[k] : 0;
    }
    state.counters["ratio_2mb"] = best[1] / best[0];
    state.counters["ratio_4mb"] = best[2] / best[1];
}

} // namespace

BENCHMARK(BM_LayoutFullComposition)
    ->ArgName("fixed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_LayoutTypingInDocument)
    ->ArgName("fixed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_LayoutTypingInLongParagraph)
    ->ArgNames({"place", "fixed"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_LayoutGrowth)
    ->ArgName("shape")
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_LayoutBesideQt)
    ->ArgName("runs")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_LayoutLongParagraphBesideQt)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
