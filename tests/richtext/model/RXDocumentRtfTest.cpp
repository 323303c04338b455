// The document's RTF transfer: its RTF of the whole or of a range, the round trip through
// setRTF, and what setRTF and insertRtfString leave when reading fails or has nothing to do.
#include "ParagraphNotation.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTabStop.h"
#include "richtext/model/RXUtilities.h"
#include "richtext/rtf/RTFReader.h"
#include "support/FakeRichTextControl.h"
#include "support/FixedTextMeasurer.h"

#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// A host whose redraw fails, as a host handler that throws does.
class FailingUpdateControl : public FakeRichTextControl {
public:
    // Off at first, so a test can set up its document undisturbed and switch it on just before the
    // call that has to fail.
    bool failUpdates = false;
    void update(bool compose, bool draw) override {
        if (failUpdates)
            throw std::runtime_error("update failed");
        FakeRichTextControl::update(compose, draw);
    }
};

// The paragraphs' texts of an RTF as the library's reader hands them on; an empty last
// paragraph is not seen.
QStringList paragraphTexts(const QByteArray& rtf) {
    RTFReader reader;
    QStringList texts;
    // Plain and escaped text arrive through separate callbacks and in pieces, so both add to this
    // string until a paragraph ends.
    QString current;
    reader.TextSegment = [&](const QByteArray& text) { current += QString::fromUtf8(text); };
    reader.EscapedCharacter = [&](const QByteArray& text) { current += QString::fromUtf8(text); };
    reader.NewParagraph = [&] {
        texts.append(current);
        current.clear();
    };
    // The writer ends the last paragraph without a mark.
    reader.EndOfParsing = [&](const RTFDocumentAttributes&) {
        // For "one\par two" the mark delivers "one" and this step delivers "two".
        if (!current.isEmpty())
            texts.append(current);
    };
    reader.parse(rtf);
    return texts;
}

class RXDocumentRtfTest : public ::testing::Test {
protected:
    RXDocumentRtfTest() : installed(measurer) {
        RXUtilities::initialize();
        control.allowPictures = true;
        document = std::make_unique<RXDocument>(&control);
        // The document receives its control on construction, but the control has to be told of its
        // document by hand.
        control.doc = document.get();
        // A bare document has no paragraph at all and refuses insertRtfString; this gives it the
        // one empty paragraph the tests start from.
        document->deleteAll();
    }

    // Replaces the content with one paragraph per notation, in which each bracket stands for an
    // item: [Hello|b] is a bold run and [TAB] a tab.
    void paragraphs(std::initializer_list<const char*> notations) {
        document->clearParagraphs();
        for (const char* notation : notations) {
            auto p = document->addNewParagraph();
            // Whatever a new paragraph brings along has to go, so that it holds the notation's
            // items and nothing else.
            p->clearItems(-1);
            for (const auto& item : ParagraphNotation::read(control, QString::fromUtf8(notation)))
                p->addObjectFast(item);
            // Done once after the last item, so that the offsets used by the tests match the
            // finished paragraph.
            p->makeDirty();
            p->updatePositions(false);
        }
    }

    QString text(qint64 index) const { return document->getParagraph(index)->getText(false); }

    // The order of these members matters: installed is built from measurer, and since members are
    // destroyed in reverse, the document goes before the control it points to.
    FixedTextMeasurer measurer;
    InstalledTextMeasurer installed;
    FailingUpdateControl control;
    std::unique_ptr<RXDocument> document;
};

