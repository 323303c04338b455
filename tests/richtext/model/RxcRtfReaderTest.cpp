// Building a document from RTF: what the reader's events become at the caret, the
// paragraph attributes, the page set-up and the style sheet, from hand-written fixtures.
#include "ParagraphNotation.h"
#include "RtfFixtures.h"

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
#include "richtext/model/RxcRtfReader.h"
#include "support/FakeRichTextControl.h"
#include "support/FixedTextMeasurer.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test a freshly emptied document tied to a fake control. Members are destroyed in
// reverse order, so the document goes before the control it points to, and the installed measurer
// goes before the measurer it was built from; keep the declarations in this order.
class RxcRtfReaderTest : public ::testing::Test {
protected:
    // Pictures are allowed on the control before any RTF is read. deleteAll() leaves one paragraph
    // holding an empty run, which is why the notations expected after setRTF begin with "[]".
    RxcRtfReaderTest() : installed(measurer) {
        RXUtilities::initialize();
        control.allowPictures = true;
        document = std::make_unique<RXDocument>(&control);
        control.doc = document.get();
        document->deleteAll();
    }

    // The document's paragraphs replaced by one per notation.
    void paragraphs(std::initializer_list<const char*> notations) {
        // The new paragraph is cleared before the items of the notation go in, so its content is
        // just what the notation names. Positions are updated once all items are there, before a
        // test places the caret by offset.
        document->clearParagraphs();
        for (const char* notation : notations) {
            auto p = document->addNewParagraph();
            p->clearItems(-1);
            for (const auto& item : ParagraphNotation::read(control, QString::fromUtf8(notation)))
                p->addObjectFast(item);
            p->makeDirty();
            p->updatePositions(false);
        }
    }

    // Prints the items in order, each in brackets: "[world|b]" is a bold run, "[TAB]" a tab,
    // "[PIC]" a picture and "[]" an empty run.
    QString notation(qint64 index) const { return ParagraphNotation::print(*document->getParagraph(index)); }
    QString text(qint64 index) const { return document->getParagraph(index)->getText(false); }

    // Gives null when the item at that index is not a style run, so a test that is not sure of the
    // kind must assert before it uses the result.
    std::shared_ptr<RXStyleRun> run(qint64 paragraph, qint64 item) const {
        return std::dynamic_pointer_cast<RXStyleRun>(document->getParagraph(paragraph)->getItem(item));
    }

    FixedTextMeasurer measurer;
    InstalledTextMeasurer installed;
    FakeRichTextControl control;
    std::unique_ptr<RXDocument> document;
};

// --- Text and paragraph marks ---

TEST_F(RxcRtfReaderTest, EventsBecomeRunsInTextOrderAndAClosingMarkOpensAParagraph) {
    document->setRTF(rtfFixture("events-in-order.rtf"));
    ASSERT_EQ(document->getParagraphCount(), 2);
    // The emptied document's own empty run stays in front.
    EXPECT_EQ(notation(0), QStringLiteral("[][ Hello ][world|b]"));
    EXPECT_EQ(text(1), QString());
    EXPECT_EQ(document->getInsertionOffset().paragraph, 0);
    EXPECT_EQ(document->getInsertionOffset().offset, 0);
    // Asserted, not just expected, because last() on an empty list is undefined.
    ASSERT_FALSE(control.updates.isEmpty());
    EXPECT_TRUE(control.updates.last().compose && control.updates.last().draw);
}

TEST_F(RxcRtfReaderTest, TextWithoutAParagraphMarkJoinsTheCaretsParagraph) {
    paragraphs({"[abcd]"});
    // The caret stands between "ab" and "cd". The six letters of "joined" go in there, which moves
    // the caret from 2 to 8 and leaves the paragraph count at 1.
    document->setInsertionPoint(0, 2, false);
    EXPECT_TRUE(document->insertRtfString(rtfFixture("text-without-paragraph-mark.rtf")));
    ASSERT_EQ(document->getParagraphCount(), 1);
    EXPECT_EQ(text(0), QStringLiteral("abjoinedcd"));
    EXPECT_EQ(document->getInsertionOffset().offset, 8);
}

