/*
 * Exercises a document's composition by editing, reshaping or emptying it and then inspecting the
 * lines and page parts it ends up with. Tests build paragraphs through the fixture, change them at
 * the caret or directly, call compose() and then take a snapshot or walk the lines. The snapshot
 * of an incremental composition has to be taken before the full one, because the full one
 * recomposes the same document. The document, the control's mode and scale, and the installed text
 * measurer are shared state, so loops set them again before building new paragraphs.
 */
#include "ModelFixture.h"

#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

#include <QPainter>

#include <ostream>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

// The document laid out as a whole: edits at the caret followed by one composition give
// the lines and page parts of a composition from scratch, typing re-breaks only what it
// must, and bad text, layout and counts leave every character on a line.
class RXDocumentLayoutTest : public ModelFixture {
protected:
    using LineShape = std::tuple<qint64, qint64, std::string, qint64>;
    using PagePart = std::tuple<qint64, qint64, qint64>;
    // A snapshot by value: it copies offsets, lengths and text and holds no pointers to lines or
    // pages, so it stays comparable after the document has been composed again.
    struct Layout {
        std::vector<std::vector<LineShape>> lines;
        std::vector<std::vector<PagePart>> pages;
        bool operator==(const Layout&) const = default;
        // GoogleTest finds this friend by argument-dependent lookup and calls it when a comparison
        // fails. A line at offset 1 with five characters prints as [1+5, then its type and its
        // text in quotes.
        friend void PrintTo(const Layout& layout, std::ostream* out) {
            for (size_t p = 0; p < layout.lines.size(); ++p) {
                *out << "\n  paragraph " << p << ":";
                for (const auto& [start, length, text, type] : layout.lines[p])
                    *out << " [" << start << "+" << length << " t" << type << " \"" << text << "\"]";
            }
            for (size_t i = 0; i < layout.pages.size(); ++i) {
                *out << "\n  page " << i << ":";
                for (const auto& [paragraph, first, last] : layout.pages[i])
                    *out << " (" << paragraph << ": " << first << "-" << last << ")";
            }
        }
    };

    RXDocumentLayoutTest() { control.focusState = true; }

    // Collects lines by paragraph first, then parts by page. The two lists are compared together,
    // so a paragraph with the right line breaks but a wrong split between pages still makes two
    // layouts differ.
    Layout layout() const {
        Layout out;
        for (qint64 p = 0; p < document->getParagraphCount(); ++p) {
            std::vector<LineShape> lines;
            for (const auto& line : document->getParagraph(p)->lines)
                lines.emplace_back(line->getParagraphOffset(), line->getLength(), line->getText().toStdString(),
                                   line->getLineType());
            out.lines.push_back(lines);
        }
        for (qint64 i = 0; i < document->getNumberOfPages(); ++i) {
            std::vector<PagePart> parts;
            const auto page = document->getPage(i);
            for (qint64 j = 0; j < page->getParagraphCount(); ++j) {
                const auto proxy = page->getParagraph(j);
                // The paragraph's absolute index says which paragraph the part belongs to. Both
                // line numbers are inclusive, so a part holding one line has equal start and end.
                parts.emplace_back(proxy->getParent()->getAbsoluteIndex(), proxy->getLineStart(),
                                   proxy->getLineEnd());
            }
            out.pages.push_back(parts);
        }
        return out;
    }
    // Not a plain query: it marks paragraphs and pages dirty and composes again, replacing the
    // result of the last incremental composition. Without the marks, composition could keep lines
    // it already has, and the comparison would prove nothing.
    Layout fullLayout() {
        document->markAllParagraphsDirty();
        document->markAllPagesDirty();
        document->compose();
        return layout();
    }