// A document of every kind of content and paragraph attribute the RTF carries, written and
// read into a fresh document. What RTF does not carry back, by design: the character
// styles (the reader strips them), the paragraphs' style links ("\s" is not applied),
// hyperlink runs (they come back underlined in the link colour) and lengths that are no
// whole number of twips (cut to the twip); none of them is used here but the style.
TEST_F(RXDocumentRtfTest, ADocumentComesBackFromItsRtf) {
    // The run behind the tab holds what RTF cannot carry as it stands: characters beyond ASCII,
    // backslashes and braces.
    paragraphs({"[Hello|b][TAB][\u00E9\u20ACa\\\\b{c}]", "[second]"});
    auto first = document->getParagraph(0);
    std::dynamic_pointer_cast<RXStyleRun>(first->getItem(0))->changeColor(0xFF0000);
    QImage image(2, 1, QImage::Format_RGB32);
    // Two different colours, so that lost or swapped pixels show in the comparison.
    image.setPixel(0, 0, qRgb(1, 2, 3));
    image.setPixel(1, 0, qRgb(4, 5, 6));
    first->insertPicture(first->getLength(), image);
    first->setAlignment(2);
    first->setLeftMargin(0.5);
    first->setAfterSpace(0.15);
    first->setLineSpacing(1.5);
    first->setBackgroundColor(0xFFFF00);
    first->addTabStop(1, 1.0);
    first->addTabStop(1, 2.5);
    document->getParagraph(1)->setPageBreak(true);
    // An inch has 1440 twips, so 0.75 becomes 1080, a whole number that comes back exactly.
    document->setMargins(0.75, 0.75, 0.75, 0.75);
    auto emphasis = std::make_shared<RXCharacterStyle>(&control, QStringLiteral("Emphasis"));
    emphasis->setItalic(true);
    document->addCharacterStyle(emphasis);

    const QByteArray rtf = document->getRTF();

    // With a control of its own, the copy can have its content only from the RTF. Pictures have to
    // be allowed here as well.
    FakeRichTextControl otherControl;
    otherControl.allowPictures = true;
    RXDocument copy(&otherControl);
    otherControl.doc = &copy;
    copy.deleteAll();
    copy.setRTF(rtf);

    // This has to stop the test, because the loops below use the copy's count to index both
    // documents.
    ASSERT_EQ(copy.getParagraphCount(), document->getParagraphCount()) << rtf.constData();
    // Compared without the empty runs that serve nothing, which the reading leaves.
    for (qint64 i = 0; i < copy.getParagraphCount(); ++i) {
        document->getParagraph(i)->optimizeParagraph();
        copy.getParagraph(i)->optimizeParagraph();
    }
    // One verdict on the whole document; the comparisons after it show which attribute differs.
    EXPECT_EQ(copy.operator_compare(document.get()), 0)
        << ParagraphNotation::print(*copy.getParagraph(0)).toStdString() << " against "
        << ParagraphNotation::print(*document->getParagraph(0)).toStdString();
    for (qint64 i = 0; i < copy.getParagraphCount(); ++i) {
        const auto a = document->getParagraph(i);
        const auto b = copy.getParagraph(i);
        EXPECT_EQ(b->getText(false), a->getText(false));
        EXPECT_EQ(b->getAlignment(), a->getAlignment()) << i;
        EXPECT_DOUBLE_EQ(b->getLeftMargin(), a->getLeftMargin()) << i;
        EXPECT_DOUBLE_EQ(b->getRightMargin(), a->getRightMargin()) << i;
        EXPECT_DOUBLE_EQ(b->getFirstIndent(), a->getFirstIndent()) << i;
        EXPECT_DOUBLE_EQ(b->getBeforeParagraphSpace(), a->getBeforeParagraphSpace()) << i;
        EXPECT_DOUBLE_EQ(b->getAfterParagraphSpace(), a->getAfterParagraphSpace()) << i;
        EXPECT_DOUBLE_EQ(b->getLineSpacing(), a->getLineSpacing()) << i;
        EXPECT_EQ(b->getBackgroundColor(), a->getBackgroundColor()) << i;
        EXPECT_EQ(b->getPageBreak(), a->getPageBreak()) << i;
        // Stops the test on a difference, since the next loop indexes both vectors by one count.
        ASSERT_EQ(b->tabStops.size(), a->tabStops.size()) << i;
        for (size_t k = 0; k < a->tabStops.size(); ++k)
            EXPECT_DOUBLE_EQ(b->tabStops[k]->getTabStop(), a->tabStops[k]->getTabStop());
    }
    const auto hello = std::dynamic_pointer_cast<RXStyleRun>(copy.getParagraph(0)->getItem(0));
    ASSERT_TRUE(hello);
    EXPECT_TRUE(hello->bold);
    EXPECT_EQ(hello->textColor, 0xFF0000u);
    std::shared_ptr<RXPicture> picture;
    // The picture is searched for, and the loop ends at the first one, so the test does not depend
    // on how the reader divides the runs before it.
    for (qint64 k = 0; k < copy.getParagraph(0)->getItemCount() && !picture; ++k)
        picture = std::dynamic_pointer_cast<RXPicture>(copy.getParagraph(0)->getItem(k));
    ASSERT_TRUE(picture);
    // The last item but one: even after optimizing, another item stands behind the picture.
    const auto original = std::dynamic_pointer_cast<RXPicture>(first->getItem(first->getItemCount() - 2));
    ASSERT_TRUE(original);
    EXPECT_EQ(picture->getPicture(), original->getPicture());
    EXPECT_DOUBLE_EQ(copy.getPageWidth(), 8.5);
    EXPECT_DOUBLE_EQ(copy.getPageHeight(), 11.0);
    EXPECT_DOUBLE_EQ(copy.getLeftMargin(), 0.75);
    EXPECT_DOUBLE_EQ(copy.getRightMargin(), 0.75);
    EXPECT_DOUBLE_EQ(copy.getTopMargin(), 0.75);
    EXPECT_DOUBLE_EQ(copy.getBottomMargin(), 0.75);
    // The one difference here: the character style does not come back.
    EXPECT_EQ(copy.getCharacterStyle(QStringLiteral("Emphasis")), nullptr);
    // Loading leaves the insertion point at the start of the document and not behind the text it
    // read.
    EXPECT_EQ(copy.getInsertionOffset().paragraph, 0);
    EXPECT_EQ(copy.getInsertionOffset().offset, 0);
}