// The empty paragraph the last mark opens shows and types with the formatting of the break.
TEST_F(RxcRtfReaderTest, AnEmptyParagraphTakesTheFormattingCurrentAtItsBreak) {
    document->setRTF(rtfFixture("closing-paragraph-mark.rtf"));
    ASSERT_EQ(document->getParagraphCount(), 2);
    EXPECT_EQ(notation(0), QStringLiteral("[][Bold line|b]"));
    const auto empty = run(1, 0);
    ASSERT_TRUE(empty);
    // The run has no text, yet it must exist: it carries the bold and the 14 points that the next
    // typed character takes.
    EXPECT_EQ(empty->getLength(), 0);
    EXPECT_TRUE(empty->bold);
    EXPECT_EQ(empty->fontSize(), 14);
}

TEST_F(RxcRtfReaderTest, AMarkSplitsTheParagraphAndTheRestFollowsTheInsertedText) {
    paragraphs({"[abcd]", "[ef]"});
    document->setInsertionPoint(0, 2, false);
    // X joins "ab" before the first mark. Each mark then opens a paragraph, and "cd", cut off at
    // the caret, ends up behind Z in the last of them. The old second paragraph moves from index 1
    // to 3, and the caret stays behind Z, ahead of "cd".
    document->insertRtfString("{\\rtf1 X\\par Y\\par Z}");
    ASSERT_EQ(document->getParagraphCount(), 4);
    EXPECT_EQ(text(0), QStringLiteral("abX"));
    EXPECT_EQ(text(1), QStringLiteral("Y"));
    EXPECT_EQ(text(2), QStringLiteral("Zcd"));
    EXPECT_EQ(text(3), QStringLiteral("ef"));
    EXPECT_EQ(document->getInsertionOffset().paragraph, 2);
    EXPECT_EQ(document->getInsertionOffset().offset, 1);
}

// A tab cuts the text around it into separate runs, and each run keeps the bold it was read with.
TEST_F(RxcRtfReaderTest, TabsNonbreakingCharactersAndPictureTextBecomeItems) {
    document->setRTF(rtfFixture("tabs-in-a-segment.rtf"));
    EXPECT_EQ(notation(0), QStringLiteral("[][a|b][TAB][b|b][TAB][c|b]"));

    document->deleteAll();
    document->setRTF("{\\rtf1 a\\~b\\_c\\-d\\par}");
    // The nonbreaking hyphen "\_" reads as a plain hyphen, and the optional hyphen "\-" leaves
    // nothing in the text.
    EXPECT_EQ(text(0), QStringLiteral("a b-cd"));
}

// --- Characters ---

TEST_F(RxcRtfReaderTest, RawCodePageBytesAndEscapesGiveTheirCharacters) {
    document->setRTF(rtfFixture("raw-windows-1252.rtf"));
    // The euro sign, the bullet and the curly quotes lie in the range 0x80 to 0x9F of
    // Windows-1252, where Latin-1 has control characters; bytes taken for Latin-1 would not give
    // them.
    EXPECT_EQ(text(0), QStringLiteral("caf\u00E9 \u20AC \u20AC \u2022\u201Cq\u201D"));
}

TEST_F(RxcRtfReaderTest, AHeaderOfLargeIgnorableGroupsAndUnicodeWords) {
    document->setRTF(rtfFixture("header-blobs-and-cjk.rtf"));
    // Only the body's text may remain: anything that leaked out of the header's groups would stand
    // in front of it.
    EXPECT_EQ(text(0), QStringLiteral("\u4E2D\u6587text"));
}

TEST_F(RxcRtfReaderTest, ASymbolFieldGivesItsCharacter) {
    document->setRTF(rtfFixture("symbol-field.rtf"));
    EXPECT_EQ(text(0), QStringLiteral("a\u00B7b"));
}

// --- Paragraph attributes ---