    // Every paragraph's lines begin where the one before ends and hold its text; every
    // line stands in exactly one page part.
    void expectEveryCharacterOnALine() const {
        // The ASSERT macros here return from this helper alone, so a caller that must stop on a
        // failure has to check HasFailure() itself.
        for (qint64 p = 0; p < document->getParagraphCount(); ++p) {
            const auto paragraph = document->getParagraph(p);
            ASSERT_GE(paragraph->getLineCount(), 1) << "paragraph " << p;
            // Line offsets count from 1. With lines of 6 and 4 characters, next goes 1, 7, 11, and
            // 11 - 1 = 10 has to be the paragraph's length.
            qint64 next = 1;
            QString joined;
            for (const auto& line : paragraph->lines) {
                // A line at offset 0 takes no part in the text check, but it is still counted
                // below and must stand in a page part. If a paragraph has no other lines, next
                // stays 1 and its length must be 0.
                if (line->getParagraphOffset() == 0)
                    continue;
                EXPECT_EQ(line->getParagraphOffset(), next) << "paragraph " << p;
                next += line->getLength();
                joined += line->getText();
            }
            EXPECT_EQ(next - 1, paragraph->getLength()) << "paragraph " << p;
            EXPECT_EQ(joined.toStdString(), paragraph->getText(false).toStdString()) << "paragraph " << p;
            // One counter per line, raised for each page part that covers it. A count of 0 means
            // the line is on no page, 2 means two parts overlap.
            std::vector<int> placed(size_t(paragraph->getLineCount()), 0);
            for (qint64 i = 0; i < paragraph->getProxyItemCount(); ++i) {
                const auto proxy = paragraph->getProxyItem(i);
                for (qint64 line = proxy->getLineStart(); line <= proxy->getLineEnd(); ++line) {
                    // Checked before the counter is touched, since a part with a bad range would
                    // otherwise write outside the vector.
                    ASSERT_TRUE(line >= 0 && line < paragraph->getLineCount()) << "paragraph " << p;
                    ++placed[size_t(line)];
                }
            }
            for (size_t line = 0; line < placed.size(); ++line)
                EXPECT_EQ(placed[line], 1) << "paragraph " << p << " line " << line;
        }
    }
    // Needs a document with at least one paragraph; with none, the first assertion fails whatever
    // the caret says. The offset may be as large as the paragraph's length plus one.
    void expectCaretInside() const {
        const RXInsertionOffset caret = document->getInsertionOffset();
        ASSERT_TRUE(caret.paragraph >= 0 && caret.paragraph < document->getParagraphCount());
        EXPECT_GE(caret.offset, 0);
        EXPECT_LE(caret.offset, document->getParagraph(caret.paragraph)->getLength() + 1);
    }
    // Checks no pixels: it passes if drawing returns. The painter is created inside the loop so
    // that it has let go of the image before the next page fills it.
    void drawEveryPage() {
        QImage picture(700, 900, QImage::Format_ARGB32_Premultiplied);
        for (qint64 i = 0; i < document->getNumberOfPages(); ++i) {
            picture.fill(Qt::white);
            QPainter painter(&picture);
            if (control.isPageViewMode())
                document->getPage(i)->drawPageViewMode(&painter, document.get(), 0, 0, nullptr, false, 1.0);
            else
                document->getPage(i)->drawNormalViewMode(&painter, document.get(), 0, 0, nullptr);
        }
    }

    std::shared_ptr<RXStyleRun> run(const QString& text, double size = 10.0) {
        auto out = std::make_shared<RXStyleRun>(&control, text, true, -1);
        out->setFontSize(size);
        return out;
    }
    // Builds words of one repeated letter, 1 to 9 characters long, joined by single spaces. The
    // text depends on the generator passed in, so a fixed seed makes a failing run repeatable.
    static QString words(std::mt19937& random, int count) {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << QString(1 + int(random() % 9), QChar(QLatin1Char('a' + char(random() % 26))));
        return out.join(QLatin1Char(' '));
    }
};