TEST_F(RXDocumentRtfTest, TheRtfOfANewDocumentIsOneEmptyParagraphOnItsPage) {
    const QByteArray rtf = document->getRTF();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1")) << rtf.constData();
    // In twips, 8.5 inches are 8.5 * 1440 = 12240, 11 inches are 15840, and a margin of one inch
    // is 1440.
    EXPECT_TRUE(rtf.contains("\\paperw12240")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\paperh15840")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\margl1440")) << rtf.constData();
    // This count is what proves the paragraph, since paragraphTexts passes over an empty last one
    // and returns an empty list here.
    EXPECT_EQ(rtf.count("\\pard"), 1) << rtf.constData();
    EXPECT_TRUE(paragraphTexts(rtf).isEmpty());
}

struct RangeCase {
    const char* name;
    qint64 startParagraph, startOffset, endParagraph, endOffset;
    // The text expected from each paragraph, in order; empty when the range yields nothing.
    QStringList texts;
};

// GoogleTest finds this by its signature and prints the case's name on a failure instead of the
// struct's raw bytes.
void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds the parameter to the fixture, so every case gets a fresh document.
class RtfOfARange : public RXDocumentRtfTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RtfOfARange, HoldsTheRangesCharactersWithTheDocumentsStylesAndPage) {
    const RangeCase& c = GetParam();
    paragraphs({"[abcd]", "[efgh]", "[ijkl]"});
    // Alignment 3 is written as \qr, which the last check looks for.
    document->getParagraph(0)->setAlignment(3);
    document->addParagraphStyle(std::make_shared<RXParagraphStyle>(&control, QStringLiteral("Quote")));
    document->setMargins(0.5, 0.5, 0.5, 0.5);
    RXInsertionOffset start = document->newInsertionOffset(c.startParagraph, c.startOffset);
    RXInsertionOffset end = document->newInsertionOffset(c.endParagraph, c.endOffset);
    // The ends go in as pointers, because a null one has a meaning of its own.
    const QByteArray rtf = document->getRTF(&start, &end);
    EXPECT_EQ(paragraphTexts(rtf), c.texts) << rtf.constData();
    // Styles and page are written even when the range yields no text. The margin of 0.5 inch is
    // 720 twips.
    EXPECT_TRUE(rtf.contains("Quote")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\margl720")) << rtf.constData();
    // A partial first paragraph keeps its paragraph formatting.
    if (c.startParagraph == 0 && !c.texts.isEmpty()) {
        EXPECT_TRUE(rtf.contains("\\qr")) << rtf.constData();
    }
}

// The end offset is exclusive: 1 to 3 of "abcd" is "bc". Across three paragraphs, offset 2 leaves
// "cd", the middle paragraph comes whole, and end offset 1 takes "i". Unlike getText, getRTF does
// not swap reversed ends but gives nothing, and an end in a paragraph that does not exist empties
// the whole range instead of being cut to the document.
const RangeCase kRangeCases[] = {
    {"InsideOneParagraph", 0, 1, 0, 3, {QStringLiteral("bc")}},
    {"AcrossThreeParagraphs", 0, 2, 2, 1, {QStringLiteral("cd"), QStringLiteral("efgh"), QStringLiteral("i")}},
    {"EqualEnds", 1, 2, 1, 2, {}},
    {"Reversed", 2, 1, 0, 2, {}},
    {"NoSuchParagraph", 0, 1, 7, 0, {}},
};

// The case names become part of the test names, so they have to be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, RtfOfARange, ::testing::ValuesIn(kRangeCases),
                         [](const ::testing::TestParamInfo<RangeCase>& param) { return param.param.name; });