TEST_F(RxcRtfReaderTest, ParagraphWordsBecomeTheParagraphsAttributes) {
    document->setRTF(rtfFixture("paragraph-attributes.rtf"));
    // The fourth paragraph is the empty one opened by the last mark; the checks below look at the
    // three before it.
    ASSERT_EQ(document->getParagraphCount(), 4);
    const auto justified = document->getParagraph(0);
    EXPECT_EQ(justified->getAlignment(), 1); // no justified alignment: left
    EXPECT_DOUBLE_EQ(justified->getLineSpacing(), 1.5);
    // RTF gives lengths in twips, 1440 to the inch, and the document holds inches, so a distance
    // of 100 twips is 100/1440.
    EXPECT_DOUBLE_EQ(justified->getBeforeParagraphSpace(), 100.0 / 1440.0);

    const auto centred = document->getParagraph(1);
    // Alignments are numbered 1 for left, 2 for centre and 3 for right.
    EXPECT_EQ(centred->getAlignment(), 2);
    EXPECT_DOUBLE_EQ(centred->getLeftMargin(), 0.5);
    EXPECT_DOUBLE_EQ(centred->getRightMargin(), 0.25);
    EXPECT_DOUBLE_EQ(centred->getFirstIndent(), -0.25);
    EXPECT_DOUBLE_EQ(centred->getAfterParagraphSpace(), 200.0 / 1440.0);
    EXPECT_DOUBLE_EQ(centred->getLineSpacing(), 1.0);
    // The tab stops are indexed below, so a shorter list must end the test here.
    ASSERT_GE(centred->tabStops.size(), 2u);
    EXPECT_EQ(centred->tabStops[0]->getTabType(), 1);
    EXPECT_DOUBLE_EQ(centred->tabStops[0]->getTabStop(), 1.0);
    EXPECT_DOUBLE_EQ(centred->tabStops[1]->getTabStop(), 2.0);

    // An exact line height is no multiple: single spacing.
    const auto exact = document->getParagraph(2);
    EXPECT_EQ(exact->getAlignment(), 3);
    EXPECT_DOUBLE_EQ(exact->getLineSpacing(), 1.0);
    // The tab stops of the centred paragraph before it must not carry over.
    EXPECT_TRUE(exact->tabStops.empty());
}

TEST_F(RxcRtfReaderTest, AWordProcessorsTextKeepsItsSpacingFontAndRuns) {
    document->setRTF(rtfFixture("word-processor.rtf"));
    ASSERT_EQ(document->getParagraphCount(), 2);
    const auto first = document->getParagraph(0);
    EXPECT_DOUBLE_EQ(first->getAfterParagraphSpace(), 200.0 / 1440.0);
    // Line spacing in RTF counts 240 to a single line, so 276 gives 1.15 lines.
    EXPECT_DOUBLE_EQ(first->getLineSpacing(), 276.0 / 240.0);
    EXPECT_EQ(notation(0), QStringLiteral("[][Hello ][bold|b]"));
    // Starts at 1 because item 0 is the empty run left by deleteAll().
    for (qint64 i = 1; i < 3; ++i) {
        EXPECT_EQ(run(0, i)->font(), QStringLiteral("Times New Roman"));
        EXPECT_EQ(run(0, i)->fontSize(), 11);
    }
    EXPECT_EQ(text(1), QString());
}

// One caret position to insert at: the paragraph in notation, the offset inside it, and whether
// that paragraph is to take the attributes of the RTF.
struct CaretCase {
    const char* name;
    const char* paragraph;
    qint64 offset;
    bool takesTheRtfs;
};

// GoogleTest finds this by argument-dependent lookup and so prints the case's name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const CaretCase& c, std::ostream* os) {
    *os << c.name;
}

class FirstParagraphRule : public RxcRtfReaderTest, public ::testing::WithParamInterface<CaretCase> {};

// The RTF's first paragraph attributes replace the caret paragraph's only at its start or
// in an empty paragraph; the paragraphs its marks make always take the RTF's.
TEST_P(FirstParagraphRule, TheCaretsParagraphTakesTheRtfsAttributesOnlyAtItsStart) {
    const CaretCase& c = GetParam();
    paragraphs({c.paragraph});
    const auto own = document->getParagraph(0);
    // Every value set here differs from the RTF's, so the checks can tell whether the paragraph
    // kept its own or took the others.
    own->setAlignment(3);
    own->setLeftMargin(1.0);
    own->addTabStop(1, 3.0);
    document->setInsertionPoint(0, c.offset, false);
    // The first paragraph is centred with a left margin of 720 twips, half an inch. After the mark
    // "\pard" resets both, and "\sl480" asks for 480/240, double spacing.
    document->insertRtfString("{\\rtf1 \\pard\\qc\\li720 XY\\par\\pard\\sl480 Z}");
    ASSERT_EQ(document->getParagraphCount(), 2);
    const auto first = document->getParagraph(0);
    EXPECT_EQ(first->getAlignment(), c.takesTheRtfs ? 2 : 3);
    EXPECT_DOUBLE_EQ(first->getLeftMargin(), c.takesTheRtfs ? 0.5 : 1.0);
    // The RTF names no tab stops, so taking its attributes also means losing the paragraph's own
    // stop at 3.0.
    EXPECT_EQ(first->tabStops.empty(), c.takesTheRtfs);
    // The paragraph made by the mark shows neither the caret paragraph's alignment and margin nor
    // those of the RTF's first paragraph, only what follows "\pard".
    const auto made = document->getParagraph(1);
    EXPECT_EQ(made->getAlignment(), 1);
    EXPECT_DOUBLE_EQ(made->getLeftMargin(), 0.0);
    EXPECT_DOUBLE_EQ(made->getLineSpacing(), 2.0);
}

