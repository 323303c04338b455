/*
 * Checks the control words that character and paragraph style records write and the colours they
 * collect for a writer's colour table. A record starts with nothing defined, and each setter marks
 * its property as defined. getAttributes then turns the defined properties into words, taking font
 * and colour numbers from the writer it is given, so the fixture first fills a writer's tables
 * with Arial, red and green. The last tests build a character style from a reader's attribute
 * record instead of through setters.
 */
#include "core/RuntimeException.h"
#include "richtext/rtf/RTFParagraphStyle.h"
#include "richtext/rtf/RTFStyleAttributes.h"
#include "richtext/rtf/RTFWriter.h"
#include "richtext/rtf/RTFWriterDictionary.h"

#include <gtest/gtest.h>

namespace {

constexpr RTFColor kRecordRed = RTFUtilities::makeColor(255, 0, 0);
constexpr RTFColor kRecordGreen = RTFUtilities::makeColor(0, 255, 0);

// A writer whose tables hold every font and colour the styles under test use.
struct StyleFixture : ::testing::Test {
    void SetUp() override {
        writer.newParagraph();
        writer.setFont(QStringLiteral("Arial"));
        writer.setForegroundColor(kRecordRed);
        writer.setBackgroundColor(kRecordGreen);
        // The returned text is discarded. The call is made so that the font and colours set above
        // get their numbers in the writer's tables, which getAttributes looks up later.
        writer.getRTF();
    }
    RTFWriter writer;
};

} // namespace

// A name alone defines no property, so nothing is written or collected. With nothing to look up,
// even a null writer is accepted.
TEST_F(StyleFixture, NamedRecordWritesAndCollectsNothing) {
    RTFCharacterStyle character(QStringLiteral("Plain"));
    RTFParagraphStyle paragraph(QStringLiteral("Body"));
    RTFWriterDictionary colors;
    character.findColors(colors);
    paragraph.findColors(colors);
    EXPECT_EQ(character.getAttributes(&writer), "");
    EXPECT_EQ(paragraph.getAttributes(nullptr), "");
    EXPECT_EQ(colors.size(), 0);
    EXPECT_EQ(character.getStyleName(), "Plain");
}

// The setters run in the reverse of the expected order, which shows that getAttributes fixes the
// order itself. Size 12 becomes \fs24 because RTF counts half points. Green is \cb2 and red \cf3
// although the fixture set red first, the same order in which keys() lists them.
TEST_F(StyleFixture, CharacterWordsInOrder) {
    RTFCharacterStyle style;
    style.setBackgroundColor(kRecordGreen);
    style.setTextColor(kRecordRed);
    style.setStrikeThrough(true);
    style.setUnderline(true);
    style.setItalic(true);
    style.setBold(true);
    style.setFontSize(12);
    style.setFontName(QStringLiteral("Arial"));
    EXPECT_EQ(style.getAttributes(&writer), "\\f0 \\fs24 \\b \\i \\ul \\strike \\cf3 \\cb2 ");
    RTFWriterDictionary colors;
    style.findColors(colors);
    EXPECT_EQ(colors.keys(), (QList<QByteArray>{"0 255 0", "255 0 0"}));
}

// Setting bold to false still defines it, yet no word comes out, neither \b nor \b0.
TEST_F(StyleFixture, FlagsFollowTheSettersNotTheValues) {
    RTFCharacterStyle style;
    style.setBold(false);
    EXPECT_TRUE(style.isBoldDefined());
    EXPECT_FALSE(style.isItalicDefined());
    EXPECT_EQ(style.getAttributes(nullptr), "");
    style.setScriptLevel(1);
    EXPECT_EQ(style.getAttributes(nullptr), "") << "the script level is never written";
}