// Random edits are applied in rounds of one to three, then composed once. Each round continues
// from the document the last one left, so a failure may depend on earlier rounds of the same seed.
TEST_F(RXDocumentLayoutTest, EditsAtTheCaretComposeToTheLinesAndPagesOfAFullComposition) {
    const QStringList pieces = {QStringLiteral("x"),      QStringLiteral(" "),        QStringLiteral("word "),
                                QStringLiteral("\t"),     QStringLiteral("ab\tcd"),    QStringLiteral("one\rtwo"),
                                QStringLiteral("\r\n"),   QStringLiteral("p\nq\r\nr"), QStringLiteral("unbrokenlongword"),
                                QStringLiteral("  x  ")};
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        // The last seeds measure with the real fonts.
        const bool realFonts = seed > 4;
        // Passing null selects the real fonts. The measurer is chosen before the paragraphs are
        // built and composed, so one seed uses the same metrics throughout.
        TextMeasurer::install(realFonts ? nullptr : &measurer);
        std::mt19937 random(seed);
        document->clearParagraphs();
        control.mode = 0;
        // The constant part is about 2.42, so heights run from about 3.42 for seed 1 to 8.42 for
        // seed 6 and page breaks are tried at several heights.
        document->setPageHeight(2.0 + 30.0 / 72.0 + double(seed));
        for (qint64 p = 0; p < 6; ++p) {
            // Each paragraph gets 5 to 44 words and an alignment of 1 to 3. Paragraph 2 also has a
            // first indent and paragraph 4 a wide left margin, so lines of different widths are
            // broken in one document.
            auto paragraph = paragraphWith(p, {run(words(random, 5 + int(random() % 40)))});
            paragraph->setAlignment(1 + qint64(random() % 3));
            paragraph->setFirstIndent(p == 2 ? 0.3 : 0.0);
            paragraph->setLeftMargin(p == 4 ? 3.0 : 0.0);
        }
        document->compose();
        for (int round = 0; round < 60; ++round) {
            const int edits = 1 + int(random() % 3);
            // What the round did, for the message of a failure.
            std::string done;
            for (int e = 0; e < edits; ++e) {
                // The count is read again for each edit because the edits before it may have split
                // or joined paragraphs. The remainder needs a count above zero.
                const qint64 p = qint64(random() % quint32(document->getParagraphCount()));
                const qint64 length = document->getParagraph(p)->getLength();
                // The range is 0 to length inclusive, so edits also land before the first
                // character and behind the last.
                const qint64 offset = qint64(random() % quint32(length + 1));
                document->setInsertionPoint(p, offset, false);
                std::shared_ptr<RXParagraph> detached;
                // Of six kinds, 0 and 1 both insert, so about a third of the edits add text; the
                // two character deletions, the segment deletion and the style change get a sixth
                // each.
                const unsigned kind = random() % 6;
                done += " (" + std::to_string(p) + "," + std::to_string(offset) + "):" + std::to_string(kind);
                switch (kind) {
                case 0:
                case 1:
                    document->insertString(pieces[int(random() % quint32(pieces.size()))], nullptr);
                    break;
                case 2:
                    document->deleteCharacter(false, detached);
                    break;
                case 3:
                    document->deleteCharacter(true, detached);
                    break;
                case 4: {
                    // Picks this paragraph or the next. For the last paragraph the minimum brings
                    // q back to p, so the index stays valid.
                    const qint64 q = std::min<qint64>(p + qint64(random() % 2), document->getParagraphCount() - 1);
                    const qint64 qLength = document->getParagraph(q)->getLength();
                    RXInsertionOffset start = document->newInsertionOffset(p, offset);
                    // Within one paragraph the segment covers up to three characters: at offset 4
                    // of 5 the end is min(5, 7) = 5. Across two it runs to the middle of the next
                    // one, so the paragraph end between them is deleted too.
                    RXInsertionOffset end =
                        document->newInsertionOffset(q, q == p ? std::min(qLength, offset + 3) : qLength / 2);
                    document->deleteSegment(&start, &end);
                    break;
                }
                default:
                    if (length > 1) {
                        // The caret offset counts gaps from 0 and the style range counts
                        // characters from 1, hence the + 1. At offset 2 of 10 characters the range
                        // is 3 to 7.
                        document->getParagraph(p)->changeStyle(offset + 1, std::min(length, offset + 5), 1,
                                                               random() % 2 == 0);
                    }
                    break;
                }
            }
            document->compose();
            // Stored first because fullLayout() recomposes the document. Calling both inside one
            // comparison would leave their order to the compiler.
            const Layout incremental = layout();
            expectEveryCharacterOnALine();
            // Stops on failures recorded inside the helper, which do not end this test by
            // themselves, and lists the round's edits as (paragraph,offset):kind.
            ASSERT_FALSE(HasFailure()) << "round " << round << done;
            ASSERT_EQ(incremental, fullLayout()) << "round " << round << done;
        }
    }
}