// Offset 4 is the end of a paragraph that has text, so it counts like the middle. Offset 0 of the
// empty paragraph is start and end at once, and the RTF wins there.
const CaretCase kCaretCases[] = {
    {"AtTheStart", "[abcd]", 0, true},
    {"InTheMiddle", "[abcd]", 2, false},
    {"AtTheEnd", "[abcd]", 4, false},
    {"IntoAnEmptyParagraph", "[]", 0, true},
};

// The names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, FirstParagraphRule, ::testing::ValuesIn(kCaretCases),
                         [](const ::testing::TestParamInfo<CaretCase>& param) { return param.param.name; });

// --- Pictures ---

// A PNG group as editors write it: hexadecimal wrapped every 64 columns.
QByteArray pictureGroup(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    const QByteArray hex = png.toHex();
    // The newline after the height ends that control word. Without it the first hexadecimal
    // digits, 89 in any PNG, would be read as further digits of the number.
    QByteArray group = "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" +
                       QByteArray::number(image.height()) + "\n";
    // mid() returns a shorter piece at the end, so a last line of fewer than 64 digits needs no
    // case of its own.
    for (qsizetype i = 0; i < hex.size(); i += 64)
        group += hex.mid(i, 64) + "\n";
    return group + "}";
}

TEST_F(RxcRtfReaderTest, APictureGroupBecomesAPictureItemOfItsDecodedSize) {
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(1, 2, 3));
    image.setPixel(1, 0, qRgb(4, 5, 6));
    document->setRTF("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 a" + pictureGroup(image) + "b\\par}");
    EXPECT_EQ(notation(0), QStringLiteral("[][a][PIC][b]"));
    // Item 0 is the empty run and item 1 the "a", so the picture is item 2.
    const auto picture = std::dynamic_pointer_cast<RXPicture>(document->getParagraph(0)->getItem(2));
    ASSERT_TRUE(picture);
    // The item holds the decoded picture as a picture made of it would.
    const RXPicture made(&control, image, true, false);
    EXPECT_EQ(picture->getPicture().size(), made.getPicture().size());
    EXPECT_EQ(picture->getPicture(), made.getPicture());
}

// --- Page set-up and style sheet ---

TEST_F(RxcRtfReaderTest, ThePageSetUpOfTheRtfReplacesTheDocumentsWithSetRtfOnly) {
    // Inserting brings in content only: the page keeps its width of 8.5 inches and its margins of
    // 1 inch. The same text given to setRTF below replaces them all.
    document->insertRtfString(rtfFixture("page-setup.rtf"));
    EXPECT_DOUBLE_EQ(document->getPageWidth(), 8.5);
    EXPECT_DOUBLE_EQ(document->getLeftMargin(), 1.0);

    document->deleteAll();
    document->setRTF(rtfFixture("page-setup.rtf"));
    // 11906 by 16838 twips is an A4 sheet, about 8.27 by 11.69 inches.
    EXPECT_DOUBLE_EQ(document->getPageWidth(), 11906.0 / 1440.0);
    EXPECT_DOUBLE_EQ(document->getPageHeight(), 16838.0 / 1440.0);
    EXPECT_DOUBLE_EQ(document->getLeftMargin(), 1134.0 / 1440.0);
    EXPECT_DOUBLE_EQ(document->getRightMargin(), 1134.0 / 1440.0);
    EXPECT_DOUBLE_EQ(document->getTopMargin(), 1417.0 / 1440.0);
    EXPECT_DOUBLE_EQ(document->getBottomMargin(), 1417.0 / 1440.0);
}