TEST_F(RXDocumentRtfTest, AMissingEndGivesNoParagraph) {
    paragraphs({"[abcd]"});
    RXInsertionOffset start = document->newInsertionOffset(0, 1);
    // A single end is not read as "from here to the end" or "from the start to here".
    EXPECT_TRUE(paragraphTexts(document->getRTF(&start, nullptr)).isEmpty());
    EXPECT_TRUE(paragraphTexts(document->getRTF(nullptr, &start)).isEmpty());
}

// --- Reading ---

TEST_F(RXDocumentRtfTest, AFailedSetRtfLeavesOneEmptyParagraphAndRaisesTheError) {
    paragraphs({"[abc]", "[def]"});
    document->setInsertionPoint(1, 2, false);
    // The RTF itself is well formed, so the failure comes from the redraw and not from parsing.
    control.failUpdates = true;
    EXPECT_THROW(document->setRTF("{\\rtf1 one\\par two\\par}"), std::runtime_error);
    // Neither the old paragraphs nor "one" and "two" survive, so a caller that catches the error
    // must not expect its former text back.
    ASSERT_EQ(document->getParagraphCount(), 1);
    EXPECT_EQ(text(0), QString());
    EXPECT_EQ(document->getInsertionOffset().paragraph, 0);
    EXPECT_EQ(document->getInsertionOffset().offset, 0);
    control.failUpdates = false;
    // The emptied document still has a paragraph and a valid insertion point, so it can be written
    // to straight away.
    document->insertRtfString("{\\rtf1 typed}");
    EXPECT_EQ(text(0), QStringLiteral("typed"));
}

// What went in before the failure stays, and the error reaches the caller.
TEST_F(RXDocumentRtfTest, AFailedInsertionKeepsWhatWentIn) {
    paragraphs({"[abc]"});
    document->setInsertionPoint(0, 3, false);
    control.failUpdates = true;
    // In contrast to setRTF, nothing is rolled back: X joins "abc", the \par splits the paragraph,
    // and Y starts the second one.
    EXPECT_THROW(document->insertRtfString("{\\rtf1 X\\par Y}"), std::runtime_error);
    ASSERT_EQ(document->getParagraphCount(), 2);
    EXPECT_EQ(text(0), QStringLiteral("abcX"));
    EXPECT_EQ(text(1), QStringLiteral("Y"));
}

TEST_F(RXDocumentRtfTest, InsertRtfStringReplacesTheSelection) {
    control.spellCheckWhileTyping = true;
    paragraphs({"[abcd]", "[efgh]"});
    // Cleared by hand, so that the flag found set at the end can only come from the insertion.
    document->getParagraph(0)->spellingDirty = false;
    // The selection runs from behind "a" to before "h". Removing "bcd", the paragraph end and
    // "efg" joins the two paragraphs, and X goes in between: "aXh".
    document->selectSegment(0, 1, 1, 3);
    EXPECT_TRUE(document->insertRtfString("{\\rtf1 X}"));
    ASSERT_EQ(document->getParagraphCount(), 1);
    EXPECT_EQ(text(0), QStringLiteral("aXh"));
    EXPECT_FALSE(document->isSelected());
    // What changed waits for the spelling check.
    EXPECT_TRUE(document->getParagraph(0)->spellingDirty);
}