TEST_F(RXDocumentLayoutTest, AParagraphMovedBeforeItsCompositionIsStillComposed) {
    paragraphWith(0, {run(QStringLiteral("first"))});
    paragraphWith(1, {run(QStringLiteral("second"))});
    document->compose();
    // A Return at the end of the last paragraph, then one in the first: the new last
    // paragraph moves down before any composition.
    document->setInsertionPoint(1, 6, false);
    // Splits off a paragraph 2 holding "third", which has not been composed yet.
    document->insertString(QStringLiteral("\rthird"), nullptr);
    document->setInsertionPoint(0, 2, false);
    // Splits "first" into "fi" and "rst", which moves "third" from index 2 to 3 while it still
    // waits for composition. A compose() between the two insertions would remove the case under
    // test.
    document->insertString(QStringLiteral("\r"), nullptr);
    document->compose();
    ASSERT_EQ(document->getParagraphCount(), 4);
    expectEveryCharacterOnALine();
    EXPECT_EQ(document->getParagraph(3)->getText(false), QStringLiteral("third"));
}

TEST_F(RXDocumentLayoutTest, TypingOneCharacterReBreaksItsParagraphAloneFromTheLineBefore) {
    control.mode = 0;
    std::mt19937 random(7);
    // Paragraphs of 40 to 99 words, long enough that the middle one has lines both before and
    // after the edited one.
    for (qint64 p = 0; p < 1000; ++p)
        paragraphWith(p, {run(words(random, 40 + int(random() % 60)))});
    document->compose();
    auto middle = document->getParagraph(500);
    ASSERT_GE(middle->getLineCount(), 5);
    std::vector<std::vector<const RXLine*>> before;
    // Line addresses are recorded to tell objects apart: a line kept by composition has the same
    // address, a re-broken one is a new object. Comparing text would miss lines that were broken
    // again with the same result.
    for (qint64 p = 0; p < document->getParagraphCount(); ++p) {
        std::vector<const RXLine*> lines;
        for (const auto& line : document->getParagraph(p)->lines)
            lines.push_back(line.get());
        before.push_back(lines);
    }
    // Into line 4 of the middle paragraph, as a keystroke types.
    const qint64 offset = middle->getLineLength(0, 3) + 2;
    document->setInsertionPoint(500, offset, false);
    document->insertString(QStringLiteral("x"), nullptr);
    // Checked before compose(): the edit itself must mark its paragraph and no other.
    EXPECT_EQ(document->getDirtyIndexes(), QList<qint64>{500});
    document->compose();

    std::set<qint64> reBroken;
    for (qint64 p = 0; p < document->getParagraphCount(); ++p) {
        const auto& lines = document->getParagraph(p)->lines;
        for (size_t i = 0; i < lines.size(); ++i) {
            // The size test comes first, so a paragraph that gained lines counts as re-broken
            // without reading past the end of the old list.
            if (i >= before[size_t(p)].size() || lines[i].get() != before[size_t(p)][i])
                reBroken.insert(p);
        }
    }
    EXPECT_EQ(reBroken, std::set<qint64>{500});
    // Lines 0 to 2 stay the same objects: breaking starts at line 3, the one before the edit.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(middle->lines[i].get(), before[500][i]) << "line " << i;
    EXPECT_NE(middle->lines[3].get(), before[500][3]);
    // Reusing lines must not cost correctness, so the partly reused layout is also compared with a
    // full one.
    const Layout incremental = layout();
    EXPECT_EQ(incremental, fullLayout());
}

// Each bad text with fixed and with real fonts is a case of its own: the largest take
// seconds, and as cases they spread over the program's shards.
struct RXDocumentLayoutBadText {
    // Becomes part of the test case's name, so it has to be unique in the list and use characters
    // GoogleTest accepts there, such as letters and digits. It is also printed in place of the
    // text, which can be huge.
    std::string name;
    QString text;
    friend void PrintTo(const RXDocumentLayoutBadText& badText, std::ostream* out) { *out << badText.name; }
};