// A page set-up that leaves no room for text, or no page at all, is not taken.
TEST_F(RxcRtfReaderTest, APageSetUpWithoutRoomForTextKeepsTheDocumentsPage) {
    // Besides zero, negative and huge values, the last two rows test the border itself: margins of
    // 1440 + 1440 and 2000 + 880 use up exactly the 2880 twips of the page. No room at all is
    // already too little.
    const char* const texts[] = {
        "{\\rtf1\\paperw0 x\\par}",
        "{\\rtf1\\paperh-15840 x\\par}",
        "{\\rtf1\\paperw1440000 x\\par}",
        "{\\rtf1\\margl99999999 x\\par}",
        "{\\rtf1\\margt-1 x\\par}",
        "{\\rtf1\\paperw2880\\margl1440\\margr1440 x\\par}",
        "{\\rtf1\\paperh2880\\margt2000\\margb880 x\\par}",
    };
    for (const char* rtf : texts) {
        document->deleteAll();
        document->setRTF(rtf);
        // Only the page set-up is refused; the text of the same RTF is still read.
        EXPECT_EQ(text(0), QStringLiteral("x")) << rtf;
        EXPECT_DOUBLE_EQ(document->getPageWidth(), 8.5) << rtf;
        EXPECT_DOUBLE_EQ(document->getPageHeight(), 11.0) << rtf;
        EXPECT_DOUBLE_EQ(document->getLeftMargin(), 1.0) << rtf;
        EXPECT_DOUBLE_EQ(document->getRightMargin(), 1.0) << rtf;
        EXPECT_DOUBLE_EQ(document->getTopMargin(), 1.0) << rtf;
        EXPECT_DOUBLE_EQ(document->getBottomMargin(), 1.0) << rtf;
    }
}

// Character styles of the sheet are stripped by the reader, and "\s" is not applied.
TEST_F(RxcRtfReaderTest, AStyleSheetGivesParagraphStylesOnly) {
    document->setRTF(rtfFixture("style-sheet.rtf"));
    ASSERT_TRUE(document->hasParagraphStyle(QStringLiteral("Normal")));
    ASSERT_TRUE(document->hasParagraphStyle(QStringLiteral("Title")));
    // The sheet's paragraph styles are reachable by name with their attributes, paragraph and
    // character ones alike; sizes are in points.
    EXPECT_EQ(document->getParagraphStyle(QStringLiteral("Normal"))->getAlignment(), 1);
    const auto title = document->getParagraphStyle(QStringLiteral("Title"));
    EXPECT_EQ(title->getAlignment(), 2);
    EXPECT_TRUE(title->getBold());
    EXPECT_EQ(title->getFontSize(), 14);
    EXPECT_FALSE(document->hasCharacterStyle(QStringLiteral("Emphasis")));
    EXPECT_EQ(document->getCharacterStyle(10), nullptr);
    const auto heading = document->getParagraph(0);
    // An alignment of 2 here would mean that the Title style had been applied to the paragraph.
    EXPECT_EQ(heading->getAlignment(), 1);
    EXPECT_DOUBLE_EQ(heading->getLineSpacing(), 1.5);
}

TEST_F(RxcRtfReaderTest, HugeFontSizesAreHeldAtAThousandPoints) {
    // "\fs" counts half points, so the style asks for 5000 points and the text for a thousand
    // million. The style sheet and the body must both be held to the limit.
    document->setRTF("{\\rtf1{\\stylesheet{\\s1\\fs10000 Huge;}}\\fs2000000000 x\\par}");
    EXPECT_EQ(run(0, 1)->fontSize(), 1000);
    ASSERT_TRUE(document->hasParagraphStyle(QStringLiteral("Huge")));
    EXPECT_EQ(document->getParagraphStyle(QStringLiteral("Huge"))->getFontSize(), 1000);
}

// --- The reader on its own ---

TEST_F(RxcRtfReaderTest, TheReaderStartsInTheCaretsParagraphAndNeedsOne) {
    paragraphs({"[ab]", "[cd]"});
    document->setInsertionPoint(1, 1, false);
    {
        // The reader goes out of scope before the text is checked, so the result must already be
        // in the document itself.
        RxcRtfReader reader(document.get(), false, false);
        reader.parse("{\\rtf1 X}");
    }
    EXPECT_EQ(text(1), QStringLiteral("cXd"));

    // deleteAll() was not called on this document, so it has no paragraph for the caret. Building
    // a reader for it works and only parse() throws, whereas a null document is refused by the
    // constructor.
    RXDocument empty(&control);
    RxcRtfReader reader(&empty, false, false);
    EXPECT_THROW(reader.parse("{\\rtf1 X}"), NilObjectException);
    EXPECT_THROW(RxcRtfReader(nullptr, false, false), NilObjectException);
}

} // namespace