// Alignment 2 gives \qc and 3 gives \qr, while 0 and 4 fall back to \ql. Inches become twips by
// truncation: 1.15 * 1440 lands just under 1656 as a double, hence 1655. Line spacing is rounded
// in units of 240 per line: 1.16 * 240 = 278.4 gives 278, and 245/240 goes back to 245.
TEST_F(StyleFixture, ParagraphWordsTable) {
    const struct {
        const char* what;
        std::function<void(RTFParagraphStyle&)> set;
        QByteArray words;
    } cases[] = {
        {"alignment without flag", [](RTFParagraphStyle&) {}, ""},
        {"centre", [](RTFParagraphStyle& s) { s.setAlignment(2); }, "\\qc "},
        {"right", [](RTFParagraphStyle& s) { s.setAlignment(3); }, "\\qr "},
        {"zero is left", [](RTFParagraphStyle& s) { s.setAlignment(0); }, "\\ql "},
        {"four is left", [](RTFParagraphStyle& s) { s.setAlignment(4); }, "\\ql "},
        {"first indent truncated", [](RTFParagraphStyle& s) { s.setFirstIndent(1.15); }, "\\fi1655 "},
        {"zero before space", [](RTFParagraphStyle& s) { s.setBeforeSpace(0); }, ""},
        {"negative before space", [](RTFParagraphStyle& s) { s.setBeforeSpace(-0.5); }, "\\sb-720 "},
        {"after space", [](RTFParagraphStyle& s) { s.setAfterSpace(0.25); }, "\\sa360 "},
        {"margins by flag",
         [](RTFParagraphStyle& s) {
             // A margin is written whenever it was set, so zero gives \li0, whereas a zero before
             // space writes nothing.
             s.setLeftMargin(0);
             s.setRightMargin(1);
         },
         "\\li0 \\ri1440 "},
        {"line spacing", [](RTFParagraphStyle& s) { s.setLineSpacing(1.5); }, "\\sl360 \\slmult1 "},
        {"fractional spacing rounds", [](RTFParagraphStyle& s) { s.setLineSpacing(1.16); },
         "\\sl278 \\slmult1 "},
        {"spacing read from sl245", [](RTFParagraphStyle& s) { s.setLineSpacing(245.0 / 240.0); },
         "\\sl245 \\slmult1 "},
        {"background never written", [](RTFParagraphStyle& s) { s.setParagraphBackgroundColor(kRecordRed); }, ""},
        {"paragraph words before character words",
         [](RTFParagraphStyle& s) {
             s.setBold(true);
             s.setAlignment(2);
             s.setTextColor(kRecordRed);
         },
         "\\qc \\b \\cf3 "},
    };
    for (const auto& c : cases) {
        // A new record for each row, since a property once defined would show up in the rows after
        // it.
        RTFParagraphStyle style;
        c.set(style);
        EXPECT_EQ(style.getAttributes(&writer), c.words) << c.what;
    }
}

TEST_F(StyleFixture, ParagraphStyleCollectsNoParagraphBackground) {
    RTFParagraphStyle style;
    style.setParagraphBackgroundColor(kRecordRed);
    RTFWriterDictionary colors;
    style.findColors(colors);
    EXPECT_EQ(colors.size(), 0);
}

// The colour is in none of the fixture's tables, so its lookup fails. The null writer throws here,
// unlike in the tests above, because a text colour needs a lookup.
TEST_F(StyleFixture, UnknownColourFailsWithTheWriter) {
    RTFCharacterStyle style;
    style.setTextColor(RTFUtilities::makeColor(1, 2, 3));
    EXPECT_THROW(style.getAttributes(&writer), KeyNotFoundException);
    EXPECT_THROW(style.getAttributes(nullptr), NilObjectException);
}

TEST(RTFCharacterStyleFromAttributes, DefinesAllButTheUnusedColours) {
    RTFStyleAttributes attributes;
    attributes.font->font = QByteArray("Caf\xC3\xA9");
    attributes.fontSize = 11;
    attributes.bold = true;
    attributes.scriptLevel = -1;
    // Only the foreground switch is turned on, so the background colour assigned below stays
    // undefined in the style.
    attributes.useForegroundColor = true;
    attributes.textColor = kRecordRed;
    attributes.backgroundColor = kRecordGreen;
    // The number is not taken over: the style reports 0 and an empty name.
    attributes.characterStyle = 7;
    const RTFCharacterStyle style(&attributes);
    EXPECT_FALSE(style.isBackgroundColorDefined());
    EXPECT_TRUE(style.isTextColorDefined());
    for (const bool defined : {style.isBoldDefined(), style.isFontNameDefined(), style.isFontSizeDefined(),
                               style.isItalicDefined(), style.isScriptLevelDefined(),
                               style.isStrikeThroughDefined(), style.isUnderlineDefined()})
        EXPECT_TRUE(defined);
    EXPECT_EQ(style.getFontName(), QString::fromUtf8("Caf\xC3\xA9"));
    EXPECT_EQ(style.getFontSize(), 11);
    EXPECT_EQ(style.getScriptLevel(), -1);
    EXPECT_EQ(style.getTextColor(), kRecordRed);
    EXPECT_EQ(style.getStyleNumber(), 0);
    EXPECT_TRUE(style.getStyleName().isEmpty());
}

TEST(RTFCharacterStyleFromAttributes, MissingRecordOrFontIsANilError) {
    EXPECT_THROW(RTFCharacterStyle(static_cast<const RTFStyleAttributes*>(nullptr)), NilObjectException);
    RTFStyleAttributes attributes;
    attributes.font.reset();
    // Braces are needed, because with parentheses this statement would declare a reference named
    // attributes.
    EXPECT_THROW(RTFCharacterStyle{&attributes}, NilObjectException);
}