class RXDocumentLayoutBadTextTest
    : public RXDocumentLayoutTest,
      public ::testing::WithParamInterface<std::tuple<RXDocumentLayoutBadText, bool>> {
public:
    // Static because the list is evaluated when the suite is registered, before a fixture object
    // exists. The pasted text is 28 characters repeated 32,768 times, 917,504 in all.
    static std::vector<RXDocumentLayoutBadText> texts() {
        QString emoji;
        for (int i = 0; i < 300; ++i)
            emoji += QString::fromUtf8("\xF0\x9F\x98\x80");
        return {
            {"Empty", QString()},
            {"LineEndsOnly", QStringLiteral("\r\n\n\r\r\n\n\n\r")},
            {"TabsOnly", QString(10000, QLatin1Char('\t'))},
            {"ControlCharacters", QStringLiteral("a\x01\x02\x1b[0m\x7f b\x0c\x0b c")},
            {"AWordOf100000Characters", QString(100000, QLatin1Char('w'))},
            {"AMegabytePasted", QStringLiteral("lorem ipsum dolor\tsit amet\r\n").repeated(1 << 15)},
            {"Emoji", emoji},
            {"CombiningMarks", QString::fromUtf8("e\xCC\x81\xCC\x81\xCC\x81 a\xCC\x8A").repeated(200)},
            {"ZeroWidth",
             QString::fromUtf8("a\xE2\x80\x8B\xE2\x80\x8C\xE2\x80\x8D\xEF\xBB\xBF b").repeated(200)},
            {"RightToLeft",
             QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 ")
                 .repeated(200)},
        };
    }
    // The suffix keeps the two runs of one text apart: TabsOnly becomes TabsOnlyRealFonts and
    // TabsOnlyFixedMetrics.
    static std::string caseName(const ::testing::TestParamInfo<ParamType>& info) {
        return std::get<0>(info.param).name + (std::get<1>(info.param) ? "RealFonts" : "FixedMetrics");
    }
};

TEST_P(RXDocumentLayoutBadTextTest, LeavesEveryCharacterOnALine) {
    const auto& [badText, realFonts] = GetParam();
    TextMeasurer::install(realFonts ? nullptr : &measurer);
    // Both modes run in one case, each from a fresh paragraph. The text goes in at offset 4,
    // between "head" and the space, so ordinary text stands on both sides of it.
    for (const int mode : {0, 1}) {
        control.mode = mode;
        document->clearParagraphs();
        paragraphWith(0, {run(QStringLiteral("head tail"))});
        document->setInsertionPoint(0, 4, false);
        document->insertString(badText.text, nullptr);
        document->compose();
        expectEveryCharacterOnALine();
        expectCaretInside();
        bool bias = false;
        document->findInsertionPoint(300, 200, bias);
        expectCaretInside();
        // A step far beyond either end has to stop at the document's limits: offset 0 going back,
        // and a valid caret position going forward.
        document->moveInsertionPoint(-1000000000, true);
        EXPECT_EQ(document->getInsertionOffset().offset, 0);
        document->moveInsertionPoint(1000000000, true);
        expectCaretInside();
        if (!realFonts && mode == 0)
            drawEveryPage();
    }
}

INSTANTIATE_TEST_SUITE_P(BadTexts, RXDocumentLayoutBadTextTest,
                         ::testing::Combine(::testing::ValuesIn(RXDocumentLayoutBadTextTest::texts()),
                                            ::testing::Bool()),
                         RXDocumentLayoutBadTextTest::caseName);