TEST_F(RXDocumentRtfTest, InsertRtfStringAnswersFalseWhenNothingCanBeRead) {
    paragraphs({"[abcd]"});
    document->selectSegment(0, 1, 0, 3);
    // Empty input is no empty replacement: the selected text stays, and so does the selection.
    EXPECT_FALSE(document->insertRtfString(QByteArray()));
    EXPECT_EQ(text(0), QStringLiteral("abcd"));
    EXPECT_TRUE(document->isSelected());

    // Without deleteAll there is no paragraph to insert into, and the insertion does not create
    // one.
    RXDocument empty(&control);
    EXPECT_FALSE(empty.insertRtfString("{\\rtf1 X}"));
    EXPECT_EQ(empty.getParagraphCount(), 0);
}

// Outside input: whatever the text, a load leaves a paragraph and the document's page, an
// insertion keeps the text around the caret, and both end.
TEST_F(RXDocumentRtfTest, HostileTextsLeaveAUsableDocument) {
    // The texts cover a missing header, unbalanced braces, bytes beyond ASCII, numbers too large
    // or negative, a \bin length far beyond the data, 100000 nested groups and 20000 paragraphs.
    const QByteArray texts[] = {
        QByteArray(),
        "plain text, no RTF",
        "{\\rtf1 {\\b unclosed",
        "}}}}{\\rtf1 x}}}",
        "{\\rtf1 caf\xE9 \x80\x81\xFF\\par}",
        "{\\rtf1\\paperw0\\paperh0 x\\par}",
        "{\\rtf1\\margl99999999\\margr-5 x\\par}",
        "{\\rtf1\\fs2000000000 big\\fs-40 small\\par}",
        "{\\rtf1\\sl99999999999999999999\\li-99999999999\\sb2147483647 x\\par}",
        "{\\rtf1 \\u99999999999?\\uc99999999\\u65 abc\\par}",
        "{\\rtf1 {\\pict\\pngblip\\picw999999\\pich999999 0011zz}after\\par}",
        "{\\rtf1 \\bin999999999 x}",
        "{\\rtf1 " + QByteArray(100000, '{') + "deep" + QByteArray(100000, '}') + "}",
        "{\\rtf1 " + QByteArray("x\\par ").repeated(20000) + "}",
    };
    for (const QByteArray& rtf : texts) {
        // The first 60 bytes are enough to tell the cases apart; the nested one is over 200000
        // bytes long.
        const std::string shown = rtf.left(60).toStdString();
        document->deleteAll();
        // A load may answer broken text with a RuntimeException, and the checks below hold either
        // way. An exception of another kind is not caught and fails the test.
        try {
            document->setRTF(rtf);
        } catch (const RuntimeException&) {
        }
        EXPECT_GE(document->getParagraphCount(), 1) << shown;
        // Taken literally, \paperw0 would leave no page width, and \margl99999999 would be a
        // margin of some 69444 inches, far wider than the page.
        EXPECT_GT(document->getPageWidth(), 0.0) << shown;
        EXPECT_LT(document->getLeftMargin() + document->getRightMargin(), document->getPageWidth()) << shown;
        EXPECT_LE(document->getPageWidth(), 100.0) << shown;

        paragraphs({"[abcdef]"});
        document->setInsertionPoint(0, 3, false);
        // This stands outside the try on purpose: an insertion has to cope with the same texts
        // without throwing.
        document->insertRtfString(rtf);
        EXPECT_TRUE(text(0).startsWith(QStringLiteral("abc"))) << shown;
        // Inserted \par marks split the paragraph at the caret, so "def" has to be looked for at
        // the end of the last paragraph, which may be a different one from that holding "abc".
        EXPECT_TRUE(text(document->getParagraphCount() - 1).endsWith(QStringLiteral("def"))) << shown;
        // The width is 8.5 for every text, the one with \paperw0 included, so an insertion brings
        // no page size with it.
        EXPECT_DOUBLE_EQ(document->getPageWidth(), 8.5) << shown;
    }
}

} // namespace