// Combines each odd paragraph shape with three zooms. After composing, it checks the lines, draws
// the pages, and looks up points and moves the caret far outside the document.
TEST_F(RXDocumentLayoutTest, BadLayoutLeavesEveryCharacterOnALine) {
    control.allowPictures = true;
    const auto picture = [this](int width, int height) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        return std::make_shared<RXPicture>(&control, image, true, false);
    };
    // Each shape function changes a paragraph that already holds a line of plain words, so most
    // cases mix the odd setting or item with ordinary text.
    const struct {
        const char* name;
        std::function<void(RXParagraph&)> shape;
    } cases[] = {
        {"margins wider than the page", [](RXParagraph& p) { p.setLeftMargin(5.0);
             p.setRightMargin(5.0); }},
        {"a negative first indent", [](RXParagraph& p) { p.setFirstIndent(-3.0); }},
        {"an indent past the margin", [](RXParagraph& p) { p.setFirstIndent(9.0); }},
        {"line spacing 0.01", [](RXParagraph& p) { p.setLineSpacing(0.01); }},
        {"line spacing 100", [](RXParagraph& p) { p.setLineSpacing(100.0); }},
        {"a picture wider and taller than the page",
         [&](RXParagraph& p) { p.addObjectFast(picture(2000, 3000)); }},
        {"pictures only",
         [&](RXParagraph& p) {
             // Drops the words added beforehand, leaving a paragraph with 40 pictures and no text
             // run.
             p.items.clear();
             for (int i = 0; i < 40; ++i)
                 p.addObjectFast(picture(100, 60));
         }},
        {"10,000 tabs",
         [this](RXParagraph& p) {
             for (int i = 0; i < 10000; ++i)
                 p.addObjectFast(std::make_shared<RXTab>(&control, true));
         }},
        {"a tab past every stop",
         [this](RXParagraph& p) {
             // The single stop lies at 0.5 and 60 characters come before the tab, so the tab
             // starts beyond it and must find its width without a stop.
             p.addTabStop(0, 0.5);
             p.addObjectFast(run(QString(60, QLatin1Char('m'))));
             p.addObjectFast(std::make_shared<RXTab>(&control, true));
             p.addObjectFast(run(QStringLiteral("after")));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const double zoom : {0.1, 1.0, 8.0}) {
            control.mode = 0;
            control.scale = zoom;
            // The display scale does not go below 1: the zooms 0.1, 1 and 8 give 1, 1 and 8.
            control.displayScale = std::max(zoom, 1.0);
            document->clearParagraphs();
            auto paragraph = paragraphWith(0, {run(QStringLiteral("alpha beta gamma delta epsilon"))});
            c.shape(*paragraph);
            // The shape functions may change items directly, so positions are brought up to date
            // and the paragraph is marked dirty before composition.
            paragraph->updatePositions(false);
            paragraph->makeDirty();
            // An ordinary paragraph behind the odd one shows that layout carries on after it.
            paragraphWith(1, {run(QStringLiteral("next"))});
            document->compose();
            expectEveryCharacterOnALine();
            drawEveryPage();
            bool bias = false;
            for (const auto& [x, y] : std::vector<std::pair<qint64, qint64>>{
                     {-100000, -100000}, {20, 20}, {300, 500}, {100000, 400}, {400, 100000000}}) {
                document->findInsertionPoint(x, y, bias);
                expectCaretInside();
                // The result is not checked; the call just has to return for points far off the
                // page as well.
                document->findXYOffset(x, y);
            }
            document->setInsertionPoint(0, 0, true);
            document->moveInsertionPointByLine(1000000000, 0, zoom);
            expectCaretInside();
            document->moveInsertionPointByLine(-1000000000, 0, zoom);
            expectCaretInside();
            // Selects far forward, then far back, so the selection is pushed past both ends before
            // the caret is checked.
            document->addToSelectionByLine(1000000000);
            document->addToSelection(-1000000000);
            expectCaretInside();
        }
    }
}

// Composes once with text before clearing, so the calls below meet a document that had lines and
// pages and now has no paragraphs.
TEST_F(RXDocumentLayoutTest, AnEmptiedDocumentAnswersNothingFound) {
    paragraphWith(0, {run(QStringLiteral("abc"))});
    document->compose();
    document->clearParagraphs();
    document->compose();
    bool bias = false;
    EXPECT_FALSE(document->findInsertionPoint(100, 100, bias));
    EXPECT_FALSE(document->findXYOffset(100, 100).has_value());
    document->moveInsertionPoint(5, true);
    document->moveInsertionPointByLine(3, 0, 1.0);
    document->addToSelection(4);
    document->addToSelectionByLine(2);
    // Inserting into a document without paragraphs does not create one: the count is still 0 and
    // the text still empty below.
    document->insertString(QStringLiteral("text"), nullptr);
    std::shared_ptr<RXParagraph> detached;
    EXPECT_FALSE(document->deleteCharacter(true, detached));
    EXPECT_EQ(document->getParagraphCount(), 0);
    EXPECT_EQ(document->getText(), QString());
    EXPECT_FALSE(document->isSelected());
}
